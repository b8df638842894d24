// Refractive power of the anterior corneal surface by Snell's law.
#pragma once

#include "Superficie.h"

namespace vk::superficie {

// Paraxial: (n - 1) / r_a at every point, r_a = 337.5 / K_a the axial
// radius. Marginal: a ray parallel to the axis refracted at the point by
// Snell's law (n sin phi' = sin phi) crosses the axis at distance f' from
// the apex plane; the power is n / f'. Both in dioptres.
TabelaPolar PotenciaRefrativa(const Superficie &superficie, double indice, bool marginal);
void PotenciaRefrativa(const Superficie &superficie, double indice, bool marginal, TabelaPolar &saida);

// The marginal power of one point: height rho (mm), sin(phi) of its normal,
// its sag (mm). At rho 0 the paraxial limit (n - 1) x K_apex / 337.5 x 1000
// is the caller's.
double PotenciaMarginal(double rho, double seno, double altura, double indice);

}  // namespace vk::superficie
