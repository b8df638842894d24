/*
 * Builds the screen map pages. MapaNu draws one map type at screen scale into a black 493 x 370
 * picture. ComporPagina lays that bare map over the frontal photograph (or black) and adds the
 * overlays in the order opcoes.Ordem selects. Both place the centre through CentroTela.
 * OpcoesDaSessao and IniciaLimiar prepare the overlay settings and the threshold state that the
 * pages read.
 */
#include "Paginas.h"

#include "Limiar.h"
#include "Mapas.h"

#include <cmath>

namespace vk::mapa {

int CentroTela(int centro)
{
    // Example: a centre of 320 becomes 246.4 and is drawn at 246.
    return static_cast<int>(std::nearbyint(centro * kEscalaTela));
}

OpcoesPagina OpcoesDaSessao(const Sessao &sessao)
{
    OpcoesPagina opcoes;
    opcoes.Eixos.FatorCorrecao = sessao.FatorCorrecao;
    for (int z = 0; z < kZonas; ++z) {
        // The zone diameter is twice its radius from kRaiosZona.
        opcoes.Zonas[z].diametro = 2 * kRaiosZona[z];
        opcoes.Zonas[z].EixoCurvo = sessao.Ceratometria[z].EixoCurvo;
        opcoes.Zonas[z].EixoPlano = sessao.Ceratometria[z].EixoPlano;
        // The tangential module draws every zone: it has no insufficient-data test.
        opcoes.Zonas[z].insuficiente =
            sessao.ModuloMapa == Modulo::Axial && sessao.Rotulos[z].MaisPlano == kDadosInsuficientes;
    }
    return opcoes;
}

void IniciaLimiar(Sessao &sessao)
{
    CalculaEstatisticaLimiar(sessao);
    IniciaSliderLimiar(sessao.Limiar);
}

QImage MapaNu(const Sessao &sessao, TipoMapa tipo)
{
    // The black fill matters for the threshold map, which does no fill of its own. Unmeasured
    // positions stay black, and ComporMapa treats black as transparent.
    QImage nu = NovoMapa(kLarguraMapaTela, kAlturaMapaFundo);
    const int cx = CentroTela(sessao.CentroX), cy = CentroTela(sessao.CentroY);
    const int w = nu.width(), h = nu.height();
    switch (tipo) {
    case TipoMapa::Cor: DesenhaMapaCor(sessao, nu, w, h, kEscalaTela, cx, cy, 0xFF000000u); break;
    case TipoMapa::Limiar: DesenhaMapaLimiar(sessao, nu, w, h, kEscalaTela, cx, cy); break;
    case TipoMapa::Numerico: DesenhaMapaNumerico(sessao, nu, 7, kEscalaTela, cx, cy); break;
    case TipoMapa::Absoluto: DesenhaMapaAbsoluto(sessao, nu, w, h, kEscalaTela, cx, cy); break;
    }
    return nu;
}

QImage ComporPagina(const Sessao &sessao, TipoMapa tipo, const QImage &mapaNu, const QImage *fotoFrontal,
                    const OpcoesPagina &opcoes)
{
    QImage visivel = NovoMapa(kLarguraMapaTela, kAlturaMapaTela);
    // The bare map is 370 rows high and the visible one 369. ComporMapa copies only the rows they
    // share, so the last bare row is dropped.
    ComporMapa(mapaNu, visivel, fotoFrontal);
    const int cx = CentroTela(sessao.CentroX), cy = CentroTela(sessao.CentroY);
    RotulosAngulo(visivel, 170, cx, cy, 7, Qt::yellow);
    CirculoPontilhado(visivel, cx, cy, 160, Qt::yellow);
    // The numeric page gets only the angle labels and the dotted circle.
    if (tipo == TipoMapa::Numerico) return visivel;

    const auto pupila = [&] {
        if (opcoes.MostrarPupila) DesenhaPupila(visivel, sessao.Pupila, kEscalaTela);
    };
    const auto eixos = [&] {
        if (opcoes.Ceratometria)
            EixosCeratometria(visivel, cx, cy, opcoes.Zonas, kEscalaTela, opcoes.Eixos, sessao.Tabela);
    };
    const auto grade = [&] {
        if (opcoes.MostrarGrade) Grade(visivel, kEscalaTela, sessao.FatorCorrecao);
    };
    const bool tangencial = sessao.ModuloMapa == Modulo::Tangencial;
    const bool comMarcas = tipo == TipoMapa::Cor || tipo == TipoMapa::Absoluto;
    if (opcoes.Ordem == OrdemDesenho::Primeiro) {
        // The tangential module's first drawing gives the threshold and
        // absolute maps the small cross, and the threshold map no zones.
        const int braco = tangencial && tipo != TipoMapa::Cor ? 4 : opcoes.BracoCentro;
        pupila();
        // Later drawings land on top. On the colour page the grid covers the cross and the zones;
        // on the other pages the zones come last.
        if (tipo == TipoMapa::Cor) {
            eixos();
            CruzCentro(visivel, cx, cy, braco);
            grade();
        } else {
            CruzCentro(visivel, cx, cy, braco);
            grade();
            if (!(tangencial && tipo == TipoMapa::Limiar)) eixos();
        }
        if (comMarcas) DesenhaMarcas(visivel, opcoes.ListaMarcas);
        return visivel;
    }
    // Later refreshes: the tangential module uses the small cross everywhere.
    const int braco = tangencial ? 4 : opcoes.BracoCentro;
    pupila();
    CruzCentro(visivel, cx, cy, braco);
    // Redesenho draws grid, zones, then marks. The single-map redraw reverses this to marks,
    // zones, grid, so a different overlay ends up on top.
    if (opcoes.Ordem == OrdemDesenho::Redesenho) {
        grade();
        eixos();
        if (comMarcas) DesenhaMarcas(visivel, opcoes.ListaMarcas);
    } else {
        if (comMarcas) DesenhaMarcas(visivel, opcoes.ListaMarcas);
        eixos();
        grade();
    }
    // Drawn last, over every other overlay. The default (1000, 1000) falls outside the 493 x 369
    // picture.
    if (tangencial && tipo == TipoMapa::Cor) CruzCentro(visivel, opcoes.PontoCliqueX, opcoes.PontoCliqueY, 4);
    return visivel;
}

}  // namespace vk::mapa
