#include "Elevacao.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vk::superficie {

namespace {

constexpr double kDiametroMinimo = 3.0;
constexpr double kCoberturaMinima = 0.5;  // share of the meridians with data at a radius

struct Anel {
    double rho, altura, peso;
};

// The mean height over the meridians at every step of the zone, weighted by
// the area it stands for (rho x meridians with data): for a sphere on the
// axis the least squares over the whole zone reduce to these means.
std::vector<Anel> AneisMedios(const Superficie &s, double raioMaximo, double &raioUsado)
{
    std::vector<Anel> aneis;
    raioUsado = 0;
    int passos = 0;
    while (passos + 1 < kPassos && (passos + 1) * s.Fator <= raioMaximo + 1e-9) ++passos;
    // Sums per step, meridian by meridian along the table's rows.
    std::vector<double> soma(passos + 1, 0.0);
    std::vector<int> n(passos + 1, 0);
    for (int m = 0; m < kMeridianos; ++m) {
        const double *altura = s.Altura.Linha(m);
        for (int k = 1; k <= std::min(passos, s.Alcance[m]); ++k) {
            soma[k] += altura[k];
            ++n[k];
        }
    }
    for (int k = 1; k <= passos; ++k) {
        const double rho = k * s.Fator;
        if (n[k] < kCoberturaMinima * s.MeridianosUsados) break;
        aneis.push_back({rho, soma[k] / n[k], rho * n[k]});
        raioUsado = rho;
    }
    return aneis;
}

// Vertical least squares of z = z0 + f(rho; c), f the sag of a sphere of
// curvature c, by Gauss-Newton from the paraxial parabola.
void AjustaEsfera(const std::vector<Anel> &aneis, double &raio, double &apice)
{
    // Paraxial start: z = z0 + c rho^2 / 2, linear.
    double sw = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const Anel &a : aneis) {
        const double x = a.rho * a.rho / 2;
        sw += a.peso;
        sx += a.peso * x;
        sy += a.peso * a.altura;
        sxx += a.peso * x * x;
        sxy += a.peso * x * a.altura;
    }
    double c = (sw * sxy - sx * sy) / (sw * sxx - sx * sx);
    double z0 = (sy - c * sx) / sw;
    for (int iteracao = 0; iteracao < 12; ++iteracao) {
        double a11 = 0, a12 = 0, a22 = 0, b1 = 0, b2 = 0;
        for (const Anel &a : aneis) {
            const double r2 = a.rho * a.rho;
            const double raiz = std::sqrt(std::max(1e-12, 1 - c * c * r2));
            const double f = c * r2 / (1 + raiz);
            const double df = r2 / (raiz * (1 + raiz));  // d f / d c
            const double residuo = a.altura - z0 - f;
            a11 += a.peso;
            a12 += a.peso * df;
            a22 += a.peso * df * df;
            b1 += a.peso * residuo;
            b2 += a.peso * residuo * df;
        }
        const double det = a11 * a22 - a12 * a12;
        if (det == 0) break;
        const double dz = (b1 * a22 - b2 * a12) / det;
        const double dc = (a11 * b2 - a12 * b1) / det;
        z0 += dz;
        c += dc;
        if (std::abs(dc) < 1e-12) break;
    }
    raio = 1.0 / c;
    apice = z0;
}

// The conic through the apex, rho^2 = 2 R z - (1 + Q) z^2, is linear in
// 2R and (1 + Q): least squares over every point of the zone.
void AjustaConica(const Superficie &s, double raioZona, double &raio, double &q)
{
    double a11 = 0, a12 = 0, a22 = 0, b1 = 0, b2 = 0;
    const int passos = static_cast<int>(std::floor(raioZona / s.Fator + 1e-9));
    for (int m = 0; m < kMeridianos; ++m)
        for (int k = 1; k <= std::min(passos, s.Alcance[m]); ++k) {
            const double rho = k * s.Fator, z = s.Altura(m, k), w = rho;
            a11 += w * z * z;
            a12 += w * z * z * z;
            a22 += w * z * z * z * z;
            b1 += w * rho * rho * z;
            b2 += w * rho * rho * z * z;
        }
    const double det = a11 * a22 - a12 * a12;
    const double doisR = (b1 * a22 - b2 * a12) / det;
    const double menosP = (a11 * b2 - a12 * b1) / det;
    raio = doisR / 2;
    q = -menosP - 1;
}

}  // namespace

double AlturaEsfera(double raio, double apice, double rho)
{
    const double c = 1.0 / raio, r2 = rho * rho;
    const double d = 1 - c * c * r2;
    if (d < 0) return kSemValor;
    return apice + c * r2 / (1 + std::sqrt(d));
}

std::optional<std::string> CalculaElevacao(const Superficie &s, double diametro, Elevacao &saida)
{
    saida.Ajuste = AjusteElevacao{};
    saida.Micrometros.Limpa();
    saida.Ajuste.DiametroPedido = diametro;
    double raioUsado = 0;
    const auto aneis = AneisMedios(s, diametro / 2, raioUsado);
    if (2 * raioUsado < kDiametroMinimo - 1e-9)
        return std::string("Os anéis do exame não cobrem a zona mínima de 3 mm: não é possível calcular a elevação.");
    AjusteElevacao &a = saida.Ajuste;
    a.DiametroUsado = 2 * raioUsado;
    AjustaEsfera(aneis, a.RaioEsfera, a.ApiceEsfera);
    AjustaConica(s, raioUsado, a.RaioConica, a.Q);
    if (!std::isfinite(a.RaioEsfera) || a.RaioEsfera <= 0 || !std::isfinite(a.Q))
        return std::string("A superfície do exame não admite uma esfera de referência.");
    // The sphere's height depends on the step alone.
    double esfera[kPassos];
    for (int k = 0; k < kPassos; ++k) esfera[k] = AlturaEsfera(a.RaioEsfera, a.ApiceEsfera, k * s.Fator);
    for (int m = 0; m < kMeridianos; ++m)
        for (int k = 0; k <= s.Alcance[m]; ++k)
            if (TemValor(esfera[k])) saida.Micrometros(m, k) = (esfera[k] - s.Altura(m, k)) * 1000.0;
    return std::nullopt;
}

}  // namespace vk::superficie
