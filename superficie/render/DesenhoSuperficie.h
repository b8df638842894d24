// The surface maps as pictures: the colour map pixel by pixel from the
// polar table, the numeric map, the legend, the page with its overlays and
// the browser's thumbnail. Same geometry as the curvature maps.
#pragma once

#include "MapasSuperficie.h"

#include <QImage>
#include <QRgb>

namespace vk::superficie {

// What the overlays need from the exam besides the map.
struct Exame {
    int CentroX = 320, CentroY = 240;  // rounded
    TPupila Pupila{};
};

// Colour map: fills with `fundo`, then colours every position (x, y) whose
// radial step round(distance / escala) has a value on its meridian.
QImage DesenhaMapaCor(const MapaSuperficie &mapa, int largura, int altura, double escala, int cx, int cy,
                      QRgb fundo);

// Numeric map on black: the values of 18 meridians every 20 pixels.
QImage DesenhaMapaNumerico(const MapaSuperficie &mapa, int largura, int altura, double escala, int cx, int cy,
                           int tamanhoFonte);

// The 115 x 369 legend of the window (black), with a class framed.
QImage LegendaTela(const MapaSuperficie &mapa, int destaque);
// The 118 x 480 legend of the report (white).
QImage LegendaRelatorio(const MapaSuperficie &mapa);

enum class PaginaSuperficie { Cor, Numerico };

// The 493 x 369 page of the window: the map over black with angle labels,
// dotted circle, centre cross and, on the colour page, pupil and grid.
QImage PaginaTela(const MapaSuperficie &mapa, const Exame &exame, PaginaSuperficie pagina, bool grade, bool pupila);

// The 640 x 480 map of the report, on white.
QImage MapaRelatorio(const MapaSuperficie &mapa, const Exame &exame, PaginaSuperficie pagina);

// The browser's 640 x 480 thumbnail: the colour map re-centred on the
// picture, black, with angle labels, dotted circle and centre cross.
QImage Miniatura(const MapaSuperficie &mapa);

// The probe: the value under (x, y) of a page at scale `escala` centred at
// (cx, cy). Valido is false where the map has no value.
struct Leitura {
    bool Valido = false;
    int Classe = 0;
    std::string Angulo, Distancia, Valor;
};
Leitura Sonda(const MapaSuperficie &mapa, int x, int y, double escala, int cx, int cy);

}  // namespace vk::superficie
