// Elevation of the surface against its best-fit sphere, and the best-fit
// conic's asphericity Q.
#pragma once

#include "Superficie.h"

#include <optional>
#include <string>

namespace vk::superficie {

inline constexpr double kDiametroAjustePadrao = 8.0;  // mm

struct AjusteElevacao {
    double DiametroPedido = kDiametroAjustePadrao;
    double DiametroUsado = 0;  // the zone the data covered, at most the one asked
    double RaioEsfera = 0;     // mm, sphere centred on the axis
    double ApiceEsfera = 0;    // sag of the sphere's apex, mm (the sphere floats along the axis)
    double RaioConica = 0;     // apical radius of the best-fit conic, mm
    double Q = 0;              // its asphericity (0 sphere, < 0 prolate)
};

struct Elevacao {
    AjusteElevacao Ajuste;
    TabelaPolar Micrometros;  // surface in front of the sphere is positive
};

// Height of the sphere of radius r whose apex lies at sag `apice`, at rho.
double AlturaEsfera(double raio, double apice, double rho);

// Fits the sphere and the conic over the zone of the given diameter and
// fills the elevation wherever the surface has data. The reason when the
// data cover less than a 3 mm zone.
std::optional<std::string> CalculaElevacao(const Superficie &superficie, double diametro, Elevacao &saida);

}  // namespace vk::superficie
