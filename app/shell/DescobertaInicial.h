// The module discovery of the first activation, step by step, and what the
// progress box shows meanwhile.
#pragma once

#include "ModulosMapa.h"

#include <chrono>

namespace vk {

inline constexpr std::chrono::milliseconds kEsperaIniciando{400};

class PassosIniciando {
public:
    virtual ~PassosIniciando() = default;
    virtual void mostra() = 0;
    virtual void marcaPasso(int passo) = 0;  // 1: locating, 2: starting
    virtual void progresso(int valor) = 0;   // 0..100, repainted at once
    virtual void espera(std::chrono::milliseconds tempo) = 0;
    virtual void fecha() = 0;
};

// Clean-up, scan, progress and wait, in the order the operator sees them.
BarraMapas DescobertaInicial(const std::filesystem::path &pastaModulos, PassosIniciando &passos,
                             const LeitorInfo &leitor, std::chrono::milliseconds espera = kEsperaIniciando);

}  // namespace vk
