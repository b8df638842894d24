#include "ModeloFisico.h"

#include "Tracador.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vk::instrumento {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The decentred spheres: reflex this far off the axis, radii this far apart
// (the coefficients change slowly with the radius).
constexpr double kDescentracaoTabela = 0.6;  // mm
constexpr double kPassoRaioDescentrada = 0.25;  // mm

// Ring midpoints along the image ray from (x0, y0) in direction (dx, dy),
// for a sphere of radius `raio` decentred by (descX, descY) mm.
std::array<double, kPontosAnel> Meios(double raio, double descX, double descY, double x0, double y0, double dx,
                                      double dy)
{
    Superficie esfera;
    esfera.raio1 = esfera.raio2 = raio;
    std::array<double, 2 * kPontosAnel> borda;
    borda.fill(kNaN);
    // The band coordinate grows monotonically outwards on a sphere; every
    // integer crossing is one edge of the target.
    constexpr double passo = 0.5;
    double anterior = kNaN;
    int proxima = 0;
    for (double p = 0; p < 330 && proxima < 2 * kPontosAnel; p += passo) {
        const Raio r = TracaRaio(esfera, descX, descY, x0 + p * dx, y0 + p * dy);
        if (!r.cornea) break;
        const double q = r.banda;
        if (std::isfinite(anterior) && std::isfinite(q)) {
            while (proxima < 2 * kPontosAnel && anterior < proxima && q >= proxima) {
                borda[proxima] = p - passo + passo * (proxima - anterior) / (q - anterior);
                ++proxima;
            }
        }
        anterior = q;
    }
    std::array<double, kPontosAnel> meio;
    for (int j = 0; j < kPontosAnel; ++j) meio[j] = (borda[2 * j] + borda[2 * j + 1]) / 2;
    return meio;
}

double Interpola(double a, double b, double f) { return a * (1 - f) + b * f; }

}  // namespace

std::array<double, kPontosAnel> DistanciasAneisEsfera(double raio) { return Meios(raio, 0, 0, kEixoX, kEixoY, 1, 0); }

ModeloFisico::ModeloFisico()
{
    const int n = static_cast<int>(std::lround((kRaioMaximo - kRaioMinimo) / kPassoRaio)) + 1;
    tabela_.resize(n);
    for (int i = 0; i < n; ++i) tabela_[i] = DistanciasAneisEsfera(kRaioMinimo + i * kPassoRaio);

    const int nd = static_cast<int>(std::lround((kRaioMaximo - kRaioMinimo) / kPassoRaioDescentrada)) + 1;
    descentrada_.resize(nd);
    for (int i = 0; i < nd; ++i) {
        const double raio = kRaioMinimo + i * kPassoRaioDescentrada;
        // The sphere's centre (d, 0, -R); its reflex lies on the line from
        // the centre to the camera, R from the centre.
        const double d = kDescentracaoTabela * (kDistanciaCamera + raio) / kDistanciaCamera;
        const double l = std::hypot(d, kDistanciaCamera + raio);
        const double rx = d - raio * d / l, rz = -raio + raio * (kDistanciaCamera + raio) / l;
        const double e = rx * kDistanciaCamera / (kDistanciaCamera - rz) / kMmPorPixel;  // px
        const auto d0 = tabela_[static_cast<size_t>(std::lround(i * kPassoRaioDescentrada / kPassoRaio))];
        const auto mais = Meios(raio, d, 0, kEixoX + e, kEixoY, 1, 0);
        const auto menos = Meios(raio, d, 0, kEixoX + e, kEixoY, -1, 0);
        const auto lado = Meios(raio, d, 0, kEixoX + e, kEixoY, 0, 1);
        Descentrada &c = descentrada_[i];
        for (int j = 0; j < kPontosAnel; ++j) {
            c.g[j] = (mais[j] - menos[j]) / (2 * e);
            c.h1[j] = ((mais[j] + menos[j]) / 2 - d0[j]) / (e * e);
            c.h2[j] = (lado[j] - d0[j]) / (e * e);
        }
    }
}

