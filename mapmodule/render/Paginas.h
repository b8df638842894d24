// The map pages as the window first draws them: each map's bare picture,
// composed over the photograph with its overlays. The window keeps the bare
// maps and redraws overlays from them; the tools call the same functions.
#pragma once

#include "Sessao.h"
#include "Sobreposicoes.h"

#include <QImage>

#include <array>
#include <string>
#include <vector>

namespace vk::mapa {

enum class TipoMapa { Cor, Limiar, Numerico, Absoluto };

// Which drawing of a page: the pages' first drawing, the redraw of every
// page after an option changed (zones after the grid), or the redraw of one
// map after a right click (marks before the zones, then the grid).
enum class OrdemDesenho { Primeiro, Redesenho, RedesenhoUnico };

// Menu states and settings the overlays read; the defaults are those of a
// freshly opened map window.
struct OpcoesPagina {
    bool MostrarGrade = true;
    bool MostrarPupila = true;
    bool Ceratometria = true;  // simulated or conventional keratometry checked
    OpcoesEixos Eixos;
    std::array<ZonaEixos, 3> Zonas{};
    std::vector<std::string> ListaMarcas;
    int BracoCentro = 8;
    OrdemDesenho Ordem = OrdemDesenho::Primeiro;
    // The tangential module marks the pinned click on every later refresh of
    // the colour map; (1000, 1000) is off the picture.
    int PontoCliqueX = 1000, PontoCliqueY = 1000;
};

// The screen centre of every map: the session's centre x 0.77, rounded.
int CentroTela(int centro);

// Zones and settings for the overlays from the session's keratometry; a
// zone whose flat label reads "Dados Insuficiente" is not drawn.
OpcoesPagina OpcoesDaSessao(const Sessao &sessao);

// Threshold statistics and slider start, as the pages' first drawing sets
// them (the colour map's statistics, then the slider).
void IniciaLimiar(Sessao &sessao);

// The 493 x 370 bare map at screen scale.
QImage MapaNu(const Sessao &sessao, TipoMapa tipo);

// The 493 x 369 visible map: the bare map over the photograph (or black)
// with the overlays of that page in the order opcoes.Ordem names (with the
// tangential module's differences when the session is tangential).
QImage ComporPagina(const Sessao &sessao, TipoMapa tipo, const QImage &mapaNu, const QImage *fotoFrontal,
                    const OpcoesPagina &opcoes);

}  // namespace vk::mapa
