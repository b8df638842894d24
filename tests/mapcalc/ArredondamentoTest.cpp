/*
 * Checks the rounding helpers. Ties go to the even neighbour in ArredondaInt, ArredondaPar and
 * ArredondaCasas. NaN and out-of-range values map to zero or to the int limits. Rounding to
 * decimal places must give the same value as printing with printf "%.*f" and reading the text back
 * with strtod, which the last test checks over 200000 seeded random values, also through
 * FormataFixo.
 */
#include "Arredondamento.h"
#include "FormatoNumero.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>

using namespace vk::mapa;

TEST(Arredondamento, InteirosComEmpateParaPar)
{
    const struct {
        double valor;
        int esperado;
    } casos[] = {{43.5, 44}, {42.5, 42}, {320.5, 320}, {321.5, 322}, {-0.5, 0}, {-1.5, -2}, {62.5, 62}, {2.4999, 2}};
    for (const auto &c : casos) EXPECT_EQ(ArredondaInt(c.valor), c.esperado) << c.valor;

    // Up to 2^52 a double can still hold a half: the result must be whole.
    const struct {
        double valor, esperado;
    } grandes[] = {{0x1p51 + 0.5, 0x1p51},           {0x1p51 + 1.5, 0x1p51 + 2},
                   {-(0x1p51 + 0.5), -0x1p51},       {0x1p52 - 0.5, 0x1p52},
                   {0x1p52 - 1.5, 0x1p52 - 2},       {0x1p52 + 2, 0x1p52 + 2},
                   {-0.4, 0.0},                      {1e300, 1e300}};
    for (const auto &c : grandes) {
        EXPECT_EQ(ArredondaPar(c.valor), c.esperado) << std::fixed << c.valor;
        EXPECT_EQ(ArredondaCasas(c.valor, 0), c.esperado) << std::fixed << c.valor;
    }
    // -0.4 must round to +0, not -0; EXPECT_EQ alone cannot tell them apart because -0.0 == 0.0.
    EXPECT_FALSE(std::signbit(ArredondaPar(-0.4)));
}

TEST(Arredondamento, ValoresForaDoIntervaloSaturamSemComportamentoIndefinido)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // NaN gives 0; infinity and -1e300 clamp to the int limits; TruncaInt drops the fraction
    // towards zero and clamps 1e20 too.
    EXPECT_EQ(ArredondaInt(nan), 0);
    EXPECT_EQ(ArredondaInt(inf), std::numeric_limits<int>::max());
    EXPECT_EQ(ArredondaInt(-1e300), std::numeric_limits<int>::min());
    EXPECT_EQ(TruncaInt(2.9), 2);
    EXPECT_EQ(TruncaInt(-2.9), -2);
    EXPECT_EQ(TruncaInt(1e20), std::numeric_limits<int>::max());
}

TEST(Arredondamento, DuasCasasComoOTextoLidoDeVolta)
{
    const struct {
        double valor, esperado;
    } casos[] = {{43.256, 43.26}, {43.254, 43.25}, {0.125, 0.12}, {0.375, 0.38}, {-0.004, 0.0}, {-43.256, -43.26}};
    for (const auto &c : casos) EXPECT_EQ(ArredondaCasas(c.valor, 2), c.esperado) << c.valor;
    EXPECT_FALSE(std::signbit(ArredondaCasas(-0.004, 2)));
}

// The fast path must agree with writing the text and reading it back,
// also near ties and for small and large magnitudes.
TEST(Arredondamento, CaminhoRapidoIgualAoTextoDaBibliotecaC)
{
    std::mt19937_64 gerador(7315);
    std::uniform_real_distribution<double> potencias(-80, 80);
    std::uniform_int_distribution<int> centesimos(-100000, 100000);
    for (int i = 0; i < 200000; ++i) {
        double valor;
        switch (i % 4) {
        case 0: valor = potencias(gerador); break;
        // A hundredth plus 0.005 lies next to a tie at two places, but it is not exact in binary;
        // the side it falls on depends on the stored bits.
        case 1: valor = centesimos(gerador) / 100.0 + 0.005; break;  // near a tie
        case 2: valor = centesimos(gerador) / 8.0; break;            // exact binary ties
        default: valor = std::ldexp(potencias(gerador), -(i % 40)); break;
        }
        for (int casas : {0, 1, 2}) {
            char texto[64];
            std::snprintf(texto, sizeof texto, "%.*f", casas, valor);
            // Adding 0.0 turns the -0.0 that strtod reads from "-0.00" into +0.0, matching the
            // sign rule checked above.
            const double esperado = std::strtod(texto, nullptr) + 0.0;
            ASSERT_EQ(ArredondaCasas(valor, casas), esperado) << texto << " " << valor;
            ASSERT_EQ(std::strtod(FormataFixo(valor, casas).c_str(), nullptr), esperado);
        }
    }
}
