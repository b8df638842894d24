/*
 * Tests the keratometry built from the polar power table. The simulated reading takes the steepest
 * and flattest diameter at a zone radius. The conventional reading writes axes and radii into an
 * existing result. The tests also cover the label text built from a result and the central values.
 * Sessions come from the synthetic exam helpers: spheres and toric surfaces need
 * InterpolaMeridianos before their table is read, while tables filled per data meridian are used
 * as they are. The zone radius divided by the mm-per-pixel factor picks the radial step, and a
 * step past the table or a non-positive factor yields an invalid result.
 */
#include "Ceratometria.h"
#include "Curvatura.h"
#include "ExameSintetico.h"

#include <gtest/gtest.h>

#include <set>

using namespace vk::mapa;
using namespace vk::mapa::teste;

namespace {

// A table of 44 D with `alto` on the given data meridians.
std::unique_ptr<Sessao> TabelaCom(std::set<int> meridianos, double alto = 45)
{
    // The set is captured by copy, so the lambda stays valid after TabelaCom returns. Each data
    // meridian in the set reads `alto` at every step and every other meridian reads 44.
    return SessaoComTabela([=](int d) { return meridianos.count(d) ? alto : 44.0; });
}

}  // namespace

// A 7.5 mm sphere has 337.5 / 7.5 = 45 D on every meridian, so every zone must read equal steep
// and flat K with zero difference.
TEST(CeratometriaSimulada, EsferaTemKCurvoIgualAKPlanoEmTodasAsZonas)
{
    auto s = SessaoEsfera(7.5);
    InterpolaMeridianos(*s, 1.0);
    for (double z : kRaiosZona) {
        const auto r = CeratometriaSimulada(s->Tabela, z, kFator);
        ASSERT_TRUE(r.Valido) << z;
        EXPECT_DOUBLE_EQ(r.KCurvo, 45);
        EXPECT_DOUBLE_EQ(r.KPlano, 45);
        EXPECT_DOUBLE_EQ(r.RaioCurvo, 7.5);
        EXPECT_DOUBLE_EQ(r.DeltaDioptria, 0);
        // All diameters tie: the last one (j = 180) wins.
        EXPECT_EQ(r.EixoCurvo, 0);
        // The flat axis is the steep axis turned by 90 degrees.
        EXPECT_EQ(r.EixoPlano, 90);
    }
}

// Near the steep axis the two-decimal powers of neighbouring diameters
// tie, and a tie goes to the later diameter: a realistic astigmatism reads
// its axis up to 2 degrees low; a strong one reads it exactly.
TEST(CeratometriaSimulada, ToricaDaOEixoMaisCurvo)
{
    // Each case gives the toric axis, the amplitude and how many degrees below that axis the
    // reading may fall.
    const struct {
        int eixo;
        double amplitude;
        int tolerancia;
    } casos[] = {{10, 1.5, 2}, {30, 1.5, 2}, {90, 1.5, 2}, {135, 1.5, 2}, {170, 1.5, 2},
                 {30, 20, 0},  {90, 20, 0},  {135, 20, 0}, {1, 20, 0}};
    for (const auto &c : casos) {
        // The toric session peaks at 44 + amplitude on the axis and dips to 44 - amplitude 90
        // degrees away, which is what K steep and K flat must match.
        auto s = SessaoTorica(44, c.amplitude, c.eixo);
        InterpolaMeridianos(*s, 1.0);
        const auto r = CeratometriaSimulada(s->Tabela, 1.5, kFator);
        ASSERT_TRUE(r.Valido);
        // The read axis may only come out low, never high: eixo - EixoCurvo must lie between 0 and
        // the tolerance.
        EXPECT_LE(c.eixo - r.EixoCurvo, c.tolerancia) << c.eixo;
        EXPECT_GE(c.eixo - r.EixoCurvo, 0) << c.eixo;
        // The perpendicular stays within 1..180: a steep axis of 135 gives 45, and a steep axis of
        // 0 or 90 gives 90 or 180.
        EXPECT_EQ(r.EixoPlano, r.EixoCurvo > 90 ? r.EixoCurvo - 90 : r.EixoCurvo + 90);
        EXPECT_NEAR(r.KCurvo, 44 + c.amplitude, 0.01);
        EXPECT_NEAR(r.KPlano, 44 - c.amplitude, 0.02);
        // Both radii come from 337.5 / K, so DeltaRaio must equal their difference, steep minus
        // flat.
        EXPECT_NEAR(r.DeltaRaio, 337.5 / r.KCurvo - 337.5 / r.KPlano, 1e-12);
    }
}

