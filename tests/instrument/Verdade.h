// The exact answer for a rendered scene, from the model surface alone: where
// the vertex reflex and every ring land in the picture, and the axial power
// of the surface there. Nothing here looks at a picture or at the detector.
#pragma once

#include "Geometria.h"
#include "Superficie.h"
#include "Tracador.h"

#include <array>
#include <cmath>
#include <numbers>

namespace vk::instrumento::teste {

struct Verdade {
    double centroX = 0, centroY = 0;                          // picture of the vertex reflex
    double matAnel1[360][kPontosAnel] = {};                   // exact axial power (D)
    double matAnel2[360][kPontosAnel] = {};                   // exact ring distance (px)
    int matAng[360] = {};                                     // last point, as the exam stores it
};

namespace detalhe {

struct Ponto3 {
    double x, y, z;
};

inline Ponto3 Menos(Ponto3 a, Ponto3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline double Escalar(Ponto3 a, Ponto3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Surface point (world frame) at lateral (x, y) and its outward unit normal.
inline bool PontoSuperficie(const Cena &c, double x, double y, Ponto3 &p, Ponto3 &n)
{
    double s = 0, sx = 0, sy = 0;
    if (!c.superficie.sagita(x - c.descentracaoX, y - c.descentracaoY, s, sx, sy)) return false;
    p = {x, y, -s};
    const double norma = std::sqrt(sx * sx + sy * sy + 1);
    n = {sx / norma, sy / norma, 1 / norma};
    return true;
}

// Where the camera ray through picture point (px, py) meets the surface.
inline bool Incide(const Cena &c, double px, double py, Ponto3 &p, Ponto3 &n)
{
    double dx = (px - kEixoX) * kMmPorPixel, dy = -(py - kEixoY) * kMmPorPixel, dz = -kDistanciaCamera;
    const double norma = std::sqrt(dx * dx + dy * dy + dz * dz);
    dx /= norma, dy /= norma, dz /= norma;
    double t = -kDistanciaCamera / dz;
    for (int i = 0; i < 40; ++i) {
        double s = 0, sx = 0, sy = 0;
        const double x = t * dx, y = t * dy;
        if (!c.superficie.sagita(x - c.descentracaoX, y - c.descentracaoY, s, sx, sy)) return false;
        const double g = kDistanciaCamera + t * dz + s, dg = dz + sx * dx + sy * dy;
        const double passo = g / dg;
        t -= passo;
        if (std::abs(passo) < 1e-12) break;
    }
    return PontoSuperficie(c, t * dx, t * dy, p, n);
}

inline std::array<double, 2> Projeta(Ponto3 p)
{
    const double f = kDistanciaCamera / (kDistanciaCamera - p.z) / kMmPorPixel;
    return {kEixoX + p.x * f, kEixoY - p.y * f};
}

}  // namespace detalhe

// Axial power of the surface at p (normal n) about the keratometric axis:
// the line from the camera through the vertex reflex v. The normal, taken
// in the plane of the axis and p, meets the axis at the axial radius.
inline double PotenciaAxial(detalhe::Ponto3 v, detalhe::Ponto3 eixo, detalhe::Ponto3 p, detalhe::Ponto3 n)
{
    using namespace detalhe;
    const Ponto3 w = Menos(p, v);
    const double ao = Escalar(w, eixo);
    Ponto3 e{w.x - ao * eixo.x, w.y - ao * eixo.y, w.z - ao * eixo.z};
    const double rho = std::sqrt(Escalar(e, e));
    e = {e.x / rho, e.y / rho, e.z / rho};
    const double nr = Escalar(n, e), na = Escalar(n, eixo);
    return kConstanteCeratometrica * std::abs(nr) / (rho * std::sqrt(nr * nr + na * na));
}

inline Verdade CalculaVerdade(const Cena &c)
{
    using namespace detalhe;
    Verdade v;
    // Vertex reflex: the surface point whose normal points at the camera.
    double x = c.descentracaoX, y = c.descentracaoY;
    Ponto3 p{}, n{};
    const auto desvio = [&](double xx, double yy, double &fx, double &fy) {
        PontoSuperficie(c, xx, yy, p, n);
        const Ponto3 ate = Menos({0, 0, kDistanciaCamera}, p);
        fx = n.x / n.z - ate.x / ate.z;
        fy = n.y / n.z - ate.y / ate.z;
    };
    for (int i = 0; i < 30; ++i) {
        double f0x, f0y, fxx, fxy, fyx, fyy;
        const double h = 1e-6;
        desvio(x, y, f0x, f0y);
        desvio(x + h, y, fxx, fxy);
        desvio(x, y + h, fyx, fyy);
        const double a = (fxx - f0x) / h, b = (fyx - f0x) / h, cc = (fxy - f0y) / h, d = (fyy - f0y) / h;
        const double det = a * d - b * cc;
        const double px = (d * f0x - b * f0y) / det, py = (-cc * f0x + a * f0y) / det;
        x -= px, y -= py;
        if (std::hypot(px, py) < 1e-13) break;
    }
    Ponto3 vertice{}, nv{};
    PontoSuperficie(c, x, y, vertice, nv);
    const auto centro = Projeta(vertice);
    v.centroX = centro[0];
    v.centroY = centro[1];
    Ponto3 eixo = Menos(vertice, {0, 0, kDistanciaCamera});
    const double ne = std::sqrt(Escalar(eixo, eixo));
    eixo = {eixo.x / ne, eixo.y / ne, eixo.z / ne};

    const auto banda = [&](double px, double py) {
        const Raio r = TracaRaio(c.superficie, c.descentracaoX, c.descentracaoY, px, py);
        return r.cornea ? r.banda : std::nan("");
    };
    for (int m = 0; m < 360; ++m) {
        const double a = (m + 1) * std::numbers::pi / 180.0, dx = std::cos(a), dy = std::sin(a);
        const auto potencia = [&](double dist) {
            Ponto3 pp{}, nn{};
            if (!Incide(c, v.centroX + dist * dx, v.centroY + dist * dy, pp, nn)) return 0.0;
            return PotenciaAxial(vertice, eixo, pp, nn);
        };
        // Edges: the first crossing of every integer band, outwards.
        std::array<double, 2 * kPontosAnel> borda{};
        int proxima = 0;
        double anterior = banda(v.centroX + 0.5 * dx, v.centroY + 0.5 * dy);
        for (double r = 1.0; r < 330 && proxima < 2 * kPontosAnel; r += 0.5) {
            const double q = banda(v.centroX + r * dx, v.centroY + r * dy);
            if (!std::isfinite(q)) {
                if (proxima > 0) break;
                anterior = q;
                continue;
            }
            if (std::isfinite(anterior) && anterior < proxima && q >= proxima) {
                double r0 = r - 0.5, r1 = r;
                for (int k = 0; k < 30; ++k) {
                    const double rm = (r0 + r1) / 2, qm = banda(v.centroX + rm * dx, v.centroY + rm * dy);
                    (std::isfinite(qm) && qm >= proxima ? r1 : r0) = rm;
                }
                borda[proxima++] = (r0 + r1) / 2;
                r -= 0.5;  // two edges may share a step
                anterior = proxima - 1e-9;
                continue;
            }
            anterior = q;
        }
        const int aneis = std::min(kAneisEntregues, proxima / 2);
        v.matAnel1[m][0] = potencia(0.05);
        for (int j = 0; j < aneis; ++j) {
            const double d = (borda[2 * j] + borda[2 * j + 1]) / 2;
            v.matAnel2[m][j + 1] = d;
            v.matAnel1[m][j + 1] = potencia(d);
        }
        v.matAng[m] = aneis > 0 ? aneis : -1;
    }
    return v;
}

}  // namespace vk::instrumento::teste
