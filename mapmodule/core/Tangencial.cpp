#include "Tangencial.h"

#include "Curvatura.h"

#include <cmath>
#include <cstring>

namespace vk::mapa {

namespace {

// A + (1 - n) x H / B with H = B x F x A / (n - 1): algebraically A x (1 - F).
// The formula is kept where it is defined so that the values match the
// original's rounding; a zero or unusable distance takes the limit.
double Converte(double potencia, double distancia, double fator)
{
    constexpr double n = kIndiceCeratometrico;
    double convertido;
    if (distancia != 0 && std::isfinite(distancia)) {
        const double h = distancia * fator * potencia / (n - 1);
        convertido = potencia + (1 - n) * h / distancia;
    } else {
        convertido = potencia * (1 - fator);
    }
    return std::isfinite(convertido) ? convertido : 0;
}

}  // namespace

void ConverteTangencial(Sessao &sessao)
{
    const double fator = sessao.FatorCorrecao;
    TMatrizAngAnel convertida{};
    double soma = 0;
    for (int m = 0; m < kMeridianos; ++m) {
        const int a = UltimoIndice(sessao.MatAng, m);
        for (int j = 0; j <= a; ++j) {
            if (j == 0) soma += sessao.MatAnel2[m][1];
            else convertida[m][j] = Converte(sessao.MatAnel1[m][j], sessao.MatAnel2[m][j], fator);
        }
    }
    // Always divided by 360, however many rows contributed.
    const double distanciaMedia = soma / kMeridianos;
    for (int m = 0; m < kMeridianos; ++m)
        convertida[m][0] = Converte(sessao.MatAnel1[m][0], distanciaMedia, fator);
    std::memcpy(sessao.MatAnel1, convertida, sizeof(TMatrizAngAnel));
}

}  // namespace vk::mapa
