// The exam browser's preview: the colour map of the whole 640 x 480 picture
// centred on it, with angle labels, dotted circle and centre cross, and the
// 32-bit Windows bitmap it travels in.
#pragma once

#include "Sessao.h"
#include "vkmodulo.h"

#include <QImage>

#include <cstdint>
#include <vector>

namespace vk::mapa {

// Black background for the axial module, white for the tangential one
// (which also draws its labels and circle closer to the centre).
QImage DesenhaMiniatura(const Sessao &sessao);

// A 32-bit, bottom-up, uncompressed Windows bitmap of the picture, as bytes
// or written at the stream's position (false when the stream refused it).
std::vector<std::uint8_t> BitmapWindows32(const QImage &imagem);
bool EscreveBitmapWindows32(const QImage &imagem, VKFluxo *saida);

}  // namespace vk::mapa
