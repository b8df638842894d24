// What the surface map modules' exported entries do, shared by the four
// builds. Each returns a defined result for any input: nothing escapes as
// an exception and nothing of the call outlives it.
#pragma once

#include "MapasSuperficie.h"
#include "vkmodulo.h"

#include <cstdint>

namespace vk::superficie {

// InfoMapa: description, "1" (single-exam map module), number of pages,
// version, each ended by CR LF. 1, or 0 when Saida is null or refuses.
std::int32_t ExecutaInfoMapa(TipoSuperficie tipo, VKFluxo *Saida);

struct ArgumentosProcessaMapa {
    VKHandle Handle = nullptr;
    VKFluxo *ImagemFrontal = nullptr, *ImagemLateral = nullptr;
    double CentroX = 0, CentroY = 0;
    VKFluxo *DadosPac = nullptr;
    const TMatrizAngAnel *MatAnel2 = nullptr;
    const TMatrizAng *MatAng = nullptr;
    const TMatrizAngAnel *MatAnel1 = nullptr;
    const TPupila *Pupila = nullptr;
    const TParamMapa *ParamMapa = nullptr;
};

// Computes the map, shows its window modally to the caller's window and
// returns 2 when the operator closes it. An exam that gives no map still
// opens the window, which says why. 0 when the call could not be made (an
// image stream that holds no bitmap, missing matrices, no Qt Widgets
// application, an internal failure).
std::int32_t ExecutaProcessaMapa(TipoSuperficie tipo, const ArgumentosProcessaMapa &argumentos);

struct ArgumentosVisualizar {
    VKFluxo *Saida = nullptr;
    VKFluxo *ImagemFrontal = nullptr;
    double CentroX = 0, CentroY = 0;
    const TMatrizAngAnel *MatAnel2 = nullptr;
    const TMatrizAng *MatAng = nullptr;
    const TMatrizAngAnel *MatAnel1 = nullptr;
    const TPupila *Pupila = nullptr;
    TResultadoVisualizar *Resultado = nullptr;
    double FatorCorrecao = 0;
};

// The 640 x 480 thumbnail as a 32-bit bitmap at Saida's position (Saida
// rewound). Resultado holds the largest ring power only. 1 when the exam
// gave a map, 0 otherwise (the thumbnail then shows only its marks) or when
// nothing could be written.
std::int32_t ExecutaVisualizar(TipoSuperficie tipo, const ArgumentosVisualizar &argumentos);

}  // namespace vk::superficie
