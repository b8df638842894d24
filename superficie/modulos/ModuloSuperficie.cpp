// The exports of one surface map module; VK_TIPO_SUPERFICIE names which
// map this build shows.
#include "AcaoExame.h"
#include "EntradaSuperficie.h"
#include "vkmodulo.h"

namespace {
// Fixed at compile time: each build defines VK_TIPO_SUPERFICIE as the enumerator of its map.
constexpr vk::superficie::TipoSuperficie kTipo = vk::superficie::TipoSuperficie::VK_TIPO_SUPERFICIE;
}

extern "C" {

// The parameter order is the loader's. The braced list must follow ArgumentosProcessaMapa's field
// order, and since neighbouring fields share types, a mismatch still compiles.
VK_EXPORTA int32_t ProcessaMapa(VKHandle Handle, VKFluxo *ImagemFrontal, VKFluxo *ImagemLateral, double CentroX,
                                double CentroY, VKFluxo *DadosPac, const TMatrizAngAnel *MatAnel2,
                                const TMatrizAng *MatAng, const TMatrizAngAnel *MatAnel1, const TPupila *Pupila,
                                const TParamMapa *ParamMapa)
{
    return vk::superficie::ExecutaProcessaMapa(kTipo, {Handle, ImagemFrontal, ImagemLateral, CentroX, CentroY,
                                                       DadosPac, MatAnel2, MatAng, MatAnel1, Pupila, ParamMapa});
}

VK_EXPORTA int32_t InfoMapa(VKFluxo *Saida)
{
    return vk::superficie::ExecutaInfoMapa(kTipo, Saida);
}

// The handle is unnamed and unused; the thumbnail needs no window.
VK_EXPORTA int32_t Visualizar(VKHandle, VKFluxo *Saida, VKFluxo *ImagemFrontal, double CentroX, double CentroY,
                              const TMatrizAngAnel *MatAnel2, const TMatrizAng *MatAng,
                              const TMatrizAngAnel *MatAnel1, const TPupila *Pupila,
                              TResultadoVisualizar *Resultado, double FatorCorrecao)
{
    // Same rule: the braced list follows ArgumentosVisualizar's field order.
    return vk::superficie::ExecutaVisualizar(kTipo, {Saida, ImagemFrontal, CentroX, CentroY, MatAnel2, MatAng,
                                                     MatAnel1, Pupila, Resultado, FatorCorrecao});
}

VK_EXPORTA void DefineAcaoExame(TAcaoExame Acao, void *Contexto)
{
    // Stored in vk::mapa, where ProcessaMapa reads it back through AcaoExameAtual.
    vk::mapa::DefineAcaoExame(Acao, Contexto);
}

}  // extern "C"

// The signatures above must stay those the program's loader expects.
static_assert(sizeof(static_cast<TInfoMapa>(&InfoMapa)) > 0);
// Each cast compiles only if the export's signature matches the loader's pointer type.
static_assert(sizeof(static_cast<TProcessaMapa>(&ProcessaMapa)) > 0);
static_assert(sizeof(static_cast<TDefineAcaoExame>(&DefineAcaoExame)) > 0);
static_assert(sizeof(static_cast<TVisualizar>(&Visualizar)) > 0);
