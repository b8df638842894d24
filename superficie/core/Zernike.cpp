#include "Zernike.h"

#include <cmath>
#include <vector>

namespace vk::superficie {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kAneisAmostra = 24;
constexpr int kPassoMeridiano = 2;        // one meridian in two
constexpr double kCoberturaMinima = 0.95;  // share of the pupil's samples with data

double Fatorial(int n)
{
    double f = 1;
    for (int i = 2; i <= n; ++i) f *= i;
    return f;
}

double Radial(int n, int m, double r)
{
    double soma = 0;
    for (int s = 0; s <= (n - m) / 2; ++s) {
        const double c = ((s % 2) ? -1.0 : 1.0) * Fatorial(n - s) /
                         (Fatorial(s) * Fatorial((n + m) / 2 - s) * Fatorial((n - m) / 2 - s));
        soma += c * std::pow(r, n - 2 * s);
    }
    return soma;
}

// Cholesky of the normal equations, in place; false when not positive.
bool Resolve(std::vector<double> &a, std::vector<double> &b, int n)
{
    for (int j = 0; j < n; ++j) {
        double d = a[j * n + j];
        for (int k = 0; k < j; ++k) d -= a[j * n + k] * a[j * n + k];
        if (!(d > 0)) return false;
        d = std::sqrt(d);
        a[j * n + j] = d;
        for (int i = j + 1; i < n; ++i) {
            double v = a[i * n + j];
            for (int k = 0; k < j; ++k) v -= a[i * n + k] * a[j * n + k];
            a[i * n + j] = v / d;
        }
    }
    for (int i = 0; i < n; ++i) {
        double v = b[i];
        for (int k = 0; k < i; ++k) v -= a[i * n + k] * b[k];
        b[i] = v / a[i * n + i];
    }
    for (int i = n - 1; i >= 0; --i) {
        double v = b[i];
        for (int k = i + 1; k < n; ++k) v -= a[k * n + i] * b[k];
        b[i] = v / a[i * n + i];
    }
    return true;
}

}  // namespace

OrdemFrequencia OrdemDoIndice(int j)
{
    const int n = static_cast<int>(std::ceil((-3.0 + std::sqrt(9.0 + 8.0 * j)) / 2.0 - 1e-9));
    return {n, 2 * j - n * (n + 2)};
}

double Zernike(int j, double r, double theta)
{
    const auto [n, m] = OrdemDoIndice(j);
    const int am = std::abs(m);
    const double norma = std::sqrt(2.0 * (n + 1) / (m == 0 ? 2.0 : 1.0));
    const double radial = norma * Radial(n, am, r);
    if (m > 0) return radial * std::cos(am * theta);
    if (m < 0) return radial * std::sin(am * theta);
    return radial;
}

std::optional<std::string> CalculaAberracoes(const Superficie &s, const Elevacao &e, double diametro,
                                             double indice, Aberracoes &saida)
{
    saida = Aberracoes{};
    saida.Diametro = diametro;
    const double raioPupila = diametro / 2;
    constexpr int n = kTermosZernike;
    std::vector<double> a(n * n, 0.0), b(n, 0.0), z(n);
    int amostras = 0, comValor = 0;
    for (int i = 0; i < kAneisAmostra; ++i) {
        const double u = (i + 0.5) / kAneisAmostra;
        const double rho = u * raioPupila;
        for (int m = 0; m < kMeridianos; m += kPassoMeridiano) {
            ++amostras;
            const double elevacao = e.Micrometros.Em(m, rho / s.Fator);
            if (!TemValor(elevacao)) continue;
            ++comValor;
            const double theta = (360.0 - (m + 1)) * kPi / 180.0;
            const double w = -(indice - 1) * elevacao;  // see Zernike.h
            for (int j = 0; j < n; ++j) z[j] = Zernike(j, u, theta);
            for (int j = 0; j < n; ++j) {
                b[j] += u * w * z[j];
                for (int k = 0; k <= j; ++k) a[j * n + k] += u * z[j] * z[k];
            }
        }
    }
    if (comValor < kCoberturaMinima * amostras)
        return "Os dados do exame não cobrem a pupila de " + std::to_string(static_cast<int>(std::lround(diametro))) +
               " mm: não é possível calcular as aberrações.";
    for (int j = 0; j < n; ++j)
        for (int k = j + 1; k < n; ++k) a[j * n + k] = a[k * n + j];
    if (!Resolve(a, b, n)) return std::string("O ajuste das aberrações não tem solução para este exame.");
    double alta = 0, total = 0;
    for (int j = 0; j < n; ++j) {
        saida.Coeficientes[j] = b[j];
        const int ordem = OrdemDoIndice(j).n;
        if (ordem >= 1) total += b[j] * b[j];
        if (ordem >= 3) alta += b[j] * b[j];
    }
    saida.RMSAltaOrdem = std::sqrt(alta);
    saida.RMSTotal = std::sqrt(total);
    saida.Esferica = b[kIndiceEsferica];
    saida.Coma = std::hypot(b[kIndiceComaVertical], b[kIndiceComaHorizontal]);
    double eixo = std::atan2(b[kIndiceComaVertical], b[kIndiceComaHorizontal]) * 180.0 / kPi;
    if (eixo < 0) eixo += 360.0;
    saida.EixoComa = eixo;
    return std::nullopt;
}

double FrenteDeOnda(const Aberracoes &a, double xMm, double yMm, bool soAltaOrdem)
{
    const double raio = a.Diametro / 2;
    const double u = std::hypot(xMm, yMm) / raio;
    if (!(raio > 0) || u > 1) return kSemValor;
    const double theta = std::atan2(yMm, xMm);
    double w = 0;
    for (int j = soAltaOrdem ? 6 : 0; j < kTermosZernike; ++j) w += a.Coeficientes[j] * Zernike(j, u, theta);
    return w;
}

}  // namespace vk::superficie
