/*
 * Drives the map session from start to end. PreparaSessao copies an exam's arrays and arguments
 * into a Sessao. CalculaSessao either refuses the exam with a message or builds the tables, grid,
 * keratometry, labels and indices. The keratometry menu then switches the labels between kinds.
 * Exams come from SessaoEsfera and SessaoTorica; a 7.5 mm sphere reads 45 D everywhere (337.5 /
 * 7.5).
 */
#include "Calculo.h"
#include "Ceratometria.h"
#include "Curvatura.h"
#include "Escalas.h"
#include "ExameSintetico.h"
#include "vkplausibilidade.hpp"
#include "Preparacao.h"
#include "Tangencial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

using namespace vk::mapa;
using namespace vk::mapa::teste;

TEST(PreparaSessao, CopiasCentroPupilaETipo)
{
    auto exame = SessaoEsfera(7.5);
    const struct {
        TPupila pupila;
        bool aceita;
    } pupilas[] = {{{0, 5, 40, 50}, true}, {{0, 0, 40, 50}, false}, {{-3, 2, 40, 50}, false},
                   {{10, 20, 40, 50}, true}, {{2147483647, 2147483647, 0, 0}, true},
                   {{-2147483647 - 1, -1, 3, 3}, false}};
    const struct {
        double x, y, tipo;
        int cx, cy, tipoInt;
    } chamadas[] = {{320.5, 321.5, 2.9, 320, 322, 2}, {0.4, -0.5, 7, 0, 0, 7}, {NAN, 1e300, -1.5, 0, 2147483647, -1}};
    // One session is reused for all 18 calls, so every expectation also checks that nothing from
    // the previous call survives.
    auto s = std::make_unique<Sessao>();
    for (const auto &p : pupilas) {
        for (const auto &c : chamadas) {
            ArgumentosSessao a;
            a.MatAnel1 = &exame->MatAnel1;
            a.MatAnel2 = &exame->MatAnel2;
            a.MatAng = &exame->MatAng;
            a.Pupila = &p.pupila;
            a.CentroX = c.x;
            a.CentroY = c.y;
            a.Tipo = c.tipo;
            a.FatorCorrecao = 0.02;
            // Seven CRLF-separated lines, the second one empty: the header must keep the empty
            // line and must not add an eighth for the trailing CRLF.
            a.DadosPac = "Fulano\r\n\r\n123\r\nOlho Direito\r\n01/02/2026\r\n10:00\r\nDr. X\r\n";
            PreparaSessao(*s, a);
            EXPECT_EQ(s->CentroX, c.cx);
            EXPECT_EQ(s->CentroY, c.cy);
            EXPECT_EQ(s->Tipo, c.tipoInt);
            EXPECT_EQ(s->Pupila.Esquerda, p.aceita ? p.pupila.Esquerda : 0);
            EXPECT_EQ(s->Pupila.Base, p.aceita ? p.pupila.Base : 0);
        }
    }
    ASSERT_EQ(s->Cabecalho.size(), 7u);
    EXPECT_EQ(s->Cabecalho[3], "Olho Direito");
    EXPECT_EQ(std::memcmp(s->MatAnel1, exame->MatAnel1, sizeof(TMatrizAngAnel)), 0);
}

TEST(PreparaSessao, NovaChamadaNaoHerdaNadaDaAnterior)
{
    // A fully computed session is prepared again with default arguments; every derived field, down
    // to the labels and indices, must be reset.
    auto s = SessaoTorica(44, 2, 30);
    ASSERT_FALSE(CalculaSessao(*s));
    s->MeridianosInvalidos = 9;
    ArgumentosSessao vazia;
    PreparaSessao(*s, vazia);
    EXPECT_EQ(s->MeridianosInvalidos, 0);
    EXPECT_EQ(s->Tabela.Dioptria[100][100], 0);
    EXPECT_EQ(s->GradeSuperficie[20][20], 0);
    EXPECT_EQ(s->Rotulos[0].MaisCurvo, "");
    EXPECT_FALSE(s->Ceratometria[0].Valido);
    EXPECT_FALSE(s->Indices.Calculado);
    EXPECT_TRUE(s->Cabecalho.empty());
}

TEST(CalculaSessao, ExameSemValorDeAnelERecusado)
{
    for (int ultimo : {0, -1}) {
        auto s = SessaoEsfera(7.5);
        // Zero or -1 as the last index on every meridian means no ring value at all; the exam is
        // refused and the table stays zero.
        for (int &a : s->MatAng) a = ultimo;
        const auto erro = CalculaSessao(*s);
        ASSERT_TRUE(erro);
        EXPECT_NE(erro->find("nenhum valor de anel"), std::string::npos);
        EXPECT_EQ(s->Tabela.Dioptria[0][50], 0);
    }
}

