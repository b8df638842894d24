// Pictures of the tabular page: the thumbnail of the colour map with the
// chosen meridian's two lines, and the report's picture of the two ring
// tables (TabelaRelatorio).
#pragma once

#include "Sessao.h"

#include <QImage>

namespace vk::mapa {

inline constexpr int kLarguraMiniaturaTabular = 148;
inline constexpr int kAlturaMiniaturaTabular = 110;

// The bare colour map stretched over 148 x 110 with a line toward each half
// of the chosen meridian (`posicao` of TrackBar1): red toward the right half
// of the picture, blue toward the left one (both red at 90).
QImage MiniaturaTabular(const Sessao &sessao, const QImage &mapaNuCor, int posicao);

// The titles of the two ring lists, the chosen meridian's first: the
// meridian half that is nasal on a right eye is temporal on a left eye
// (header line 3 "Olho Esquerdo").
struct TitulosTabular {
    const char *meridiano;  // over the list of the chosen meridian
    const char *oposto;     // over the list of the opposite meridian
};
TitulosTabular TitulosDoOlho(const Sessao &sessao);

// 640 x 480, white: the two titles ("Nasal", "Temporal") with their ring tables for the
// slider position, as the lists show them.
QImage DesenhaTabelaRelatorio(const Sessao &sessao, int posicao);

}  // namespace vk::mapa
