// What the two map modules' exported entries do, shared by both builds.
// Each returns a defined result for any input: nothing escapes as an
// exception and nothing of the session outlives the call.
#pragma once

#include "Sessao.h"
#include "vkmodulo.h"

class QImage;

namespace vk::mapa {

// InfoMapa: the four lines of the module (description, kind, number of map
// views, version), each ended by CR LF. Returns 1, or 0 when Saida is null
// or refuses the bytes.
std::int32_t ExecutaInfoMapa(Modulo modulo, VKFluxo *Saida);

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

// Visualizar: computes the session, fills Resultado and writes the 640 x 480
// thumbnail as a 32-bit bitmap at Saida's position, then rewinds Saida.
// Returns 1 when the exam gave a map; 0 when it had no ring value or a
// ring power outside the plausible range (the thumbnail then shows only its
// marks and Resultado is all 0) or when the
// call could not be completed (a frontal image that is not a bitmap, no
// output stream, an internal failure), in which case nothing is written.
//
// Pictures with text need a QGuiApplication. A host without any Qt
// application (a command-line tool, another program) gets a temporary one
// on the offscreen platform for the length of the call; a host with a bare
// QCoreApplication gets the pictures without their labels.
std::int32_t ExecutaVisualizar(Modulo modulo, const ArgumentosVisualizar &argumentos);

// A photograph handed to a map window: a stream of 0 or 1 bytes (or none)
// counts as absent and leaves `imagem` as it was; anything longer must be a
// bitmap. False when it is not.
bool LeFotoDaChamada(VKFluxo *fluxo, QImage &imagem);

}  // namespace vk::mapa