// A sphere of radius R has the power 337.5 / R everywhere.
// A ring power no cornea can have (an unreadable reading passed on as a
// number) would drag the scale's mean off every real value: the exam is
// refused before any table is built. Points past a row's last index are
// never read and do not count.
// A centre far outside the frontal image (2147483644 in a real exam file
// once overflowed the report's coordinates) is no measurement either.
TEST(CalculaSessao, CentroImplausivelRecusaOExame)
{
    const struct {
        double x, y;
        bool recusa;
    } casos[] = {
        {2147483644, 240, true}, {1e308, 240, true}, {320, -1e308, true}, {320, 10000, true},
        {-10000, 240, true},     {320, 240, false},  {9999, -9999, false}, {0, 0, false},
    };
    for (const auto &c : casos) {
        auto exame = SessaoEsfera(7.5);
        ArgumentosSessao a;
        a.MatAnel1 = &exame->MatAnel1;
        a.MatAnel2 = &exame->MatAnel2;
        a.MatAng = &exame->MatAng;
        a.CentroX = c.x;
        a.CentroY = c.y;
        a.FatorCorrecao = 0.02;
        auto s = std::make_unique<Sessao>();
        PreparaSessao(*s, a);
        const auto erro = CalculaSessao(*s);
        ASSERT_EQ(erro.has_value(), c.recusa) << c.x << ", " << c.y;
        if (c.recusa) {
            EXPECT_NE(erro->find("centro implausível"), std::string::npos) << *erro;
            EXPECT_EQ(s->MaiorDioptria, 0);
        }
    }
}

TEST(CalculaSessao, PotenciaDeAnelImplausivelRecusaOExame)
{
    const double denormal = 5e-324;
    const struct {
        int linha, ponto, ultimo;
        double potencia;
        bool recusa;
    } casos[] = {
        {0, 3, 16, 99999999999999999999999999.0, true},  // one ring of a real exam file
        {0, 3, 16, 6e17, true},
        {359, 16, 16, 1e300, true},
        {90, 0, 16, NAN, true},
        {90, 0, 16, INFINITY, true},
        {90, 8, 16, -INFINITY, true},
        {90, 8, 16, -1e26, true},
        {10, 1, 16, 1000, true},
        {10, 1, 16, -1000, true},
        {10, 1, 0, 1e26, false},  // past the last index
        {10, 1, 16, 999.99, false},
        {10, 1, 16, -999.99, false},
        {10, 1, 16, -5, false},
        {10, 1, 16, denormal, false},
    };
    for (const auto &c : casos) {
        auto s = SessaoEsfera(7.5);
        s->MatAng[c.linha] = c.ultimo;
        s->MatAnel1[c.linha][c.ponto] = c.potencia;
        const auto erro = CalculaSessao(*s);
        ASSERT_EQ(erro.has_value(), c.recusa) << c.potencia;
        if (c.recusa) {
            EXPECT_NE(erro->find("implausível"), std::string::npos) << *erro;
            // The message names the meridian one-based (row 0 is meridian 1) and the ring by its
            // index.
            EXPECT_NE(erro->find("meridiano " + std::to_string(c.linha + 1) + ", anel " + std::to_string(c.ponto)),
                      std::string::npos)
                << *erro;
            EXPECT_EQ(s->Tabela.Dioptria[c.linha][50], 0);
            EXPECT_EQ(s->MaiorDioptria, 0);
        } else {
            // When accepted, the altered point does not disturb the sphere's 45 D elsewhere.
            EXPECT_EQ(s->Tabela.Dioptria[180][50], 45);
        }
    }
    // Every power extreme at once, as in a damaged exam file.
    auto s = SessaoEsfera(7.5);
    // Every point of every row at 1e300 must also be refused, not only one.
    for (auto &linha : s->MatAnel1)
        for (double &v : linha) v = 1e300;
    EXPECT_TRUE(CalculaSessao(*s));
}

