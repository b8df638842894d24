#include "Preparacao.h"

#include "Arredondamento.h"

#include "vkfluxo.hpp"

#include <cstring>
#include <memory>

namespace vk::mapa {

void ZeraSessao(Sessao &sessao)
{
    // The session is far too large for a temporary: rebuild it in place.
    std::destroy_at(&sessao);
    std::construct_at(&sessao);
}

void PreparaSessao(Sessao &sessao, const ArgumentosSessao &argumentos)
{
    ZeraSessao(sessao);
    sessao.ModuloMapa = argumentos.ModuloMapa;
    if (argumentos.MatAnel2) std::memcpy(sessao.MatAnel2, *argumentos.MatAnel2, sizeof(TMatrizAngAnel));
    if (argumentos.MatAng) std::memcpy(sessao.MatAng, *argumentos.MatAng, sizeof(TMatrizAng));
    if (argumentos.MatAnel1) std::memcpy(sessao.MatAnel1, *argumentos.MatAnel1, sizeof(TMatrizAngAnel));
    sessao.CentroX = ArredondaInt(argumentos.CentroX);
    sessao.CentroY = ArredondaInt(argumentos.CentroY);
    if (argumentos.Pupila) {
        const TPupila &p = *argumentos.Pupila;
        // Summed in 64 bits: two large coordinates must not overflow into a
        // "pupil found".
        if (static_cast<long long>(p.Esquerda) + p.Topo > 0) sessao.Pupila = p;
    }
    sessao.Tipo = TruncaInt(argumentos.Tipo);
    sessao.FatorCorrecao = argumentos.FatorCorrecao;
    sessao.Cabecalho = vk::divideLinhas(argumentos.DadosPac);
}

}  // namespace vk::mapa
