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

// The stored powers have two decimals: each is within 0.005 D of the
// measured one, a uniform error of standard deviation 0.01 / sqrt(12) D.
constexpr double kDesvioPotencia = 0.01 / 3.46410161513775458705;

// Per-call work space, kept between exams.
struct Trabalho {
    std::vector<double> x, y, desvio, residuo, ajustados;
    std::vector<double> seno, tangente, instantanea;
    std::vector<double> bruta;  // instantaneous power before the averaging across meridians
};

Trabalho &TrabalhoDaThread()
{
    thread_local Trabalho t;
    return t;
}

// The axial power's trend along the meridian: K_a = a0 + a1 u + a2 u^2 +
// a3 u^3 in u = (rho / rho_last)^2, least squares over the rings (equal
// weights: the rounding is the same 0.005 D on every ring). A conicoid's
// axial power is a smooth even function of rho, so the trend takes nearly
// all of it; the smoothing spline then only has to follow what is left.
// Fewer terms when the meridian has few rings.
struct Tendencia {
    int termos = 0;
    double escala = 1;  // 1 / rho_last^2
    double a[4]{};
    // rho K_a / 337.5 (the slope sin phi) and K_t of the trend at rho.
    double Seno(double rho) const
    {
        const double u = rho * rho * escala;
        double v = 0;
        for (int i = termos - 1; i >= 0; --i) v = v * u + a[i];
        return rho * v / kConstanteCeratometrica;
    }
    double Instantanea(double rho) const
    {
        // d(rho K_a)/d rho = sum (2 i + 1) a_i u^i.
        const double u = rho * rho * escala;
        double v = 0;
        for (int i = termos - 1; i >= 0; --i) v = v * u + (2 * i + 1) * a[i];
        return v;
    }
};

Tendencia AjustaTendencia(const std::vector<double> &x, const std::vector<double> &y)
{
    Tendencia t;
    const int aneis = static_cast<int>(x.size()) - 1;  // x[0] is the apex
    t.termos = std::clamp((aneis - 1) / 2, 1, 4);
    t.escala = 1 / (x.back() * x.back());
    const int n = t.termos;
    double a[4][5]{};
    for (int j = 1; j <= aneis; ++j) {
        const double u = x[j] * x[j] * t.escala, k = y[j] * kConstanteCeratometrica / x[j];
        double p[4] = {1, u, u * u, u * u * u};
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < n; ++c) a[r][c] += p[r] * p[c];
            a[r][n] += p[r] * k;
        }
    }
    // Gaussian elimination with partial pivoting on the small normal system.
    for (int c = 0; c < n; ++c) {
        int pivo = c;
        for (int r = c + 1; r < n; ++r)
            if (std::abs(a[r][c]) > std::abs(a[pivo][c])) pivo = r;
        for (int k = 0; k <= n; ++k) std::swap(a[c][k], a[pivo][k]);
        if (!(std::abs(a[c][c]) > 1e-14)) {
            t.termos = 0;  // no trend: the spline takes everything
            return t;
        }
        for (int r = c + 1; r < n; ++r) {
            const double fator = a[r][c] / a[c][c];
            for (int k = c; k <= n; ++k) a[r][k] -= fator * a[c][k];
        }
    }
    for (int r = n - 1; r >= 0; --r) {
        double v = a[r][n];
        for (int k = r + 1; k < n; ++k) v -= a[r][k] * t.a[k];
        t.a[r] = v / a[r][r];
    }
    return t;
}

// Meridian m without value from step `desde` on.
void LimpaLinha(Superficie &s, int m, int desde = 0)
{
    for (TabelaPolar *t : {&s.Seno, &s.Altura, &s.Instantanea, &s.Axial})
        std::fill(t->Linha(m) + desde, t->Linha(m) + kPassos, kSemValor);
}

// Sine, height, axial power from the interpolating spline; instantaneous
// power from the smoothing one. Fills the row up to the last usable step
// and leaves the rest without value.
void PreencheMeridiano(Superficie &s, int m, const SplineMeridiano &spline, const SplineMeridiano &suavizada,
                       Trabalho &w)
{
    const double f = s.Fator;
    const int alcance = std::min(kPassos - 1, static_cast<int>(std::floor(spline.Fim() / f + 1e-9)));
    // Every half step: whole steps at even indices, the midpoints Simpson's
    // rule needs at odd ones.
    w.seno.resize(2 * kPassos);
    w.tangente.resize(2 * kPassos);
    w.instantanea.resize(kPassos);
    spline.Amostra(0.5 * f, 2 * alcance + 1, w.seno.data(), nullptr);
    // The profile ends where the slope stops being a plausible one.
    int ultimo = -1;
    while (ultimo < alcance && w.seno[2 * (ultimo + 1)] >= 0 && w.seno[2 * (ultimo + 1)] < 0.95) ++ultimo;
    const int k = ultimo + 1;  // steps with values
    suavizada.Amostra(f, k, nullptr, w.instantanea.data());
    // tan(phi) at every half step; at the whole ones the sine is already in range.
    double *tangente = w.tangente.data();
    // (Written as selects, the loop vectorises; the same values as a clamp.)
    const double *senos = w.seno.data();
    for (int i = 0; i <= 2 * ultimo; ++i) {
        const double sn = senos[i];
        const double limitado = sn < 0.0 ? 0.0 : (sn > 0.95 ? 0.95 : sn);
        tangente[i] = Inclinacao(limitado);
    }
    double *seno = s.Seno.Linha(m), *altura = s.Altura.Linha(m), *instantanea = s.Instantanea.Linha(m),
           *axial = s.Axial.Linha(m);
    // Height by Simpson's rule of tan(phi) over each step: the slope
    // profile is smooth, so the error is far below a nanometre.
    double soma = 0;
    if (k > 0) altura[0] = 0;
    for (int j = 1; j < k; ++j) {
        soma += f / 6 * (tangente[2 * j - 2] + 4 * tangente[2 * j - 1] + tangente[2 * j]);
        altura[j] = soma;
    }
    for (int j = 0; j < k; ++j) {
        seno[j] = w.seno[2 * j];
        instantanea[j] = kConstanteCeratometrica * w.instantanea[j];
    }
    for (int j = 1; j < k; ++j) axial[j] = kConstanteCeratometrica * seno[j] / (j * f);
    // The apex: the limit of the axial power, the interpolating profile's slope there.
    if (k > 0) {
        double inclinacaoApice;
        spline.Amostra(f, 1, nullptr, &inclinacaoApice);
        instantanea[0] = axial[0] = kConstanteCeratometrica * inclinacaoApice;
    }
    s.Alcance[m] = k - 1;
    LimpaLinha(s, m, k);
}