TEST(CalculaSessao, EsferaTemAMesmaPotenciaEmTudo)
{
    auto s = SessaoEsfera(7.5);
    ASSERT_FALSE(CalculaSessao(*s));
    EXPECT_EQ(s->MeridianosInvalidos, 0);
    // Meridians are sampled every 17; radial steps 10 to 249 hold 45 D and radius 7.5, and step
    // 250 stays 0.
    for (int m = 0; m < kMeridianos; m += 17) {
        for (int k = 10; k < 250; ++k) {
            ASSERT_EQ(s->Tabela.Dioptria[m][k], 45) << m << " " << k;
            ASSERT_EQ(s->Tabela.Raio[m][k], 7.5);
        }
        EXPECT_EQ(s->Tabela.Dioptria[m][250], 0);
    }
    EXPECT_EQ(s->GradeSuperficie[25][25], 45);
    EXPECT_EQ(s->MaiorDioptria, 45);
    for (int z = 0; z < kZonas; ++z) {
        EXPECT_TRUE(s->Ceratometria[z].Valido);
        EXPECT_EQ(s->Ceratometria[z].KCurvo, s->Ceratometria[z].KPlano);
        // A sphere has no astigmatism, so each zone's difference label reads zero in dioptres and
        // in millimetres.
        EXPECT_EQ(s->Rotulos[z].Dif, "0.00 (0.00)");
    }
    // Label layout: power, radius in brackets, axis in degrees, zone diameter.
    EXPECT_EQ(s->Rotulos[1].MaisCurvo, "45.00 (7.50) @ 0º (5mm)");
    EXPECT_EQ(s->Aviso, "Ceratometria simulada");
    EXPECT_TRUE(s->Indices.Calculado);
    EXPECT_NEAR(s->Indices.IS, 0, 1e-12);
    EXPECT_EQ(s->Indices.CONF, 100);
    EXPECT_EQ(s->Indices.KISA, 0);
    EXPECT_EQ(s->Centrais.MaiorDioptria, "45.00 D");
    EXPECT_EQ(s->Escala.EscCentral, 45);
}

TEST(CalculaSessao, ToricaDaOEixoEmTodasAsZonas)
{
    auto s = SessaoTorica(43, 15, 75);
    ASSERT_FALSE(CalculaSessao(*s));
    for (int z = 0; z < kZonas; ++z) {
        // The flat axis lies 90° from the steep one: 75 + 90 = 165; the power difference is about
        // 30 D in every zone.
        EXPECT_EQ(s->Ceratometria[z].EixoCurvo, 75) << z;
        EXPECT_EQ(s->Ceratometria[z].EixoPlano, 165) << z;
        EXPECT_NEAR(s->Ceratometria[z].DeltaDioptria, 30, 0.02) << z;
    }
    const auto r = ResultadoVisualizar(*s);
    EXPECT_EQ(r.EixoCurvo, 75);
    EXPECT_EQ(r.KCurvo, s->Ceratometria[0].KCurvo);
    EXPECT_EQ(r.MaiorDioptria, s->MaiorDioptria);
}

TEST(CalculaSessao, MiniaturaAxialSoZona3SemIndices)
{
    auto s = SessaoTorica(43, 15, 75);
    // The thumbnail computes only zone index 0 and no indices, yet the visualizer still reports
    // its flat axis.
    ASSERT_FALSE(CalculaSessao(*s, {.SoMiniatura = true}));
    EXPECT_TRUE(s->Ceratometria[0].Valido);
    EXPECT_FALSE(s->Ceratometria[1].Valido);
    EXPECT_FALSE(s->Indices.Calculado);
    EXPECT_EQ(ResultadoVisualizar(*s).EixoPlano, 165);
}

TEST(CalculaSessao, TangencialConverteDepoisDaTabela)
{
    for (bool miniatura : {false, true}) {
        auto s = SessaoEsfera(7.5);
        s->ModuloMapa = Modulo::Tangencial;
        ASSERT_FALSE(CalculaSessao(*s, {.SoMiniatura = miniatura}));
        // The tangential table is built from the axial powers as received; only afterwards
        // MatAnel1 is converted in place, so ring 4 then holds 45 × 0.98.
        EXPECT_EQ(s->Tabela.Dioptria[30][100], 45);  // built from the powers as received
        EXPECT_NEAR(s->MatAnel1[30][4], 45 * 0.98, 1e-9);
        EXPECT_EQ(s->MaiorDioptria, 45);
        EXPECT_FALSE(s->Indices.Calculado);
        EXPECT_EQ(s->Aviso, "");
        EXPECT_EQ(s->Ceratometria[0].Valido, !miniatura);
        const auto r = ResultadoVisualizar(*s);
        EXPECT_EQ(r.MaiorDioptria, 45);
        // In tangential mode the visualizer reports no keratometry: steep K and axis read 0.
        EXPECT_EQ(r.KCurvo, 0);
        EXPECT_EQ(r.EixoCurvo, 0);
    }
}

