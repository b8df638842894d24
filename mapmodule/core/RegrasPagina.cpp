/*
 * Decides the controls' state and the report labels for each page, and applies the custom-scale
 * panel. RegrasDaPagina starts from everything off, enables controls per page, and then removes
 * indices for the tangential module on any page. AplicaEscalaPersonalizada rebuilds the scale only
 * when the edits differ from the automatic statistics.
 */
#include "RegrasPagina.h"

namespace vk::mapa {

EstadoBotoes RegrasDaPagina(Pagina pagina, Modulo modulo, bool temPupila)
{
    EstadoBotoes e;
    e.MostrarPupila = temPupila;
    switch (pagina) {
    case Pagina::Cor:
        e.Opcoes = e.Escala = e.MostrarIndices = e.CeratometriaPontual = true;
        e.RedesenhaSobreposicoes = true;
        break;
    case Pagina::Mapa3D: e.Escala = true; break;
    case Pagina::Limiar: e.Opcoes = true; break;
    case Pagina::Tabular:
    case Pagina::Numerico: break;
    case Pagina::Absoluto: e.Opcoes = e.CeratometriaPontual = true; break;
    }
    // Applied after the switch so that it overrides the colour page's setting.
    if (modulo == Modulo::Tangencial) e.MostrarIndices = false;
    return e;
}

std::string NomeRelatorio(int tipo)
{
    static const char *const nomes[] = {"Color", "3D", "Threshold", "Tabular", "Numérico", "Absoluto"};
    // Kinds outside 1..6 give an empty name.
    return tipo >= 1 && tipo <= 6 ? nomes[tipo - 1] : "";
}

const char *RotuloTipoVK(int tipo)
{
    switch (tipo) {
    case 0: return "VK3105 ";
    case 1: return "VK5210 ";
    case 2: return "Virtual VK ";
    case 3: return "VK7315 ";
    // An unknown type gives null, not an empty string.
    default: return nullptr;
    }
}

}  // namespace vk::mapa

#include "Escalas.h"
#include "FormatoNumero.h"

namespace vk::mapa {

bool AplicaEscalaPersonalizada(Sessao &sessao, const std::string (&edits)[4], bool personalizada)
{
    EscalaPadrao &e = sessao.Escala;
    const double lidos[4] = {LeNumeroInicial(edits[0]), LeNumeroInicial(edits[1]), LeNumeroInicial(edits[2]),
                             LeNumeroInicial(edits[3])};
    // The comparison is numeric and against the automatic statistics, not the last custom values.
    // Retyping the automatic numbers, even as "45,0", counts as no change and leaves the flag as
    // it was.
    if (lidos[0] == e.EscMaximo && lidos[1] == e.EscMinimo && lidos[2] == e.EscCentral &&
        lidos[3] == e.EscIncremento)
        return false;
    // The edits must be stored before MontaEscalaPadrao, which reads them when the flag is set and
    // then rewrites them to two decimals.
    e.EscPersonalizada = personalizada;
    e.edtEscAxialMax = edits[0];
    e.edtEscAxialMin = edits[1];
    e.edtEscAxialCen = edits[2];
    e.edtEscAxialInc = edits[3];
    MontaEscalaPadrao(sessao);
    return true;
}

}  // namespace vk::mapa
