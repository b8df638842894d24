#include "Reflexo.h"

#include "ModeloFisico.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace vk::instrumento {

namespace {

// Rings whose centres locate the reflex: enough to tell the cornea's own
// r^2 and r^3 terms from the constant, close enough to the vertex for those
// terms to describe them.
constexpr int kAneisReflexo = 4;
constexpr int kMeridianosReflexoMinimo = kMeridianos / 2;
constexpr int kVoltasReflexo = 3;
constexpr int kVoltasRecentragem = 5;
// The rings' centres (after the table's eccentricity) agree to this on a
// regular cornea, camera noise included (30 grey levels spread them by up
// to 0.066 px); a cone spreads them by pixels, and even a small one far
// out by a tenth: one 0.01 mm high and 0.6 mm wide, 1.5 mm off the centre,
// spreads them by 0.11 px, and read as a regular cornea (centred on its
// two innermost rings) its innermost ring was 0.7 D off.
constexpr double kIrregularidadeMinima = 0.1;  // px
constexpr double kConvergenciaReflexo = 0.005;  // px
// Beyond this misfit of the r^2, r^3 growth (px) the rings' centres take an
// r^4 term as well (in full from twice it): other cones stay under
// 0.015 px.
constexpr double kDesajusteQuarta = 0.015;  // px
// Camera noise bends the rings' centres too, and the r^4 term would carry
// it to the vertex: beyond this scatter of the third ring about its
// neighbours (clean pictures stay under 0.014 px, noise of 15 grey levels
// gives 0.018) it is left out (the reading warns of the noise).
constexpr double kRuidoQuarta = 0.016;  // px
// Farther than this from the detected centre the reflex is not believed
// (the detection's own centre check stops far less).
constexpr double kDesvioReflexoMaximo = 8;  // px

struct Harmonico {
    double media = 0, x = 0, y = 0;
};

// d = media + x cos t + y sin t over the meridians that have the ring:
// (x, y) is the ring's centre off the origin, in picture pixels.
bool PrimeiroHarmonico(const Deteccao &d, int j, Harmonico &h)
{
    cv::Matx33d m = cv::Matx33d::zeros();
    cv::Vec3d b(0, 0, 0);
    int n = 0;
    for (int k = 0; k < kMeridianos; ++k) {
        if (d.ultimo[k] < j) continue;
        const double t = AnguloMeridiano(k);
        const cv::Vec3d f(1, std::cos(t), std::sin(t));
        m += f * f.t();
        b += f * d.distancia[k][j];
        ++n;
    }
    if (n < kMeridianosReflexoMinimo) return false;
    cv::Vec3d x;
    if (!cv::solve(m, b, x, cv::DECOMP_CHOLESKY)) return false;
    h = {x[0], x[1], x[2]};
    return true;
}

// Ring j about the old centre, at fractional meridian position `pos`
// (rows, wrapping); false where a neighbouring meridian lacks it.
bool RaioEm(const Deteccao &d, int j, double pos, double &r)
{
    // Row m sits at angle (m + 1) degrees.
    double linha = pos - 1;
    linha -= kMeridianos * std::floor(linha / kMeridianos);
    const int a = static_cast<int>(linha) % kMeridianos, b = (a + 1) % kMeridianos;
    if (d.ultimo[a] < j || d.ultimo[b] < j) return false;
    const double f = linha - std::floor(linha);
    r = d.distancia[a][j] * (1 - f) + d.distancia[b][j] * f;
    return true;
}

// The ring points of `bruto` measured from (ox, oy) along the meridian
// directions: where the ray from there at each meridian's angle meets the
// ring's course (linear between meridians).
// Only rings up to `aneis` - 1 are measured (the fit needs the innermost).
Deteccao Recentra(const Deteccao &bruto, double ox, double oy, int aneis = kPontosAnel)
{
    Deteccao d = bruto;
    for (int m = 0; m < kMeridianos; ++m) {
        const double t = AnguloMeridiano(m);
        // The new centre's offset across the meridian: the ray from it meets
        // a ring of radius R about this much off the meridian's angle (a
        // start within a few hundredths of its own square, so the search
        // below mostly settles at its first look).
        const double atraves = (oy - bruto.centroY) * std::cos(t) - (ox - bruto.centroX) * std::sin(t);
        int ultimo = -1;
        for (int j = 0; j <= bruto.ultimo[m] && j < aneis; ++j) {
            // The ring is read about the meridian itself and where the ray
            // meets it: both need the ring on the meridians beside them.
            double r = 0, distancia = 0;
            bool ok = RaioEm(bruto, j, t * 180.0 / std::numbers::pi, r);
            const double inicio = bruto.distancia[m][j] > 2 * std::abs(atraves) ? atraves / bruto.distancia[m][j] : 0;
            double fi = t + inicio;
            for (int volta = 0; volta < 6 && ok; ++volta) {
                ok = RaioEm(bruto, j, fi * 180.0 / std::numbers::pi, r);
                if (!ok) break;
                const double px = bruto.centroX + r * std::cos(fi) - ox, py = bruto.centroY + r * std::sin(fi) - oy;
                double delta = t - std::atan2(py, px);
                delta -= 2 * std::numbers::pi * std::round(delta / (2 * std::numbers::pi));
                fi += delta;
                distancia = std::hypot(px, py);
                if (std::abs(delta) < 1e-5) break;  // rad: under 0.002 px at the outermost ring
            }
            if (!ok) break;
            d.distancia[m][j] = distancia;
            ultimo = j;
        }
        d.ultimo[m] = ultimo;
        for (int j = ultimo + 1; j < kPontosAnel; ++j) d.distancia[m][j] = 0;
    }
    d.centroX = ox;
    d.centroY = oy;
    return d;
}

// The constant of ring centres h(r) = c0 + c2 r^2 + c3 r^3 (+ c4 r^4),
// r in tens of px (the columns stay of one size); `desajuste` receives
// the largest residue.
template <int N, int T>
double ConstanteDoAjuste(const std::array<double, N> &r, const std::array<double, N> &h, double *desajuste = nullptr)
{
    cv::Matx<double, N, T> m;
    cv::Matx<double, N, 1> b;
    for (int j = 0; j < N; ++j) {
        const double x = r[j] / 10;
        double p = x;
        m(j, 0) = 1;
        for (int k = 1; k < T; ++k) m(j, k) = (p *= x);
        b(j) = h[j];
    }
    cv::Matx<double, T, 1> c;
    if (!cv::solve(m, b, c, cv::DECOMP_SVD)) return std::nan("");
    if (desajuste) {
        *desajuste = 0;
        const auto resto = b - m * c;
        for (int j = 0; j < N; ++j) *desajuste = std::max(*desajuste, std::abs(resto(j)));
    }
    return c(0);
}

// The reflex's offset from the centre of `d` (px), from its rings' first
// harmonics; false when the rings do not allow the fit.
bool DesvioDoReflexo(const Deteccao &d, double escala, double &ax, double &ay, double &desajuste)
{
    const ModeloFisico &modelo = ModeloFisico::instancia();
    std::array<Harmonico, kAneisReflexo> h;
    std::array<double, kAneisReflexo> g, r;
    for (int j = 0; j < kAneisReflexo; ++j) {
        if (!PrimeiroHarmonico(d, j, h[j])) return false;
        g[j] = modelo.excentricidade(j, modelo.raioEquivalente(j, h[j].media * escala));
        r[j] = h[j].media;
    }
    ax = ay = desajuste = 0;
    for (int volta = 0; volta < kVoltasReflexo; ++volta) {
        const double ex = d.centroX + ax - kEixoX, ey = d.centroY + ay - kEixoY;
        std::array<double, kAneisReflexo> bx, by;
        for (int j = 0; j < kAneisReflexo; ++j) {
            bx[j] = h[j].x - g[j] * ex;
            by[j] = h[j].y - g[j] * ey;
        }
        // A regular cornea leaves the same offset on every ring: that offset
        // is the reflex, without the r^2 and r^3 terms that would carry the
        // rings' noise to the vertex several times over.
        double mx = 0, my = 0, resto = 0;
        for (int j = 0; j < kAneisReflexo; ++j) mx += bx[j] / kAneisReflexo, my += by[j] / kAneisReflexo;
        for (int j = 0; j < kAneisReflexo; ++j) resto = std::max(resto, std::hypot(bx[j] - mx, by[j] - my));
        if (resto < kIrregularidadeMinima) {
            // The two rings the detection centred the pattern on carry the
            // least noise about that centre.
            ax = (bx[0] + bx[1]) / 2, ay = (by[0] + by[1]) / 2;
            desajuste = 0;
            continue;
        }
        double restoX = 0, restoY = 0;
        ax = ConstanteDoAjuste<kAneisReflexo, 3>(r, bx, &restoX);
        ay = ConstanteDoAjuste<kAneisReflexo, 3>(r, by, &restoY);
        desajuste = std::hypot(restoX, restoY);
        // A narrow cone near the vertex bends the rings' centres beyond
        // that growth: the r^4 term then takes it up, the four rings fixing
        // the fit exactly. It carries their noise to the vertex some four
        // times over, so only a bend plainly beyond noise calls for it.
        const double peso = d.dispersaoRuido > kRuidoQuarta
                                 ? 0.0
                                 : std::clamp((desajuste - kDesajusteQuarta) / kDesajusteQuarta, 0.0, 1.0);
        if (peso > 0) {
            ax += peso * (ConstanteDoAjuste<kAneisReflexo, 4>(r, bx) - ax);
            ay += peso * (ConstanteDoAjuste<kAneisReflexo, 4>(r, by) - ay);
        }
    }
    return std::isfinite(ax) && std::isfinite(ay) && std::hypot(ax, ay) < h[0].media / 2;
}

}  // namespace

void CentraNoReflexo(Deteccao &d, double escala, double *desajuste)
{
    if (desajuste) *desajuste = 0;
    // The first harmonics are read about the current centre, and the fit is
    // linear in the offset only near it: it is repeated about each new
    // centre (on the rings it needs) until the centre stops moving.
    const Deteccao bruto = d;
    double ox = d.centroX, oy = d.centroY;
    Deteccao atual = d;
    for (int volta = 0; volta < kVoltasRecentragem; ++volta) {
        double ax = 0, ay = 0, resto = 0;
        if (!DesvioDoReflexo(atual, escala, ax, ay, resto)) break;
        if (desajuste) *desajuste = resto;
        // Already there (a regular cornea on the axis): nothing to measure again.
        if (volta == 0 && std::hypot(ax, ay) < kConvergenciaReflexo) return;
        ox += ax, oy += ay;
        if (std::hypot(ox - bruto.centroX, oy - bruto.centroY) > kDesvioReflexoMaximo) return;
        if (std::hypot(ax, ay) < kConvergenciaReflexo) break;
        atual = Recentra(bruto, ox, oy, kAneisReflexo);
    }
    d = Recentra(bruto, ox, oy);
}

}  // namespace vk::instrumento