// Whatever the arrays hold, the session ends without a crash (the
// sanitizers watch every index) and with finite tables.
TEST(CalculaSessao, EntradasArbitrariasNaoQuebramASessao)
{
    std::mt19937_64 gerador(1);
    const double especiais[] = {NAN, INFINITY, -INFINITY, 0, -0.0, 1e308, -1e308, 300.5, 301, -1, 5e-324};
    std::uniform_int_distribution<int> indice(0, 10), ultimo(-3, 40), escolha(0, 3);
    std::uniform_real_distribution<double> valor(-500, 500);
    for (int rodada = 0; rodada < 12; ++rodada) {
        // Every third round runs with a correction factor of 0; rounds alternate axial and
        // tangential.
        auto s = SessaoEsfera(7.5, rodada % 3 == 0 ? 0.0 : kFator);
        s->ModuloMapa = rodada % 2 ? Modulo::Tangencial : Modulo::Axial;
        for (int m = 0; m < kMeridianos; ++m) {
            // escolha spans 0 to 3, so each index or value is replaced with a chance of one in
            // four.
            if (escolha(gerador) == 0) s->MatAng[m] = ultimo(gerador);
            for (int j = 0; j < VK_PONTOS_ANEL; ++j) {
                if (escolha(gerador) == 0) s->MatAnel2[m][j] = especiais[indice(gerador)];
                // Rounds 7 to 11 draw powers only from the special values, so those rounds are
                // likely to be refused.
                if (escolha(gerador) == 0) s->MatAnel1[m][j] = rodada > 6 ? especiais[indice(gerador)] : valor(gerador);
            }
        }
        s->MatAng[0] = 16;  // keep the exam from being refused for want of rings
        // The expected outcome comes from the same plausibility check the session applies, so
        // refusal and acceptance are both covered.
        const bool plausivel = !vk::PrimeiraPotenciaImplausivel(s->MatAnel1, s->MatAng);
        ASSERT_EQ(CalculaSessao(*s).has_value(), !plausivel);
        if (!plausivel) {
            // Refused as a whole; its stages, run directly, stay total.
            MontaEscalaPadrao(*s);
            InterpolaMeridianos(*s, 1.0);
            MontaGrade(*s, kGrade, kGrade, 0, 0);
            s->MaiorDioptria = MaiorDioptria(s->MatAnel1, s->MatAng);
            if (s->ModuloMapa == Modulo::Tangencial) ConverteTangencial(*s);
        }
        for (int m = 0; m < kMeridianos; ++m)
            for (int k = 0; k < kPassosRadiais; ++k) {
                ASSERT_TRUE(std::isfinite(s->Tabela.Dioptria[m][k]));
                ASSERT_TRUE(std::isfinite(s->Tabela.Raio[m][k]));
            }
        for (const auto &coluna : s->GradeSuperficie)
            for (double v : coluna) ASSERT_TRUE(std::isfinite(v));
        ASSERT_TRUE(std::isfinite(s->MaiorDioptria));
        if (s->ModuloMapa == Modulo::Tangencial) {
            for (const auto &linha : s->MatAnel1)
                for (double v : linha) ASSERT_TRUE(std::isfinite(v));
        }
    }
}

// The keratometry menu switches the labels between the two kinds; the
// warning names the kind on display.
TEST(MenuCeratometria, AlternaEntreSimuladaEConvencional)
{
    auto s = SessaoTorica(43, 15, 75);
    ASSERT_FALSE(CalculaSessao(*s));
    const ResultadoCeratometria simulada = s->Ceratometria[1];
    // A single 61 D point on the 5 mm ring must take over the steep label in the conventional
    // kind, with radius 337.5 / 61 = 5.53.
    s->Tabela.Dioptria[105 - 1][125] = 61;  // one steep point on the 5 mm ring
    MostraCeratometriaConvencional(*s);
    EXPECT_EQ(s->Aviso, "Ceratometria convencional");
    EXPECT_EQ(s->Rotulos[1].MaisCurvo, "61.00 (5.53) @ 75º (5mm)");
    // Only the radius and labels change; KCurvo keeps the simulated value, and going back to
    // simulated rederives the radius from it.
    EXPECT_EQ(s->Ceratometria[1].KCurvo, simulada.KCurvo);
    EXPECT_EQ(s->Ceratometria[1].RaioCurvo, 337.5 / 61);
    MostraCeratometriaSimulada(*s);
    EXPECT_EQ(s->Aviso, "Ceratometria simulada");
    EXPECT_EQ(s->Ceratometria[1].RaioCurvo, 337.5 / s->Ceratometria[1].KCurvo);

    // Without data on any ring the labels say so and the warning stays.
    s->FatorCorrecao = 0;
    // With a correction factor of 0 the conventional kind finds no ring data, so every label
    // reports it and the warning keeps naming the simulated kind.
    MostraCeratometriaConvencional(*s);
    EXPECT_EQ(s->Aviso, "Ceratometria simulada");
    for (const auto &r : s->Rotulos) EXPECT_EQ(r.Dif, "Dados Insuficiente");
}
