// Synthetic exams for the computation tests: rings at growing pixel
// distances with powers chosen per meridian, so that the physics of a
// sphere or a toric surface is known in advance.
#pragma once

#include "Sessao.h"

#include <cmath>
#include <functional>
#include <memory>

namespace vk::mapa::teste {

inline constexpr double kFator = 0.02;  // mm per pixel

// Ring j of every meridian lies at 10 + 15 j pixels (250 px for ring 16).
inline double DistanciaAnel(int j)
{
    return 10.0 + 15.0 * j;
}

// Every meridian with 17 rings; the power of data meridian d (1..360) at
// ring j comes from `potencia`.
inline std::unique_ptr<Sessao> SessaoSintetica(const std::function<double(int d, int j)> &potencia,
                                               double fator = kFator)
{
    auto sessao = std::make_unique<Sessao>();
    sessao->FatorCorrecao = fator;
    for (int m = 0; m < kMeridianos; ++m) {
        sessao->MatAng[m] = VK_PONTOS_ANEL - 1;
        for (int j = 0; j < VK_PONTOS_ANEL; ++j) {
            sessao->MatAnel2[m][j] = DistanciaAnel(j);
            sessao->MatAnel1[m][j] = potencia(m + 1, j);
        }
    }
    return sessao;
}

// A sphere of radius `raioMm`: 337.5 / R everywhere.
inline std::unique_ptr<Sessao> SessaoEsfera(double raioMm, double fator = kFator)
{
    return SessaoSintetica([raioMm](int, int) { return kConstanteCeratometrica / raioMm; }, fator);
}

// A toric surface: mean power plus `amplitude` cos 2(angle - eixo), where
// the ophthalmic angle of data meridian d is 360 - d (counter-clockwise).
inline std::unique_ptr<Sessao> SessaoTorica(double media, double amplitude, int eixo, double fator = kFator)
{
    return SessaoSintetica(
        [=](int d, int) {
            const double angulo = (360.0 - d - eixo) * 3.14159265358979323846 / 180.0;
            return media + amplitude * std::cos(2 * angulo);
        },
        fator);
}

// A table whose data meridian d (1..360) holds `valor(d)` at every step.
inline std::unique_ptr<Sessao> SessaoComTabela(const std::function<double(int d)> &valor)
{
    auto sessao = std::make_unique<Sessao>();
    for (int m = 0; m < kMeridianos; ++m)
        for (int k = 0; k < kPassosRadiais; ++k) sessao->Tabela.Dioptria[m][k] = valor(m + 1);
    return sessao;
}

}  // namespace vk::mapa::teste
