// ProcessaMapa's body, shared by both map modules.
#pragma once

#include "Sessao.h"
#include "vkmodulo.h"

#include <cstdint>

namespace vk::mapa {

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

// Copies the arguments into a fresh session, shows the map window modally
// to the caller's window (Handle carries its QWidget*) and returns 2 when
// the operator closes it. 0 when the call could not be made: an image
// stream that holds no bitmap, no Qt Widgets application in the host, an
// internal failure. Nothing of the session outlives the call.
std::int32_t ExecutaProcessaMapa(Modulo modulo, const ArgumentosProcessaMapa &argumentos);

}  // namespace vk::mapa
