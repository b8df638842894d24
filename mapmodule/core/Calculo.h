// The whole computation of a map session, in the one order every caller
// (map window, Visualizar, tools) relies on.
#pragma once

#include "Sessao.h"

#include <optional>
#include <string>

namespace vk::mapa {

struct OpcoesCalculo {
    // Visualizar's thumbnail needs only the 3 mm simulated keratometry
    // (axial) or none (tangential), and no indices.
    bool SoMiniatura = false;
};

// Builds, on a session filled by PreparaSessao: the standard colour scale,
// the power table, the surface grid, the largest power, the tangential
// conversion (tangential module), the simulated keratometry of the three
// zones with their labels, the keratoconus indices (axial module) and the
// central values. Returns the message to show when the exam cannot give a
// map at all (no ring value anywhere, or a ring power or the centre outside
// the plausible ranges of vkplausibilidade.hpp); the session is then left
// without tables.
std::optional<std::string> CalculaSessao(Sessao &sessao, const OpcoesCalculo &opcoes = {});

// The keratometry menu of the map window: simulated keratometry of the
// three zones with their labels, or conventional keratometry on the zones'
// rings (its labels; the zones keep their K values and take the radii and
// axes of the ring). lblAviso names the kind on display.
void MostraCeratometriaSimulada(Sessao &sessao);
void MostraCeratometriaConvencional(Sessao &sessao);

// What Visualizar returns for a computed session: the 3 mm simulated
// keratometry and the largest power (the tangential module returns only
// the largest power).
TResultadoVisualizar ResultadoVisualizar(const Sessao &sessao);

}  // namespace vk::mapa
