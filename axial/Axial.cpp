// The axial map module's exports.
#include "AcaoExame.h"
#include "EntradaMapa.h"
#include "Entradas.h"
#include "vkmodulo.h"

using vk::mapa::Modulo;

extern "C" {

// Each export passes its arguments on unchanged to a shared routine, bundled in parameter order,
// with Modulo::Axial selecting the map.
VK_EXPORTA int32_t ProcessaMapa(VKHandle Handle, VKFluxo *ImagemFrontal, VKFluxo *ImagemLateral, double CentroX,
                                double CentroY, VKFluxo *DadosPac, const TMatrizAngAnel *MatAnel2,
                                const TMatrizAng *MatAng, const TMatrizAngAnel *MatAnel1, const TPupila *Pupila,
                                const TParamMapa *ParamMapa)
{
    return vk::mapa::ExecutaProcessaMapa(Modulo::Axial, {Handle, ImagemFrontal, ImagemLateral, CentroX, CentroY, DadosPac,
                                                        MatAnel2, MatAng, MatAnel1, Pupila, ParamMapa});
}

VK_EXPORTA int32_t InfoMapa(VKFluxo *Saida)
{
    return vk::mapa::ExecutaInfoMapa(Modulo::Axial, Saida);
}

// Unlike ProcessaMapa, this export leaves the handle unnamed and does not forward it.
VK_EXPORTA int32_t Visualizar(VKHandle, VKFluxo *Saida, VKFluxo *ImagemFrontal, double CentroX, double CentroY,
                              const TMatrizAngAnel *MatAnel2, const TMatrizAng *MatAng,
                              const TMatrizAngAnel *MatAnel1, const TPupila *Pupila,
                              TResultadoVisualizar *Resultado, double FatorCorrecao)
{
    return vk::mapa::ExecutaVisualizar(Modulo::Axial, {Saida, ImagemFrontal, CentroX, CentroY, MatAnel2, MatAng,
                                                     MatAnel1, Pupila, Resultado, FatorCorrecao});
}

// The action and its context are stored through the shared code just as they arrive.
VK_EXPORTA void DefineAcaoExame(TAcaoExame Acao, void *Contexto)
{
    vk::mapa::DefineAcaoExame(Acao, Contexto);
}

}  // extern "C"

// The signatures above must stay those the program's loader expects.
static_assert(sizeof(static_cast<TInfoMapa>(&InfoMapa)) > 0);
// A static_cast between function pointer types of different signatures does not compile, so a
// changed parameter or return type stops the build.
static_assert(sizeof(static_cast<TProcessaMapa>(&ProcessaMapa)) > 0);
static_assert(sizeof(static_cast<TDefineAcaoExame>(&DefineAcaoExame)) > 0);
static_assert(sizeof(static_cast<TVisualizar>(&Visualizar)) > 0);
