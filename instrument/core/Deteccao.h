// Ring detection on the frontal picture: ring-pattern centre, up to 17
// ring points on each of 360 meridians, pupil box.
#pragma once

#include "Geometria.h"
#include "Imagem.h"

#include <algorithm>
#include <array>
#include <numbers>
#include <optional>
#include <string>

namespace vk::instrumento {

inline constexpr int kMeridianos = 360;

// The angle (rad) of meridian row m: data meridian m + 1 degrees.
inline double AnguloMeridiano(int linha) { return (linha + 1) * std::numbers::pi / 180.0; }

struct Deteccao {
    double centroX = 0;
    double centroY = 0;
    // Distance of ring point j of meridian row m from the centre (px); row
    // m is data meridian m + 1 degrees, clockwise on screen from +x.
    std::array<std::array<double, kPontosAnel>, kMeridianos> distancia{};
    std::array<int, kMeridianos> ultimo{};  // last valid ring point; -1 none
    std::array<int, 4> pupila{};            // left, top, right, bottom; zeros: none
    // The blur (px) each ring's edges were read with; their curvature
    // about the centre is already taken out of them.
    std::array<double, kPontosAnel> desfoque{};
    // The third ring's scatter about its neighbouring meridians (px): the
    // camera noise the ring points carry.
    double dispersaoRuido = 0;
    // The camera's noise on single pixels (grey levels), read off the
    // picture.
    double ruidoCamera = 0;
    // The grey levels the innermost ring adds to its background (median of
    // free fits); 0 when it could not be read.
    double contrasteAneis = 0;

    // The camera's noise as it reaches the rings: their edges move with the
    // noise over the contrast, and every bound on the noise was measured on
    // rings of kContrasteReferencia grey levels. Fainter rings count their
    // noise up in proportion (rings of 80 grey levels under the camera's own
    // 2 read a steep cone's flank 0.27 D off, as 4 grey levels do at 150);
    // brighter ones count it as it is (the pointed innermost ring of a
    // narrow cone reads brighter than it is).
    static constexpr double kContrasteReferencia = 150;  // grey levels
    double ruidoEfetivo() const
    {
        return contrasteAneis > 0 ? ruidoCamera * std::max(1.0, kContrasteReferencia / contrasteAneis) : ruidoCamera;
    }

    // No sharp picture's innermost ring reads more blurred than this: the
    // camera's own blur is about 1.33 px, the thin innermost rings of a
    // steep narrow cone 1.61 px at most fitted alone (1.44 px fitted
    // together, as a sharp picture's blur is). Beyond it the picture itself
    // is out of focus, and focusing again is what helps.
    static constexpr double kDesfoqueNitidaMaximo = 1.65;  // px
    bool desfocada() const { return desfoque[0] > kDesfoqueNitidaMaximo; }
};

// Only a 640 x 480 picture with a clear concentric ring pattern yields a
// result; anything else gives no result and a reason.
std::optional<Deteccao> DetectaAneis(const Imagem &imagem, std::string *motivo = nullptr);

}  // namespace vk::instrumento
