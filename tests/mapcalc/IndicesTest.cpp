/*
 * Tests the keratoconus indices built from the polar table. MeridianosMaisCurvos returns one
 * steepest data meridian per half-plane and skips meridians near the horizontal.
 * TBIndexes::Calcula takes those two meridians, a zone radius and K, and produces SRAX, I-S with
 * its confidence CONF, and KISA. ClassificaIS and ClassificaKISA map values to classes at fixed
 * thresholds.
 */
#include "ExameSintetico.h"
#include "FormatoNumero.h"
#include "Indices.h"

#include <gtest/gtest.h>

using namespace vk::mapa;
using namespace vk::mapa::teste;

namespace {

// Lower half-plane meridians (30..150) at `inferior`, upper ones at
// `superior`, at every step.
std::unique_ptr<Sessao> TabelaAssimetrica(double inferior, double superior)
{
    // Data meridians below 180 read `inferior` and those from 180 to 360 read `superior`.
    return SessaoComTabela([=](int d) { return d < 180 ? inferior : superior; });
}

}  // namespace

TEST(MeridianosMaisCurvos, UmPorSemiplanoForaDasFaixasHorizontais)
{
    auto s = SessaoComTabela([](int d) {
        switch (d) {
        case 45: return 46.0;
        case 300: return 47.0;
        case 5: case 175: case 185: case 355: return 60.0;  // outside both groups
        default: return 44.0;
        }
    });
    auto [primeiro, segundo] = MeridianosMaisCurvos(s->Tabela);
    EXPECT_EQ(primeiro, 45);
    EXPECT_EQ(segundo, 300);

    auto empate = SessaoComTabela([](int) { return 44.0; });
    std::tie(primeiro, segundo) = MeridianosMaisCurvos(empate->Tabela);
    // On a tie the first meridian of each group wins, which is 11 and 191.
    EXPECT_EQ(primeiro, 11);
    EXPECT_EQ(segundo, 191);

    auto vazia = std::make_unique<Sessao>();
    std::tie(primeiro, segundo) = MeridianosMaisCurvos(vazia->Tabela);
    // An empty table yields 0 for both meridians.
    EXPECT_EQ(primeiro, 0);
    EXPECT_EQ(segundo, 0);
}

// SRAX is | |primeiro - segundo| - 180 |. For 170 and 191 the gap of 21 gives 159, for 20 and 230
// the gap of 210 gives 30, and identical meridians give 180.
TEST(TBIndexes, SRAXEntreOsMeridianos)
{
    const struct {
        std::int16_t primeiro, segundo;
        int srax;
    } casos[] = {{20, 200, 0}, {20, 230, 30}, {170, 191, 159}, {0, 200, 20}, {0, 0, 180}, {11, 350, 159}};
    auto s = TabelaAssimetrica(44, 44);
    for (const auto &c : casos) {
        TBIndexes indices;
        indices.Calcula(s->Tabela, c.primeiro, 1.5, 44, c.segundo);
        EXPECT_EQ(indices.SRAX(), c.srax) << c.primeiro << " " << c.segundo;
    }
}

// KISA is the K factor times I-S times SRAX times 100 / 300. The K factor is K - 47.2 from 47.2 up
// and 1 below it, and I-S below 1 counts as 1. Here 245 - 20 gives an SRAX of 45.
TEST(TBIndexes, ISConfEKISA)
{
    const struct {
        double inferior, superior, K;
        std::int16_t primeiro, segundo;
        double is, kisa;
    } casos[] = {
        {44, 45.6, 48.2, 20, 245, 1.6, 24.0},  // 1.0 x 1.6 x 45 x 100 / 300
        {44, 45.6, 47.2, 20, 245, 1.6, 0.0},   // K factor 47.2 - 47.2
        {44, 45.6, 47.19, 20, 245, 1.6, 24.0}, // below 47.2 the factor is 1
        {44, 44.3, 40, 20, 245, 0.3, 15.0},    // I-S below 1 counts as 1
        {45, 44, 40, 20, 200, 1.0, 0.0},       // SRAX 0
    };
    for (const auto &c : casos) {
        auto s = TabelaAssimetrica(c.inferior, c.superior);
        TBIndexes indices;
        indices.Calcula(s->Tabela, c.primeiro, 1.5, c.K, c.segundo);
        EXPECT_NEAR(indices.LeIS().IS, c.is, 1e-9) << c.K;
        EXPECT_EQ(indices.LeIS().CONF, 100);
        EXPECT_NEAR(indices.LeKISA(), c.kisa, 1e-9) << c.K;
        EXPECT_EQ(indices.K(), c.K);
    }
}

TEST(TBIndexes, ParesSemValorNoPasso62)
{
    // Step 62 (1.5 / 0.024 = 62.5, rounded to even); step 63 does not count.
    auto s = TabelaAssimetrica(44, 46);
    // There are five diameter pairs at 30-degree spacing, and each pair with values at the step
    // adds 20 to CONF. Zeroing 30, 60 and 270 removes three pairs, leaving CONF at 40 and I-S at
    // 46 - 44 = 2.
    for (int d : {30, 60, 270}) s->Tabela.Dioptria[d - 1][62] = 0;
    TBIndexes indices;
    indices.Calcula(s->Tabela, 20, 1.5, 44, 200);
    EXPECT_EQ(indices.LeIS().CONF, 40);  // pairs (120, 300) and (150, 330)
    EXPECT_NEAR(indices.LeIS().IS, 2, 1e-12);

    auto vazia = std::make_unique<Sessao>();
    TBIndexes semPares;
    // With no valued pair the count is raised to 1, so I-S stays 0 instead of dividing by zero.
    semPares.Calcula(vazia->Tabela, 0, 1.5, 0, 0);
    EXPECT_EQ(semPares.LeIS().IS, 0);
    EXPECT_EQ(semPares.LeIS().CONF, 20);  // n is raised to 1
    EXPECT_EQ(FormataFixo(semPares.LeIS().IS, 2), "0.00");
}

// I-S is Alterado from 2 up, Suspeito from 0.5 up and Normal below 0.5. KISA is Alterado from 100
// up, Suspeito above 59 and Normal at 59 or below.
TEST(Classificacao, LimitesDeISEKISA)
{
    const struct {
        double valor;
        ClasseIndice esperada;
    } is[] = {{2.0, ClasseIndice::Alterado}, {1.99, ClasseIndice::Suspeito}, {0.5, ClasseIndice::Suspeito},
              {0.49, ClasseIndice::Normal},  {0.3, ClasseIndice::Normal}},
      kisa[] = {{100, ClasseIndice::Alterado}, {99.99, ClasseIndice::Suspeito}, {59.01, ClasseIndice::Suspeito},
                {59, ClasseIndice::Normal},    {0, ClasseIndice::Normal}};
    for (const auto &c : is) EXPECT_EQ(ClassificaIS(c.valor), c.esperada) << c.valor;
    for (const auto &c : kisa) EXPECT_EQ(ClassificaKISA(c.valor), c.esperada) << c.valor;
}
