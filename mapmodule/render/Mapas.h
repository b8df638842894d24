// The four flat maps of a session, pixel by pixel from TabelaPolar, and
// their composition over the frontal photograph.
#pragma once

#include "Sessao.h"

#include <QImage>
#include <QRgb>

namespace vk::mapa {

// Geometry shared by the map pictures.
inline constexpr double kEscalaTela = 0.77;
inline constexpr int kLarguraFrontal = 640;
inline constexpr int kAlturaFrontal = 480;
inline constexpr int kLarguraMapaTela = 493;     // visible map
inline constexpr int kAlturaMapaTela = 369;
inline constexpr int kAlturaMapaFundo = 370;     // off-screen bare map: round(480 x 0.77)

// A new 32-bit map picture, filled with opaque black.
QImage NovoMapa(int largura, int altura);

// Colour map: fills the picture with `fundo`, then colours every position
// (x, y), 0 <= x <= largura, 0 <= y <= altura, by the standard class of its
// TabelaPolar entry. The threshold statistics are not computed here:
// CalculaEstatisticaLimiar (Limiar.h) gives them from the same data.
void DesenhaMapaCor(const Sessao &sessao, QImage &imagem, int largura, int altura, double escala, int cx,
                    int cy, QRgb fundo);

// Absolute map: as the colour map on a black fill, by the absolute classes.
void DesenhaMapaAbsoluto(const Sessao &sessao, QImage &imagem, int largura, int altura, double escala, int cx,
                         int cy);

// Threshold map: no fill (the caller's picture is kept where nothing is
// measured); blue at or below the threshold, red above it.
void DesenhaMapaLimiar(const Sessao &sessao, QImage &imagem, int largura, int altura, double escala, int cx,
                       int cy);

// Numeric map: fills with black and writes the rounded powers of 18
// meridians every 20 pixels, coloured by their standard class.
void DesenhaMapaNumerico(const Sessao &sessao, QImage &imagem, int tamanhoFonte, double escala, int cx, int cy);

// Copies the bare map onto the visible one, black counting as transparent,
// over the frontal photograph stretched to the visible picture (if any).
void ComporMapa(const QImage &mapaNu, QImage &visivel, const QImage *fotoFrontal);

}  // namespace vk::mapa
