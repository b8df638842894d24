// The tangential module's one extra step: rewriting the session's ring
// powers after the curvature table was built from them.
#pragma once

#include "Sessao.h"

namespace vk::mapa {

inline constexpr double kIndiceCeratometrico = 1.3375;  // 337.5 = (n - 1) x 1000

// Replaces sessao.MatAnel1 by the converted powers, A x (1 - F) for every
// valid point (points past a row's last index become 0; point 0 of every
// row is converted). Where the original formula would divide by a zero
// distance the same limit A x (1 - F) is used, so every power stays finite.
void ConverteTangencial(Sessao &sessao);

}  // namespace vk::mapa
