// Axial power from ring positions without calibration: the instrument's
// own geometry, inverted. For every ring, the table holds the image
// distance of that ring on a centred sphere of each radius from 3.5 to
// 14 mm (ray traced once per process); a measured distance then reads as
// the radius of the sphere that would put the ring there, and as 337.5 / R.
//
// A cornea off the camera axis sees the target from aside: its rings are
// no longer centred on the vertex reflex. For a sphere whose reflex sits
// e px from the axis, ring j along a meridian of direction u lies at
//   D0(R) + G(R) p + H1(R) p^2 + H2(R) q^2,
// p = e . u and q = e x u, measured from the reflex (the whole instrument is
// symmetric about the axis and mirror symmetric, so nothing else enters).
// G, H1 and H2 come from spheres traced with the reflex 0.6 mm off the axis.
#pragma once

#include "Geometria.h"

#include <array>
#include <limits>
#include <vector>

namespace vk::instrumento {

class ModeloFisico {
    static constexpr double kNaNRaio = std::numeric_limits<double>::quiet_NaN();

public:
    static const ModeloFisico &instancia();

    // Image distance (px from the axis) of ring j on a centred sphere of
    // radius `raio` (mm); NaN where the ring is not imaged.
    double distanciaAnel(int anel, double raio) const;

    // Sphere radius (mm) that puts ring `anel` at `distancia` px; NaN when
    // no sphere of the table does. `perto`, a radius near the answer, only
    // makes the search shorter.
    double raioEquivalente(int anel, double distancia, double perto = kNaNRaio) const;

    // 337.5 / raioEquivalente, or 0 when there is none.
    double potencia(int anel, double distancia) const;

    // The same for a meridian whose reflex sits (p, q) px off the camera
    // axis, along the meridian and across it: the distance is taken back to
    // that of the centred sphere of the same radius before the lookup.
    double potencia(int anel, double distancia, double p, double q) const;

    // The ring's eccentricity about the reflex per px of reflex offset (G
    // above) on a sphere of radius `raio`: the first harmonic a centred
    // cornea moved off the axis shows.
    double excentricidade(int anel, double raio) const;

    static constexpr double kRaioMinimo = 3.5;
    static constexpr double kRaioMaximo = 14.0;
    static constexpr double kPassoRaio = 0.05;

private:
    struct Descentrada {
        std::array<double, kPontosAnel> g, h1, h2;
    };
    struct TermosAnel {
        double g, h1, h2;
    };
    ModeloFisico();
    // Ring `anel`'s G, H1 and H2 on a sphere of radius `raio`, between the
    // traced ones.
    TermosAnel descentrada(int anel, double raio) const;
    std::vector<std::array<double, kPontosAnel>> tabela_;  // [radius step][ring]
    std::vector<Descentrada> descentrada_;                 // [coarse radius step]
};

// Midpoints of the bright rings' two edges along +x for a centred sphere:
// what the detector reports for that sphere in a perfect picture.
std::array<double, kPontosAnel> DistanciasAneisEsfera(double raio);

}  // namespace vk::instrumento