// Diameter j maps to axis 180 - j: j = 1 gives 179, j = 180 gives 0, and j = 100 gives 80. In the
// first case the two steep diameters are perpendicular, so the flat K is also 45.
TEST(CeratometriaSimulada, EixosDosDiametrosMaisCurvos)
{
    const struct {
        std::set<int> meridianos;
        int eixoCurvo, eixoPlano;
        double kPlano;
    } casos[] = {
        {{10, 190, 100, 280}, 80, 170, 45},  // tie between j = 10 and j = 100: the later wins
        {{180, 360}, 0, 90, 44},
        {{90, 270}, 90, 180, 44},
        {{1, 181}, 179, 89, 44},
    };
    for (const auto &c : casos) {
        auto s = TabelaCom(c.meridianos);
        const auto r = CeratometriaSimulada(s->Tabela, 1.5, kFator);
        ASSERT_TRUE(r.Valido);
        EXPECT_EQ(r.EixoCurvo, c.eixoCurvo) << *c.meridianos.begin();
        EXPECT_EQ(r.EixoPlano, c.eixoPlano) << *c.meridianos.begin();
        EXPECT_EQ(r.KCurvo, 45);
        EXPECT_EQ(r.KPlano, c.kPlano);
    }
}

// At 0.02 mm per pixel a 0.005 mm zone is 0.25 steps, which rounds to step 0. Only the centre
// column is read, so the 44 placed there must win over the 50 everywhere else.
TEST(CeratometriaSimulada, ZonaDePassoZeroUsaSoOCentro)
{
    auto s = SessaoComTabela([](int) { return 50.0; });
    for (auto &linha : s->Tabela.Dioptria) linha[0] = 44;
    const auto r = CeratometriaSimulada(s->Tabela, 0.005, kFator);  // 0.25 steps: 0
    ASSERT_TRUE(r.Valido);
    EXPECT_EQ(r.KCurvo, 44);
}

// The cases are a zero factor, a negative factor, a factor so small that the step is enormous, and
// 3.5 / 0.01 = 350 steps, which lies past the table.
TEST(CeratometriaSimulada, PassoForaDaTabelaOuFatorZeroDaoDadosInsuficientes)
{
    auto s = SessaoEsfera(7.5);
    InterpolaMeridianos(*s, 1.0);
    const struct {
        double raio, fator;
    } casos[] = {{1.5, 0}, {3.5, 0.01}, {1.5, -0.02}, {1.5, 1e-300}};
    for (const auto &c : casos) {
        const auto r = CeratometriaSimulada(s->Tabela, c.raio, c.fator);
        EXPECT_FALSE(r.Valido) << c.fator;
        // An invalid result gives "Dados Insuficiente" in every label, whatever the zone name.
        const auto rotulos = RotulosCeratometria("7", r);
        EXPECT_EQ(rotulos.MaisCurvo, "Dados Insuficiente");
        EXPECT_EQ(rotulos.MaisPlano, "Dados Insuficiente");
        EXPECT_EQ(rotulos.Dif, "Dados Insuficiente");
    }
    // 3.5 / (3.5 / 300.4) = 300.4 rounds to step 300, which is still inside the table.
    EXPECT_TRUE(CeratometriaSimulada(s->Tabela, 3.5, 3.5 / 300.4).Valido);  // step 300 still fits
}