// Real exams carry more than the rounding (the ring detection's own
// scatter), which no single meridian can tell from shape: the
// instantaneous power is also averaged over the meridian and its two
// neighbours on each side, where all five have data. Over +-2 degrees a
// toric's or a cone's own variation is far smaller.
void SuavizaEntreMeridianos(Superficie &s, Trabalho &w)
{
    constexpr int kVizinhos = 2;
    w.bruta.resize(static_cast<size_t>(kMeridianos) * kPassos);
    for (int m = 0; m < kMeridianos; ++m)
        std::copy(s.Instantanea.Linha(m), s.Instantanea.Linha(m) + kPassos, w.bruta.begin() + m * kPassos);
    for (int m = 0; m < kMeridianos; ++m) {
        int comum = s.Alcance[m];
        const double *linhas[2 * kVizinhos + 1];
        for (int d = -kVizinhos; d <= kVizinhos; ++d) {
            const int vizinho = (m + d + kMeridianos) % kMeridianos;
            comum = std::min(comum, s.Alcance[vizinho]);
            linhas[d + kVizinhos] = w.bruta.data() + static_cast<size_t>(vizinho) * kPassos;
        }
        double *saida = s.Instantanea.Linha(m);
        for (int k = 1; k <= comum; ++k) {
            double soma = 0;
            for (int d = 0; d <= 2 * kVizinhos; ++d) soma += linhas[d][k];
            saida[k] = soma / (2 * kVizinhos + 1);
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
    std::fill(std::begin(s.Alcance), std::end(s.Alcance), -1);
    s.MeridianosUsados = 0;
    s.ApiceAxial = 0;
    if (!(fator > 0) || !std::isfinite(fator)) {
        for (int m = 0; m < kMeridianos; ++m) LimpaLinha(s, m);
        return std::string("O fator de correção do instrumento não é válido: não é possível reconstruir a superfície.");
    }
    s.Fator = fator;
    Trabalho &w = TrabalhoDaThread();
    SplineMeridiano spline, suavizada;
    double somaApice = 0;
    for (int m = 0; m < kMeridianos; ++m) {
        const int ultimo = std::min<int>(MatAng[m], VK_PONTOS_ANEL - 1);
        if (ultimo < kMinimoAneis - 1) {
            LimpaLinha(s, m);
            continue;
        }
        NosDoMeridiano(MatAnel1[m], MatAnel2[m], ultimo, fator, w.x, w.y);
        if (static_cast<int>(w.x.size()) < kMinimoAneis + 1 || !spline.Monta(w.x, w.y)) {
            LimpaLinha(s, m);
            continue;
        }
        // The slope sin(phi) = rho K / 337.5 carries the powers' rounding
        // times rho / 337.5; the apex is exact.
        w.desvio.resize(w.x.size());
        for (size_t j = 0; j < w.x.size(); ++j) w.desvio[j] = w.x[j] * kDesvioPotencia / kConstanteCeratometrica;
        const Tendencia tendencia = AjustaTendencia(w.x, w.y);
        w.residuo.resize(w.x.size());
        for (size_t j = 0; j < w.x.size(); ++j) w.residuo[j] = w.y[j] - tendencia.Seno(w.x[j]);
        bool suave = SplineMeridiano::Suaviza(w.x, w.residuo, w.desvio, w.ajustados);
        if (suave) {
            for (size_t j = 0; j < w.x.size(); ++j) w.ajustados[j] += w.y[j] - w.residuo[j];
            suave = suavizada.Monta(w.x, w.ajustados);
        }
        // Without a smoothing spline the interpolating one serves for both.
        PreencheMeridiano(s, m, spline, suave ? suavizada : spline, w);
        if (s.Alcance[m] < 1) {
            s.Alcance[m] = -1;
            LimpaLinha(s, m);
            continue;
        }
        ++s.MeridianosUsados;
        somaApice += s.Instantanea(m, 0);
    }
    if (s.MeridianosUsados < kMinimoMeridianos)
        return std::string("O exame não tem anéis suficientes para reconstruir a superfície da córnea.");
    s.ApiceAxial = somaApice / s.MeridianosUsados;
    SuavizaEntreMeridianos(s, w);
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
