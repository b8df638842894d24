// Which ring powers and centres are measurements: part of the contract, so
// that the program's exam reader refuses the very exams a map module refuses
// to compute. Header-only and plain C++.
#pragma once

#include "vkmodulo.h"

#include <algorithm>
#include <optional>

namespace vk {

// Ring powers lie strictly between -kPotenciaAnelMaxima and
// +kPotenciaAnelMaxima dioptres. Human corneas measure about 10 to 100 D
// (radii 34 to 3.4 mm); 1000 D is a radius of 0.34 mm, ten times steeper
// than any cornea or calibration sphere. It is also the "no value yet" that
// the scale's, the threshold's and the surface grid's minimum searches start
// from, so every power must lie below it. Values of 0 or below stay
// acceptable: they mark missing readings and only weigh in the scale's mean,
// which the bound keeps from being dragged off by more than a few dioptres.
inline constexpr double kPotenciaAnelMaxima = 1000.0;

// False for NaN, the infinities and every magnitude of kPotenciaAnelMaxima
// or more.
constexpr bool PotenciaAnelPlausivel(double potencia)
{
    return potencia > -kPotenciaAnelMaxima && potencia < kPotenciaAnelMaxima;
}

// The rings' centre is a pixel of the frontal image (640 by 480). A centre
// is plausible strictly between -kCentroMaximo and +kCentroMaximo pixels on
// each axis: far outside any image, yet small enough that every coordinate
// the maps and reports compute from it stays far from the limits of an int.
inline constexpr double kCentroMaximo = 10000.0;

// False for NaN, the infinities and every magnitude of kCentroMaximo or more.
constexpr bool CentroPlausivel(double coordenada)
{
    return coordenada > -kCentroMaximo && coordenada < kCentroMaximo;
}

struct PontoAnel {
    int linha, ponto;
};

// The first valid point (ring 0 to MatAng of its row, kept inside the row)
// whose power is not plausible, or nothing when every valid power is.
inline std::optional<PontoAnel> PrimeiraPotenciaImplausivel(const TMatrizAngAnel &matAnel1,
                                                             const TMatrizAng &matAng)
{
    for (int m = 0; m < VK_MERIDIANOS; ++m) {
        const int ultimo = std::min<int>(matAng[m], VK_PONTOS_ANEL - 1);
        for (int j = 0; j <= ultimo; ++j)
            if (!PotenciaAnelPlausivel(matAnel1[m][j])) return PontoAnel{m, j};
    }
    return std::nullopt;
}

}  // namespace vk
