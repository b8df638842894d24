// The exam the map benchmarks measure: a toric cornea with 17 rings per
// meridian, as the virtual instrument gives them (rings at growing
// distances, powers around 43.5 D, steep axis at 80 degrees).
#pragma once

#include "vkmodulo.h"

#include <cmath>

struct ExameTorico {
    TMatrizAngAnel MatAnel1{}, MatAnel2{};
    TMatrizAng MatAng{};
    ExameTorico()
    {
        for (int m = 0; m < VK_MERIDIANOS; ++m) {
            MatAng[m] = VK_PONTOS_ANEL - 1;
            for (int j = 0; j < VK_PONTOS_ANEL; ++j) {
                MatAnel2[m][j] = 12.0 + 14.5 * j + 0.3 * std::sin(m * 0.05);
                MatAnel1[m][j] = 43.5 + 1.2 * std::cos(2 * (360 - (m + 1) - 80) * 3.14159265358979 / 180) - 0.02 * j;
            }
        }
    }
};
