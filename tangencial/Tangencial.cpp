// The tangential map module's exports. Its preview takes no correction
// factor (the session's factor stays 0).
#include "AcaoExame.h"
#include "EntradaMapa.h"
#include "Entradas.h"
#include "vkmodulo.h"

using vk::mapa::Modulo;

extern "C" {

// Passes every argument on unchanged, tagged Modulo::Tangencial. The braced list builds the shared
// routine's argument bundle, so its order must follow that bundle's fields.
VK_EXPORTA int32_t ProcessaMapa(VKHandle Handle, VKFluxo *ImagemFrontal, VKFluxo *ImagemLateral, double CentroX,
                                double CentroY, VKFluxo *DadosPac, const TMatrizAngAnel *MatAnel2,
                                const TMatrizAng *MatAng, const TMatrizAngAnel *MatAnel1, const TPupila *Pupila,
                                const TParamMapa *ParamMapa)
{
    return vk::mapa::ExecutaProcessaMapa(Modulo::Tangencial, {Handle, ImagemFrontal, ImagemLateral, CentroX, CentroY, DadosPac,
                                                        MatAnel2, MatAng, MatAnel1, Pupila, ParamMapa});
}

// Fills Saida with this module's information through the shared routine, selected by the same
// module tag.
VK_EXPORTA int32_t InfoMapa(VKFluxo *Saida)
{
    return vk::mapa::ExecutaInfoMapa(Modulo::Tangencial, Saida);
}

// The unnamed handle is not passed on. The bundle carries the output stream, the geometry and the
// Resultado pointer the preview fills.
VK_EXPORTA int32_t Visualizar(VKHandle, VKFluxo *Saida, VKFluxo *ImagemFrontal, double CentroX, double CentroY,
                              const TMatrizAngAnel *MatAnel2, const TMatrizAng *MatAng,
                              const TMatrizAngAnel *MatAnel1, const TPupila *Pupila,
                              TResultadoVisualizar *Resultado)
{
    return vk::mapa::ExecutaVisualizar(Modulo::Tangencial, {Saida, ImagemFrontal, CentroX, CentroY, MatAnel2, MatAng,
                                                     MatAnel1, Pupila, Resultado});
}

VK_EXPORTA void DefineAcaoExame(TAcaoExame Acao, void *Contexto)
{
    // Stores the callback and its context through vk::mapa::DefineAcaoExame, with no module tag.
    vk::mapa::DefineAcaoExame(Acao, Contexto);
}

}  // extern "C"

// The signatures above must stay those the program's loader expects.
static_assert(sizeof(static_cast<TDefineAcaoExame>(&DefineAcaoExame)) > 0);
// Each assertion compiles only if the function converts to the loader's pointer type. A signature
// that drifts from those typedefs therefore fails the build.
static_assert(sizeof(static_cast<TInfoMapa>(&InfoMapa)) > 0);
static_assert(sizeof(static_cast<TProcessaMapa>(&ProcessaMapa)) > 0);
static_assert(sizeof(static_cast<TVisualizarTangencial>(&Visualizar)) > 0);
