// The vertex reflex as the origin of the ring distances. The detection
// centres the pattern on its innermost rings; on a cornea whose curvature
// changes across the centre (a cone) or that sits off the camera axis,
// those rings are not centred on the reflex, and every distance, the
// innermost ring's most of all, would read from the wrong point.
#pragma once

#include "Deteccao.h"

namespace vk::instrumento {

// Moves the centre of `d` to the vertex reflex and measures every ring
// point from there, along the same meridian directions. `escala` rescales
// picture distances to the instrument's own (see ModeloFisico).
//
// The rings' first harmonics about the detected centre are the reflex's
// offset, plus the eccentricity a sphere off the camera axis gives (from
// the table), plus the cornea's own, which grows from nothing at the
// vertex like r^2 (the axial power has no first harmonic at the apex):
// fitted over the innermost rings, the constant is the reflex.
// `desajuste`, when given, receives how far (px) the rings' centres stray
// from that growth: a steep, narrow cone near the centre bends them
// otherwise, and the reflex found is then uncertain by pixels.
void CentraNoReflexo(Deteccao &d, double escala, double *desajuste = nullptr);

}  // namespace vk::instrumento
