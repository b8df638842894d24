#include "Superficie.h"

#include "SplineMeridiano.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vk::superficie {

namespace {

constexpr int kMinimoAneis = 3;
constexpr int kMinimoMeridianos = 180;
constexpr double kPi = 3.14159265358979323846;

double Inclinacao(double seno) { return seno / std::sqrt(1.0 - seno * seno); }

// The knots (rho mm, sin phi) of one meridian: the apex, then every ring
// (a point at distance 0 is the apex itself) up to the first that is not a measurement, does not lie beyond the previous
// one, or whose normal would not meet the axis (rho K / 337.5 >= 1).
void NosDoMeridiano(const double *potencias, const double *distancias, int ultimo, double fator,
                    std::vector<double> &x, std::vector<double> &y)
{
    x.assign(1, 0.0);
    y.assign(1, 0.0);
    for (int j = 0; j <= ultimo; ++j) {
        const double k = potencias[j], rho = distancias[j] * fator;
        // A point on the centre itself is the apex the profile starts from.
        if (x.size() == 1 && rho == 0 && std::isfinite(k)) continue;
        if (!std::isfinite(k) || !std::isfinite(rho) || k <= 0 || rho <= x.back()) break;
        const double seno = rho * k / kConstanteCeratometrica;
        if (!(seno < 0.95)) break;
        x.push_back(rho);
        y.push_back(seno);
    }
}

void PreencheMeridiano(Superficie &s, int m, const SplineMeridiano &spline)
{
    const double f = s.Fator;
    const int alcance = std::min(kPassos - 1, static_cast<int>(std::floor(spline.Fim() / f + 1e-9)));
    int dica = 0;
    double altura = 0, tangenteAnterior = 0;
    int k = 0;
    for (; k <= alcance; ++k) {
        const double rho = k * f;
        double derivada;
        const double seno = spline.ValorEDerivada(rho, dica, derivada);
        if (!(seno >= 0 && seno < 0.95)) break;
        const double tangente = Inclinacao(seno);
        if (k > 0) {
            // Height by Simpson's rule of tan(phi) over the step: the slope
            // profile is smooth, so the error is far below a nanometre.
            const double meio = spline.Valor(rho - 0.5 * f, dica);
            altura += f / 6 * (tangenteAnterior + 4 * Inclinacao(std::clamp(meio, 0.0, 0.95)) + tangente);
        }
        tangenteAnterior = tangente;
        s.Seno(m, k) = seno;
        s.Altura(m, k) = altura;
        s.Instantanea(m, k) = kConstanteCeratometrica * derivada;
        s.Axial(m, k) = k == 0 ? s.Instantanea(m, k) : kConstanteCeratometrica * seno / rho;
    }
    s.Alcance[m] = k - 1;
}

// The derivative amplifies the rounding of the stored powers (0.01 D, up to
// 0.1 D of K_t at 4 mm): the instantaneous power is averaged over the
// meridian and its two neighbours on each side, where all five have data.
// Over +-2 degrees a toric's or a cone's own variation is far smaller.
void SuavizaEntreMeridianos(Superficie &s)
{
    constexpr int kVizinhos = 2;
    std::vector<double> linha(kMeridianos);
    for (int k = 1; k < kPassos; ++k) {
        for (int m = 0; m < kMeridianos; ++m) linha[m] = s.Instantanea(m, k);
        for (int m = 0; m < kMeridianos; ++m) {
            if (!TemValor(linha[m])) continue;
            double soma = 0;
            int n = 0;
            for (int d = -kVizinhos; d <= kVizinhos; ++d) {
                const double v = linha[(m + d + kMeridianos) % kMeridianos];
                if (!TemValor(v)) break;
                soma += v;
                ++n;
            }
            if (n == 2 * kVizinhos + 1) s.Instantanea(m, k) = soma / n;
        }
    }
}

}  // namespace

double TabelaPolar::Em(int m, double passo) const
{
    if (!(passo >= 0) || passo > kPassos - 1) return kSemValor;
    const int k = static_cast<int>(passo);
    const double t = passo - k;
    const double a = (*this)(m, k);
    if (t == 0) return a;
    const double b = (*this)(m, k + 1);
    return a + t * (b - a);
}

std::optional<std::string> ReconstroiSuperficie(const TMatrizAngAnel &MatAnel1, const TMatrizAngAnel &MatAnel2,
                                                const TMatrizAng &MatAng, double fator, Superficie &s)
{
    // Reset in place: the tables are large.
    for (TabelaPolar *t : {&s.Seno, &s.Altura, &s.Instantanea, &s.Axial}) t->Limpa();
    std::fill(std::begin(s.Alcance), std::end(s.Alcance), -1);
    s.MeridianosUsados = 0;
    s.ApiceAxial = 0;
    if (!(fator > 0) || !std::isfinite(fator))
        return std::string("O fator de correção do instrumento não é válido: não é possível reconstruir a superfície.");
    s.Fator = fator;
    std::vector<double> x, y;
    SplineMeridiano spline;
    double somaApice = 0;
    for (int m = 0; m < kMeridianos; ++m) {
        const int ultimo = std::min<int>(MatAng[m], VK_PONTOS_ANEL - 1);
        if (ultimo < kMinimoAneis - 1) continue;
        NosDoMeridiano(MatAnel1[m], MatAnel2[m], ultimo, fator, x, y);
        if (static_cast<int>(x.size()) < kMinimoAneis + 1 || !spline.Monta(x, y)) continue;
        PreencheMeridiano(s, m, spline);
        if (s.Alcance[m] < 1) {
            s.Alcance[m] = -1;
            continue;
        }
        ++s.MeridianosUsados;
        somaApice += s.Instantanea(m, 0);
    }
    if (s.MeridianosUsados < kMinimoMeridianos)
        return std::string("O exame não tem anéis suficientes para reconstruir a superfície da córnea.");
    s.ApiceAxial = somaApice / s.MeridianosUsados;
    SuavizaEntreMeridianos(s);
    // One apex for every meridian: their own extrapolations differ a little.
    for (int m = 0; m < kMeridianos; ++m)
        if (s.Alcance[m] >= 0) s.Instantanea(m, 0) = s.Axial(m, 0) = s.ApiceAxial;
    return std::nullopt;
}

Polar PolarDe(double xMm, double yMm)
{
    // The data meridian grows clockwise as seen (the screen's y points
    // down): it is the angle of (x, -y).
    double graus = std::atan2(-yMm, xMm) * 180.0 / kPi;
    int meridiano = static_cast<int>(std::lround(graus));
    meridiano = ((meridiano % 360) + 360) % 360;
    if (meridiano == 0) meridiano = 360;
    return {meridiano - 1, std::hypot(xMm, yMm)};
}

}  // namespace vk::superficie
