// Axial power from ring positions without calibration: the instrument's
// own geometry, inverted. For every ring, the table holds the image
// distance of that ring on a centred sphere of each radius from 5 to 14 mm
// (ray traced once per process); a measured distance then reads as the
// radius of the sphere that would put the ring there, and as 337.5 / R.
#pragma once

#include "Geometria.h"

#include <array>
#include <vector>

namespace vk::instrumento {

class ModeloFisico {
public:
    static const ModeloFisico &instancia();

    // Image distance (px from the axis) of ring j on a centred sphere of
    // radius `raio` (mm); NaN where the ring is not imaged.
    double distanciaAnel(int anel, double raio) const;

    // Sphere radius (mm) that puts ring `anel` at `distancia` px; NaN when
    // no sphere of the table does.
    double raioEquivalente(int anel, double distancia) const;

    // 337.5 / raioEquivalente, or 0 when there is none.
    double potencia(int anel, double distancia) const;

    static constexpr double kRaioMinimo = 5.0;
    static constexpr double kRaioMaximo = 14.0;
    static constexpr double kPassoRaio = 0.05;

private:
    ModeloFisico();
    std::vector<std::array<double, kPontosAnel>> tabela_;  // [radius step][ring]
};

// Midpoints of the bright rings' two edges along +x for a centred sphere:
// what the detector reports for that sphere in a perfect picture.
std::array<double, kPontosAnel> DistanciasAneisEsfera(double raio);

}  // namespace vk::instrumento
