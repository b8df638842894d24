// The threshold slider: statistics, range and texts.
#include "Limiar.h"

#include <gtest/gtest.h>

#include <memory>

namespace vk::mapa {
namespace {

TEST(Limiar, FaixaEPosicaoInicialDoSlider)
{
    const struct {
        double minimo, maximo;
        int min, max, posicao;
        const char *inicial, *maior, *menor;
    } casos[] = {
        {38.4, 47.6, 78, 98, 78, "39.0", "> 39.0", "< 39.0"},  // start clamped to Min
        {0, 47.6, 2, 98, 49, "24.5", "> 24.5", "< 24.5"},      // a ring value of 0
        {42.5, 43.5, 86, 90, 86, "43.0", "> 43.0", "< 43.0"},  // both rounded to even
    };
    for (const auto &c : casos) {
        SliderLimiar slider;
        slider.MinLimiar = c.minimo;
        slider.MaxLimiar = c.maximo;
        IniciaSliderLimiar(slider);
        EXPECT_EQ(slider.Min, c.min);
        EXPECT_EQ(slider.Max, c.max);
        EXPECT_EQ(slider.Position, c.posicao);
        EXPECT_EQ(lblLimiarInicial(slider), c.inicial);
        EXPECT_EQ(lblMaiorThre(slider), c.maior);
        EXPECT_EQ(lblMenorThre(slider), c.menor);
    }
}

TEST(Limiar, ValoresQueNaoCabemNaFaixaAtualSaoIgnorados)
{
    SliderLimiar slider;  // a fresh control: 0..10
    DefineMinLimiar(slider, 20);
    EXPECT_EQ(slider.Min, 0);
    DefineMaxLimiar(slider, 98);
    DefineMinLimiar(slider, 78);
    DefineMaxLimiar(slider, 50);  // below the minimum
    EXPECT_EQ(slider.Max, 98);
    DefinePosicaoLimiar(slider, 120);
    EXPECT_EQ(slider.Position, 98);
    EXPECT_EQ(lblLimiarMovido(slider), "49.0 D");

    // A second drawing of the pages starts from the range left by the first.
    slider.MinLimiar = 50;
    slider.MaxLimiar = 60;
    IniciaSliderLimiar(slider);  // Max 122, Min 102, Position 61 -> 102
    EXPECT_EQ(slider.Min, 102);
    EXPECT_EQ(slider.Max, 122);
    EXPECT_EQ(slider.Position, 102);
}

TEST(Limiar, EstatisticaIncluiOAnelZeroEValoresNaoPositivos)
{
    auto s = std::make_unique<Sessao>();
    for (int m = 0; m < kMeridianos; ++m) {
        s->MatAng[m] = 2;
        s->MatAnel1[m][0] = 44;
        s->MatAnel1[m][1] = 43;
        s->MatAnel1[m][2] = 45;
        s->MatAnel1[m][3] = 90;  // past the last index
    }
    s->MatAnel1[100][0] = -1;
    s->MatAng[200] = -1;
    s->MatAnel1[200][0] = 70;  // an empty row is not read
    CalculaEstatisticaLimiar(*s);
    EXPECT_EQ(s->Limiar.MinLimiar, -1);
    EXPECT_EQ(s->Limiar.MaxLimiar, 45);

    auto vazia = std::make_unique<Sessao>();
    for (auto &a : vazia->MatAng) a = -1;
    CalculaEstatisticaLimiar(*vazia);
    EXPECT_EQ(vazia->Limiar.MinLimiar, 1000);
    EXPECT_EQ(vazia->Limiar.MaxLimiar, 0);
    IniciaSliderLimiar(vazia->Limiar);  // Max 2; Min 2002 ignored; Position 1
    EXPECT_EQ(vazia->Limiar.Max, 2);
    EXPECT_EQ(vazia->Limiar.Min, 0);
    EXPECT_EQ(vazia->Limiar.Position, 1);
}

}  // namespace
}  // namespace vk::mapa
