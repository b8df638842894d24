// Keratometry of the 3, 5 and 7 mm zones from the power table: simulated
// (mean power of each diameter within the zone) and conventional (single
// values on the zone's ring), their label texts and the central values.
#pragma once

#include "Sessao.h"

#include <optional>

namespace vk::mapa {

inline constexpr const char *kAvisoSimulada = "Ceratometria simulada";
inline constexpr const char *kAvisoConvencional = "Ceratometria convencional";

// The zone radius in table steps, z / fator rounded; none when the factor
// is 0 (or not a number) or the step falls outside 0..300.
std::optional<int> PassoDaZona(double raioZona, double fatorCorrecao);

// Simulated keratometry of the zone of radius `raioZona` mm. Rows without
// a positive entry inside the zone have no mean, and a diameter through
// such a row takes no part in the search; a zone without any diameter, or
// whose perpendicular diameter has no mean, comes back not Valido.
ResultadoCeratometria CeratometriaSimulada(const TabelaPolar &tabela, double raioZona, double fatorCorrecao);

// lblMaisCurvo / lblMaisPlano / lblDif of a simulated zone ("3", "5", "7"):
// "44.12 (7.65) @ 96º (3mm)"; "Dados Insuficiente" for a zone not Valido.
RotulosZona RotulosCeratometria(const char *zona, const ResultadoCeratometria &resultado);

// Conventional keratometry on the zone's ring: updates the radii, DeltaRaio
// and both axes of `zona` and returns the labels; with missing data the
// labels read "Dados Insuficiente" and `zona` is left as it was. The
// perpendicular value is read on meridian d + 90 (round the circle).
RotulosZona CeratometriaConvencional(const TabelaPolar &tabela, double raioZona, double fatorCorrecao,
                                     ResultadoCeratometria &zona);

// lblDiopCentral, lblRaioCentral and lblMaiorDioptria.
TextosCentrais ValoresCentrais(const TabelaPolar &tabela, double maiorDioptria);

}  // namespace vk::mapa
