// Synthetic exams: rings at increasing pixel distances on every meridian,
// with a power that is constant (a sphere) or varies as cos(2(a - eixo))
// with the ophthalmic angle a (a toric surface steepest along `eixo`).
#pragma once

#include "vkmodulo.h"

#include <cmath>

namespace vk::teste {

struct ArraysExame {
    TMatrizAngAnel &MatAnel1;
    TMatrizAngAnel &MatAnel2;
    TMatrizAng &MatAng;
};

inline constexpr double kPrimeiroAnel = 8;   // px
inline constexpr double kEntreAneis = 14;    // px: ring 16 at 232 px

// Data meridian d (row d - 1) lies at the ophthalmic angle 360 - d.
inline double AnguloOftalmico(int linha)
{
    return 360.0 - (linha + 1);
}

inline void PreencheExame(ArraysExame e, double base, double amplitude, double eixo)
{
    constexpr double pi = 3.14159265358979323846;
    for (int m = 0; m < VK_MERIDIANOS; ++m) {
        const double a = AnguloOftalmico(m) * pi / 180.0;
        const double p = base + amplitude * std::cos(2 * (a - eixo * pi / 180.0));
        for (int j = 0; j < VK_PONTOS_ANEL; ++j) {
            e.MatAnel1[m][j] = p;
            e.MatAnel2[m][j] = kPrimeiroAnel + kEntreAneis * j;
        }
        e.MatAng[m] = VK_PONTOS_ANEL - 1;
    }
}

inline void Esfera(ArraysExame e, double potencia = 43.0)
{
    PreencheExame(e, potencia, 0, 0);
}

inline void Torico(ArraysExame e, double eixo, double base = 43.0, double amplitude = 1.5)
{
    PreencheExame(e, base, amplitude, eixo);
}

}  // namespace vk::teste
