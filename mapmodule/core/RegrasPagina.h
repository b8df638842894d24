// Which buttons and menu items of the map window are usable on each page,
// and the name each page gives its report. Plain C++: the window binds.
#pragma once

#include "Sessao.h"

#include <string>

namespace vk::mapa {

enum class Pagina { Cor = 0, Mapa3D = 1, Limiar = 2, Tabular = 3, Numerico = 4, Absoluto = 5 };
inline constexpr int kPaginas = 6;

struct EstadoBotoes {
    bool Opcoes = false;
    bool Escala = false;
    bool MostrarIndices = false;  // only where the module has indices
    bool CeratometriaPontual = false;
    bool MostrarPupila = false;
    bool RedesenhaSobreposicoes = false;  // the colour page redraws on arrival
};

// The state after changing to `pagina`. `temPupila`: the exam had a pupil
// box (without one "Mostrar Pupila" stays disabled and unchecked).
EstadoBotoes RegrasDaPagina(Pagina pagina, Modulo modulo, bool temPupila);

// The report of a page: kind 1..6 and lblNomeRel.
inline int TipoRelatorio(Pagina pagina) { return static_cast<int>(pagina) + 1; }
std::string NomeRelatorio(int tipo);

// lblTipoVK for the instrument type; none leaves the design caption.
const char *RotuloTipoVK(int tipo);
inline constexpr const char *kRotuloTipoVKInicial = "VK3105 ";

}  // namespace vk::mapa

namespace vk::mapa {

// "OK" of the custom-scale panel: reads the four edits (maximum, minimum,
// centre, step) and, when any differs from the statistics in force, takes
// `personalizada` as the custom-scale flag and rebuilds the standard scale
// (which rewrites the edits). False when nothing changed: nothing to redraw.
bool AplicaEscalaPersonalizada(Sessao &sessao, const std::string (&edits)[4], bool personalizada);

}  // namespace vk::mapa
