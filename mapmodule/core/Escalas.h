// Colour scales: the standard 15-class scale built from the exam, the fixed
// 25-class absolute scale, and the value-to-class rules.
#pragma once

#include "Sessao.h"

namespace vk::mapa {

// Builds NiveisPadrao (and RaiosPadrao unless semRaios) and the automatic
// statistics from the session's MatAnel1 and MatAng.
void MontaEscalaPadrao(Sessao &sessao, bool semRaios = false);

}  // namespace vk::mapa
