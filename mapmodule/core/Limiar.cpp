/*
 * Runs the threshold slider. CalculaEstatisticaLimiar takes the range of MatAnel1, and
 * IniciaSliderLimiar turns that range into slider limits in half-dioptre units. The setters then
 * keep Position inside Min..Max. Every label shows Position / 2 with one decimal, so the
 * statistics must exist before the slider is set up.
 */
#include "Limiar.h"

#include "FormatoNumero.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vk::mapa {

namespace {

// round() of the statistics into the slider's integer range; the values come
// from the exam unchecked, so a huge or NaN power must not overflow.
int ArredondaInteiro(double v)
{
    if (std::isnan(v)) return 0;
    const double r = std::nearbyint(v);
    // A quarter of INT_MAX leaves room for the +1 and the doubling in IniciaSliderLimiar.
    const double limite = INT_MAX / 4;
    return static_cast<int>(std::clamp(r, -limite, limite));
}

}  // namespace

void CalculaEstatisticaLimiar(Sessao &sessao)
{
    double minimo = 1000, maximo = 0;
    for (int m = 0; m < kMeridianos; ++m) {
        // A count of 0 still reads ring 0, a negative count reads nothing, and counts above 16
        // stop at the row's end.
        const int ultimo = std::min(sessao.MatAng[m], VK_PONTOS_ANEL - 1);
        for (int j = 0; j <= ultimo; ++j) {
            const double v = sessao.MatAnel1[m][j];
            if (v < minimo) minimo = v;
            if (v > maximo) maximo = v;
        }
    }
    sessao.Limiar.MinLimiar = minimo;
    sessao.Limiar.MaxLimiar = maximo;
}

void DefineMaxLimiar(SliderLimiar &slider, int valor)
{
    if (valor < slider.Min) return;
    slider.Max = valor;
    slider.Position = std::clamp(slider.Position, slider.Min, slider.Max);
}

void DefineMinLimiar(SliderLimiar &slider, int valor)
{
    if (valor > slider.Max) return;
    slider.Min = valor;
    slider.Position = std::clamp(slider.Position, slider.Min, slider.Max);
}

void DefinePosicaoLimiar(SliderLimiar &slider, int valor)
{
    slider.Position = std::clamp(valor, slider.Min, slider.Max);
}

void IniciaSliderLimiar(SliderLimiar &slider)
{
    // Example: MaxLimiar 45.6 and MinLimiar 38.2 give Max 94 and Min 78, and Position 47 is then
    // clamped up to 78 (39.0 D). The maximum is set first, so the minimum is checked against the
    // new maximum.
    const int maximo = ArredondaInteiro(slider.MaxLimiar) + 1;
    const int minimo = ArredondaInteiro(slider.MinLimiar) + 1;
    DefineMaxLimiar(slider, maximo * 2);
    DefineMinLimiar(slider, minimo * 2);
    DefinePosicaoLimiar(slider, maximo);
}

double ValorLimiar(const SliderLimiar &slider)
{
    return slider.Position / 2.0;
}

std::string lblLimiarInicial(const SliderLimiar &slider)
{
    return FormataFixo(ValorLimiar(slider), 1);
}

std::string lblLimiarMovido(const SliderLimiar &slider)
{
    return FormataFixo(ValorLimiar(slider), 1) + " D";
}

std::string lblMaiorThre(const SliderLimiar &slider)
{
    return "> " + FormataFixo(ValorLimiar(slider), 1);
}

std::string lblMenorThre(const SliderLimiar &slider)
{
    return "< " + FormataFixo(ValorLimiar(slider), 1);
}

}  // namespace vk::mapa