TEST(CeratometriaSimulada, LinhaSemValorNaZonaNaoEntraNaBusca)
{
    // Diameter 50 would be the steepest, but its meridian 230 has no value.
    auto s = TabelaCom({50, 230, 60, 240}, 46);
    // Data meridian d lives in row d - 1. Raising row 50 to 47 would make diameter 50 the steepest
    // if it counted.
    for (double &v : s->Tabela.Dioptria[50 - 1]) v = 47;
    // A zero is read as no value, so the whole diameter drops out of the search, not just this
    // half.
    for (double &v : s->Tabela.Dioptria[230 - 1]) v = 0;
    auto r = CeratometriaSimulada(s->Tabela, 1.5, kFator);
    ASSERT_TRUE(r.Valido);
    // The next steepest diameter is 60, and its axis is 180 - 60 = 120.
    EXPECT_EQ(r.EixoCurvo, 120);  // j = 60
    EXPECT_EQ(r.KCurvo, 46);

    // Without the perpendicular diameter (meridians 150 / 330) no K reads.
    for (double &v : s->Tabela.Dioptria[150 - 1]) v = 0;
    r = CeratometriaSimulada(s->Tabela, 1.5, kFator);
    EXPECT_FALSE(r.Valido);

    // A default Sessao has no values in its table, so no diameter can qualify.
    auto vazia = std::make_unique<Sessao>();
    EXPECT_FALSE(CeratometriaSimulada(vazia->Tabela, 1.5, kFator).Valido);
}

// The labels read "K (radius) @ axisº (zone mm)" and "ΔK (ΔR)". For example, 337.5 / 44.12 =
// 7.6495 prints 7.65, 337.5 / 43.07 = 7.836 prints 7.84, and their difference of -0.1865 prints
// -0.19.
TEST(RotulosCeratometria, TextosDaZona)
{
    ResultadoCeratometria r;
    r.KCurvo = 44.12;
    r.KPlano = 43.07;
    r.RaioCurvo = 337.5 / 44.12;
    r.RaioPlano = 337.5 / 43.07;
    r.DeltaDioptria = r.KCurvo - r.KPlano;
    r.DeltaRaio = r.RaioCurvo - r.RaioPlano;
    r.EixoCurvo = 96;
    r.EixoPlano = 6;
    r.Valido = true;
    const auto rotulos = RotulosCeratometria("3", r);
    EXPECT_EQ(rotulos.MaisCurvo, "44.12 (7.65) @ 96º (3mm)");
    EXPECT_EQ(rotulos.MaisPlano, "43.07 (7.84) @ 6º (3mm)");
    EXPECT_EQ(rotulos.Dif, "1.05 (-0.19)");
}

// A single data meridian at 46 D sets the steep axis: 180 and 360 both give 180 (not 0 as in the
// simulated reading), 10 gives 170, and 90 gives 90. The radii are 337.5 / 46 = 7.34 and 337.5 /
// 44 = 7.67, with a difference of -0.33.
TEST(CeratometriaConvencional, EixosEPerpendicular)
{
    const struct {
        int meridiano, eixo, perpendicular;
        const char *maisCurvo, *maisPlano, *dif;
    } casos[] = {
        {180, 180, 90, "46.00 (7.34) @ 180º (3mm)", "44.00 (7.67) @ 90º (3mm)", "2.00 (-0.33)"},
        {360, 180, 90, "46.00 (7.34) @ 180º (3mm)", "44.00 (7.67) @ 90º (3mm)", "2.00 (-0.33)"},
        {10, 170, 80, "46.00 (7.34) @ 170º (3mm)", "44.00 (7.67) @ 80º (3mm)", "2.00 (-0.33)"},
        {90, 90, 180, "46.00 (7.34) @ 90º (3mm)", "44.00 (7.67) @ 180º (3mm)", "2.00 (-0.33)"},
    };
    for (const auto &c : casos) {
        auto s = TabelaCom({c.meridiano}, 46);
        ResultadoCeratometria zona;
        zona.KCurvo = 12;  // conventional keratometry leaves the K values alone
        const auto rotulos = CeratometriaConvencional(s->Tabela, 1.5, kFator, zona);
        EXPECT_EQ(rotulos.MaisCurvo, c.maisCurvo) << c.meridiano;
        EXPECT_EQ(rotulos.MaisPlano, c.maisPlano);
        EXPECT_EQ(rotulos.Dif, c.dif);
        EXPECT_EQ(zona.EixoCurvo, c.eixo);
        EXPECT_EQ(zona.EixoPlano, c.perpendicular);
        EXPECT_DOUBLE_EQ(zona.RaioCurvo, 337.5 / 46);
        EXPECT_DOUBLE_EQ(zona.DeltaRaio, 337.5 / 46 - 337.5 / 44);
        EXPECT_EQ(zona.KCurvo, 12);
    }
}

