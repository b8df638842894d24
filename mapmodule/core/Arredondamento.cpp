#include "Arredondamento.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vk::mapa {

namespace {

// Exact product a * b = produto + erro (Dekker), without relying on a
// hardware fused multiply-add.
void ProdutoExato(double a, double b, double &produto, double &erro)
{
    constexpr double kDivisor = 134217729.0;  // 2^27 + 1
    produto = a * b;
    const double ca = kDivisor * a, cb = kDivisor * b;
    const double aAlto = ca - (ca - a), aBaixo = a - aAlto;
    const double bAlto = cb - (cb - b), bBaixo = b - bAlto;
    erro = ((aAlto * bAlto - produto) + aAlto * bBaixo + aBaixo * bAlto) + aBaixo * bBaixo;
}

}  // namespace

double detalhe::ArredondaCasasExato(double valor, int casas)
{
    if (!std::isfinite(valor)) return valor;
    if (casas <= 0) return ArredondaPar(valor) + 0.0;
    double escala = 1;
    for (int i = 0; i < casas && i < 22; ++i) escala *= 10;  // exact up to 10^22

    // Rounding half to even is symmetric: work on the magnitude, so that
    // every difference below stays exact.
    const bool negativo = valor < 0;
    double escalado, erro;
    ProdutoExato(std::fabs(valor), escala, escalado, erro);
    if (!(escalado < 0x1p52) || !std::isfinite(erro)) {
        // Too large for the exact path (or tiny enough to underflow the
        // error term): let the C library round the text and read it back.
        char texto[400];
        std::snprintf(texto, sizeof texto, "%.*f", casas, valor);
        return std::strtod(texto, nullptr) + 0.0;
    }
    // escalado + erro is the exact decimal-scaled value; decide on which
    // side of the half its fraction lies. Both differences below are exact.
    const double inteiro = std::floor(escalado);
    const double meio = (escalado - inteiro) - 0.5;
    bool sobe;
    if (meio != 0) sobe = meio > 0;
    else if (erro != 0) sobe = erro > 0;
    else sobe = std::fmod(inteiro, 2.0) != 0;  // a true tie: to even
    const double n = sobe ? inteiro + 1 : inteiro;
    if (n == 0) return 0.0;  // the text has no minus sign
    return negativo ? -(n / escala) : n / escala;
}

}  // namespace vk::mapa
