// From ring points measured meridian by meridian to the delivered ones:
// smoothing across meridians, and the checks that decide whether the
// result is a measurement at all.
#pragma once

#include "Deteccao.h"

#include <string>

namespace vk::instrumento {

// Smooths every ring across the meridians (least-squares harmonics for the
// inner rings where they fit, a short average over the arc otherwise) and
// checks the result: every ring agreeing with its neighbouring meridians
// within a fraction of a pixel, the innermost ring centred near the
// detected centre, the spacing of the rings along every meridian free of
// jumps. A meridian whose spacing jumps ends before the jump; a picture
// that fails a check broadly is refused (false, with the reason).
// Distances beyond `ultimo` are cleared.
bool ConsolidaAneis(Deteccao &d, std::string *motivo = nullptr);

}  // namespace vk::instrumento