// Data meridians 20 and 200 tie. The first one wins, giving an axis of 180 - 20 = 160.
TEST(CeratometriaConvencional, EmpateFicaComOPrimeiroMeridiano)
{
    auto s = TabelaCom({20, 200}, 46);
    ResultadoCeratometria zona;
    CeratometriaConvencional(s->Tabela, 2.5, kFator, zona);
    EXPECT_EQ(zona.EixoCurvo, 160);
}

// Each failure must leave the preset axis of 33 and radius of 7.1 in the zone untouched. The last
// case needs 1.5 / 0.001 = 1500 steps, which is past step 300.
TEST(CeratometriaConvencional, FaltaDeDadosNaoMudaAZona)
{
    auto soUm = SessaoComTabela([](int d) { return d == 33 ? 44.0 : 0.0; });
    auto vazia = std::make_unique<Sessao>();
    auto esfera = SessaoComTabela([](int) { return 44.0; });
    const struct {
        const char *nome;
        // The reference member binds to sessions held by the unique_ptrs above, which live until
        // the end of the test.
        const Sessao &sessao;
        double fator;
    } casos[] = {
        {"so um meridiano", *soUm, kFator},
        {"tabela vazia", *vazia, kFator},
        {"fator zero", *esfera, 0},
        {"passo alem de 300", *esfera, 0.001},
    };
    for (const auto &c : casos) {
        ResultadoCeratometria zona;
        zona.EixoCurvo = 33;
        zona.RaioCurvo = 7.1;
        const auto rotulos = CeratometriaConvencional(c.sessao.Tabela, 1.5, c.fator, zona);
        EXPECT_EQ(rotulos.MaisCurvo, "Dados Insuficiente") << c.nome;
        EXPECT_EQ(rotulos.MaisPlano, "Dados Insuficiente") << c.nome;
        EXPECT_EQ(rotulos.Dif, "Dados Insuficiente") << c.nome;
        EXPECT_EQ(zona.EixoCurvo, 33);
        EXPECT_EQ(zona.RaioCurvo, 7.1);
    }
}

// The central power and radius come from step 0 of row 0. The second argument is printed as the
// highest power, rounded to two decimals (45.126 gives 45.13).
TEST(ValoresCentrais, TextosComUnidades)
{
    auto s = std::make_unique<Sessao>();
    auto t = ValoresCentrais(s->Tabela, 0);
    EXPECT_EQ(t.DiopCentral, "0.00 D");
    EXPECT_EQ(t.RaioCentral, "0.00 mm");
    EXPECT_EQ(t.MaiorDioptria, "0.00 D");
    s->Tabela.Dioptria[0][0] = 44.5;
    // 337.5 / 44.5 = 7.584, which prints 7.58 mm.
    s->Tabela.Raio[0][0] = 337.5 / 44.5;
    t = ValoresCentrais(s->Tabela, 45.126);
    EXPECT_EQ(t.DiopCentral, "44.50 D");
    EXPECT_EQ(t.RaioCentral, "7.58 mm");
    EXPECT_EQ(t.MaiorDioptria, "45.13 D");
}
