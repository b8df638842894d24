// The threshold slider of the threshold map: its statistics, its range in
// half dioptres and the texts beside it.
#pragma once

#include "Sessao.h"

#include <string>

namespace vk::mapa {

// Smallest and largest MatAnel1 value over every valid ring point, ring 0
// and values of 0 or below included (minimum from 1000, maximum from 0).
void CalculaEstatisticaLimiar(Sessao &sessao);

// Slider setters with the control's rules: a maximum below the minimum, or
// a minimum above the maximum, is ignored; the position is kept in range.
void DefineMaxLimiar(SliderLimiar &slider, int valor);
void DefineMinLimiar(SliderLimiar &slider, int valor);
void DefinePosicaoLimiar(SliderLimiar &slider, int valor);

// Sets the slider from MinLimiar and MaxLimiar when the pages are drawn:
// Max = (round(MaxLimiar) + 1) x 2, Min = (round(MinLimiar) + 1) x 2, then
// Position = round(MaxLimiar) + 1 (not doubled, so it usually lands on Min).
void IniciaSliderLimiar(SliderLimiar &slider);

// The threshold in dioptres: half the slider position.
double ValorLimiar(const SliderLimiar &slider);

// lblLimiar when the pages are drawn ("39.0"), lblLimiar after the slider
// moved ("39.5 D"), and the legend texts "> 39.0" and "< 39.0".
std::string lblLimiarInicial(const SliderLimiar &slider);
std::string lblLimiarMovido(const SliderLimiar &slider);
std::string lblMaiorThre(const SliderLimiar &slider);
std::string lblMenorThre(const SliderLimiar &slider);

}  // namespace vk::mapa