const ModeloFisico &ModeloFisico::instancia()
{
    static const ModeloFisico modelo;
    return modelo;
}

double ModeloFisico::distanciaAnel(int anel, double raio) const
{
    if (anel < 0 || anel >= kPontosAnel || !(raio >= kRaioMinimo && raio <= kRaioMaximo)) return kNaN;
    const double pos = (raio - kRaioMinimo) / kPassoRaio;
    const int i = std::min(static_cast<int>(pos), static_cast<int>(tabela_.size()) - 2);
    const double f = pos - i;
    return Interpola(tabela_[i][anel], tabela_[i + 1][anel], f);
}

double ModeloFisico::raioEquivalente(int anel, double distancia, double perto) const
{
    if (anel < 0 || anel >= kPontosAnel || !(distancia > 0)) return kNaN;
    // Distances grow with the radius; find the bracketing table entries,
    // from the entry nearest `perto` outwards when a radius near the answer
    // is known.
    const int n = static_cast<int>(tabela_.size()) - 1;
    const int inicio =
        std::isfinite(perto) ? std::clamp(static_cast<int>((perto - kRaioMinimo) / kPassoRaio), 0, n - 1) : 0;
    for (int k = 0; k < 2 * n; ++k) {
        const int i = std::isfinite(perto) ? inicio + ((k % 2) ? -(k + 1) / 2 : k / 2) : k;
        if (i < 0 || i >= n) {
            if (!std::isfinite(perto) && i >= n) break;
            continue;
        }
        const double a = tabela_[i][anel], b = tabela_[i + 1][anel];
        if (!std::isfinite(a) || !std::isfinite(b)) continue;
        if (distancia >= a && distancia <= b && b > a)
            return kRaioMinimo + (i + (distancia - a) / (b - a)) * kPassoRaio;
    }
    return kNaN;
}

double ModeloFisico::potencia(int anel, double distancia) const
{
    const double r = raioEquivalente(anel, distancia);
    return std::isfinite(r) ? kConstanteCeratometrica / r : 0.0;
}

ModeloFisico::TermosAnel ModeloFisico::descentrada(int anel, double raio) const
{
    const double pos = std::clamp((raio - kRaioMinimo) / kPassoRaioDescentrada, 0.0,
                                  static_cast<double>(descentrada_.size() - 1));
    const int i = std::min(static_cast<int>(pos), static_cast<int>(descentrada_.size()) - 2);
    const double f = pos - i;
    const Descentrada &a = descentrada_[i], &b = descentrada_[i + 1];
    // A ring the steeper sphere does not image takes its neighbour's.
    const auto mistura = [&](double x, double y) {
        return !std::isfinite(x) ? y : !std::isfinite(y) ? x : Interpola(x, y, f);
    };
    return {mistura(a.g[anel], b.g[anel]), mistura(a.h1[anel], b.h1[anel]), mistura(a.h2[anel], b.h2[anel])};
}

double ModeloFisico::excentricidade(int anel, double raio) const
{
    if (anel < 0 || anel >= kPontosAnel || !std::isfinite(raio)) return 0;
    const double g = descentrada(anel, raio).g;
    return std::isfinite(g) ? g : 0;
}

double ModeloFisico::potencia(int anel, double distancia, double p, double q) const
{
    if (p == 0 && q == 0) return potencia(anel, distancia);
    double r = raioEquivalente(anel, distancia);
    for (int volta = 0; volta < 3 && std::isfinite(r); ++volta) {
        const TermosAnel c = descentrada(anel, r);
        if (!std::isfinite(c.g) || !std::isfinite(c.h1) || !std::isfinite(c.h2)) return 0;
        r = raioEquivalente(anel, distancia - c.g * p - c.h1 * p * p - c.h2 * q * q, r);
    }
    return std::isfinite(r) ? kConstanteCeratometrica / r : 0.0;
}

}  // namespace vk::instrumento
