// The ray tracer of the virtual instrument: camera ray, specular reflection
// on the cornea, Placido target. Produces the frontal and lateral pictures.
#pragma once

#include "Imagem.h"
#include "Superficie.h"

namespace vk::instrumento {

// Where the camera ray through image point (px, py) ends after reflecting
// on the cornea: `cornea` false when it misses the cornea; otherwise `banda`
// is the target's band coordinate (NaN when the reflected ray misses the
// target, e.g. through the camera opening).
struct Raio {
    bool cornea = false;
    double banda = 0;
};

Raio TracaRaio(const Superficie &s, double descX, double descY, double px, double py);

// Brightness of the target at band coordinate q (1 bright, 0 black).
inline bool BandaClara(double q)
{
    return q >= 0 && q < 36 && (static_cast<int>(q) % 2) == 0;
}

// The 640 x 480 frontal camera picture: iris, pupil, sclera and the
// reflected rings, anti-aliased, then defocus and noise.
Imagem RenderizaFrontal(const Cena &cena);

// The corneal profile seen from the side (vertical meridian), 640 x 480.
Imagem RenderizaLateral(const Cena &cena);

}  // namespace vk::instrumento
