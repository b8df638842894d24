// A cubic spline through the knots of one meridian, with its first
// derivative: the slope profile sin(phi) of the surface along the meridian.
#pragma once

#include <vector>

namespace vk::superficie {

class SplineMeridiano {
public:
    // Knots strictly increasing in x, at least two. The first end is
    // natural (second derivative 0); the last end takes the slope of the
    // parabola through the last three knots (the chord's with two knots).
    // False, leaving the spline empty, when the knots are not usable.
    bool Monta(const std::vector<double> &x, const std::vector<double> &y);

    // The values at the knots of the smoothing spline of knots known to
    // within `desvio` (a standard deviation per knot, 0 for an exact one):
    // of the cubic splines f with natural ends, the one that minimises the
    // integral of f''^2 among those whose weighted residual sum
    // ((y - f(x)) / desvio)^2 equals the number of inexact knots, i.e. the
    // smoothest curve the data's own errors allow (Reinsch). The
    // least-squares line through the exact knot when that already fits as
    // well. False when the knots are not usable (fewer than three, not
    // increasing, not finite) or the fit fails.
    static bool Suaviza(const std::vector<double> &x, const std::vector<double> &y, const std::vector<double> &desvio,
                        std::vector<double> &ajustados);

    bool Vazia() const { return x_.empty(); }
    double Inicio() const { return x_.front(); }
    double Fim() const { return x_.back(); }

    // Value and derivative at t = i x passo for i = 0..n-1 (either output
    // may be null; extrapolated by the end pieces outside the knots): what
    // the reconstruction asks at every pixel, one piece at a time.
    void Amostra(double passo, int n, double *valor, double *derivada) const;

private:
    std::vector<double> x_, y_, y2_;
};

}  // namespace vk::superficie
