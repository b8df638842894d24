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

    bool Vazia() const { return x_.empty(); }
    double Inicio() const { return x_.front(); }
    double Fim() const { return x_.back(); }

    // Value and first derivative at t (extrapolated by the end pieces
    // outside the knots). `dica` keeps the last piece found, so a caller
    // walking outward pays one comparison per call.
    double Valor(double t, int &dica) const;
    double Derivada(double t, int &dica) const;
    double ValorEDerivada(double t, int &dica, double &derivada) const;

private:
    int Intervalo(double t, int &dica) const;
    std::vector<double> x_, y_, y2_;
};

}  // namespace vk::superficie
