// Colour scales: the standard 15-class scale built from the exam, the fixed
// 25-class absolute scale, and the value-to-class rules.
#pragma once

#include "Sessao.h"

#include <array>
#include <cstdint>
#include <string>

namespace vk::mapa {

extern const std::array<CorRGB, kClassesPadrao> kPaletaPadrao;
extern const std::array<CorRGB, kClassesAbsolutas> kPaletaAbsoluta;

// Palettes and the absolute levels and radii (constants, rewritten each time).
void MontaPaletas(Sessao &sessao);

// Builds NiveisPadrao (and RaiosPadrao unless semRaios) and the automatic
// statistics from the session's MatAnel1 and MatAng, and rewrites the four
// custom-scale edit texts. With EscPersonalizada the edits give the values.
// The palettes are always rebuilt around it (MontaPaletas before and after),
// so a caller never draws with a scale but without colours.
void MontaEscalaPadrao(Sessao &sessao, bool semRaios = false);

// Class 1..n of v on ascending levels L[0..n-1]: below L[1] is 1, L[k-1] <= v
// < L[k] is k, from L[n-1] up is n. Applied literally, so equal or
// descending levels (a custom step of 0 or below) still give a class.
int ClasseNosNiveis(const double *niveis, int n, double v);

// Class of v on the standard or the absolute scale; records it as the last
// class looked up (the probe's legend highlight reads it).
int ClassePadrao(Sessao &sessao, double v);
int ClasseAbsoluta(Sessao &sessao, double v);

// The threshold map's colour: the first standard colour when the threshold
// (half the slider position) is at or above v, else the last one.
CorRGB CorLimiar(const Sessao &sessao, double v);

// A palette colour as an opaque 32-bit ARGB pixel and as a GDI colour value.
constexpr std::uint32_t PixelDe(CorRGB c)
{
    return 0xFF000000u | (std::uint32_t(c.r & 0xFF) << 16) | (std::uint32_t(c.g & 0xFF) << 8) |
           std::uint32_t(c.b & 0xFF);
}
constexpr std::uint32_t CorGDI(CorRGB c)
{
    return std::uint32_t(c.r & 0xFF) | (std::uint32_t(c.g & 0xFF) << 8) | (std::uint32_t(c.b & 0xFF) << 16);
}

// Legend texts: a level or radius as written beside its box ("0.00").
std::string TextoLegenda(double valor);

// False when the exam has no ring value at all (every MatAng at 0 or below):
// the standard scale then has no centre and the session is refused.
bool TemValoresAnel(const Sessao &sessao);

}  // namespace vk::mapa
