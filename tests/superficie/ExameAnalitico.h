// Exam ring data made from an analytic corneal surface: at ring heights
// rho_j along every data meridian, the axial power the instrument reports,
// K_a = 337.5 sin(phi) / rho, from the exact slope of the surface along the
// meridian. Shared by the surface tests and the benchmarks.
#pragma once

#include "vkmodulo.h"

#include <cmath>
#include <functional>
#include <memory>

namespace vk::teste {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kFator = 0.02;  // mm per pixel

// Ring heights from 0.35 to 4.83 mm, 17 rings (0.01 mm steps: whole
// half-pixels at 0.02 mm per pixel).
inline double AlturaAnel(int j) { return 0.35 + 0.28 * j; }

// A surface as its sag z(x, y) in mm (into the eye) and its gradient, in
// the map's frame (x to the right, y upward).
struct SuperficieAnalitica {
    std::function<double(double, double)> sag;
    std::function<void(double, double, double &, double &)> gradiente;
};

struct ExameAnalitico {
    TMatrizAngAnel MatAnel1{}, MatAnel2{};
    TMatrizAng MatAng{};
};

// Data meridian m + 1 runs clockwise as seen: the direction (cos, -sin).
// The exam file keeps powers and distances with two decimals: so do these.
inline double DuasCasas(double v) { return std::round(v * 100) / 100; }

inline std::unique_ptr<ExameAnalitico> GeraExame(const SuperficieAnalitica &s, double fator = kFator)
{
    auto e = std::make_unique<ExameAnalitico>();
    for (int m = 0; m < VK_MERIDIANOS; ++m) {
        const double a = (m + 1) * kPi / 180.0;
        const double ux = std::cos(a), uy = -std::sin(a);
        for (int j = 0; j < VK_PONTOS_ANEL; ++j) {
            const double rho = AlturaAnel(j);
            double gx = 0, gy = 0;
            s.gradiente(rho * ux, rho * uy, gx, gy);
            const double t = gx * ux + gy * uy;
            const double seno = t / std::sqrt(1 + t * t);
            e->MatAnel1[m][j] = DuasCasas(337.5 * seno / rho);
            e->MatAnel2[m][j] = DuasCasas(rho / fator);
        }
        e->MatAng[m] = VK_PONTOS_ANEL - 1;
    }
    return e;
}

// Conicoid of apical radius r and asphericity q.
inline double SagConica(double r, double q, double rho)
{
    const double c = 1 / r;
    return c * rho * rho / (1 + std::sqrt(1 - (1 + q) * c * c * rho * rho));
}
inline double InclinacaoConica(double r, double q, double rho)
{
    const double c = 1 / r;
    return c * rho / std::sqrt(1 - (1 + q) * c * c * rho * rho);
}

inline SuperficieAnalitica Conica(double r, double q)
{
    return {[=](double x, double y) { return SagConica(r, q, std::hypot(x, y)); },
            [=](double x, double y, double &gx, double &gy) {
                const double rho = std::hypot(x, y);
                const double t = rho > 0 ? InclinacaoConica(r, q, rho) / rho : 1 / r;
                gx = t * x;
                gy = t * y;
            }};
}

}  // namespace vk::teste
