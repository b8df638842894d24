// Starting a session from what ProcessaMapa or Visualizar received.
#pragma once

#include "Sessao.h"

#include <string_view>

namespace vk::mapa {

// The arguments of one module call. Absent matrices or pupil box (null)
// are taken as zeros; DadosPac is the header text, CR LF separated.
struct ArgumentosSessao {
    const TMatrizAngAnel *MatAnel2 = nullptr;
    const TMatrizAng *MatAng = nullptr;
    const TMatrizAngAnel *MatAnel1 = nullptr;
    const TPupila *Pupila = nullptr;
    double CentroX = 0, CentroY = 0;
    double Tipo = 0;
    double FatorCorrecao = 0;
    std::string_view DadosPac;
    Modulo ModuloMapa = Modulo::Axial;
};

// Returns the session to the state of a fresh one: every table, result and
// text back to its initial value.
void ZeraSessao(Sessao &sessao);

// ZeraSessao, then copies the call's data in: centre rounded (ties to
// even), pupil box only when left + top > 0, model code truncated.
void PreparaSessao(Sessao &sessao, const ArgumentosSessao &argumentos);

}  // namespace vk::mapa
