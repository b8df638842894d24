// The multi-exam computation against physics: an exam minus itself, two
// spheres, a keratoconus growing over visits; and the inputs it refuses.
#include "Desenho.h"
#include "Escolha.h"
#include "Exames.h"

#include "Escalas.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vk::multimapa;
using namespace vk::multimapa::teste;
using vk::mapa::kMeridianos;
using vk::mapa::kPassosRadiais;

namespace {

// How many positions hold a value, and the largest distance of any value
// from `esperado`.
struct Contagem {
    int valores = 0;
    double maiorDesvio = 0;
};
Contagem Conta(const double (&t)[kMeridianos][kPassosRadiais], double esperado)
{
    Contagem c;
    for (int m = 0; m < kMeridianos; ++m)
        for (int k = 0; k < kPassosRadiais; ++k)
            if (!std::isnan(t[m][k])) {
                ++c.valores;
                c.maiorDesvio = std::max(c.maiorDesvio, std::abs(t[m][k] - esperado));
            }
    return c;
}

// Comparing a measured keratoconus with itself must yield a difference table that is zero wherever
// the map has a value, with no unmeasured position lost on the way.
TEST(Diferenca, DeUmExameComEleMesmoEZeroEmTodoPontoMedido)
{
    const auto cone = Medido("ceratocone:7.7,0.03,0.8,0,-1.0");
    Comparacao c;
    // Compara reports failure by returning a message, so ASSERT_FALSE means the comparison
    // succeeded and filled `c`.
    ASSERT_FALSE(Compara(cone->entrada(), cone->entrada(), kFator, c));
    const Contagem a = Conta(c.Tabelas->A, 0);
    const Contagem d = Conta(c.Tabelas->Diferenca, 0);
    // Requiring over 50000 values keeps the zero checks below from passing trivially on a map that
    // measured nothing.
    EXPECT_GT(a.valores, 50000);          // a real map, not an empty one
    EXPECT_EQ(d.valores, a.valores);      // every measured position compared
    EXPECT_EQ(d.maiorDesvio, 0.0);
    EXPECT_EQ(c.MaiorModulo, 0.0);
    // A zero difference still gets the half-dioptre step rather than a degenerate zero-width
    // scale.
    EXPECT_EQ(c.Escala.Passo, 0.5);
    EXPECT_EQ(c.Diferenca.MaiorDioptria, 0.0);
    EXPECT_EQ(c.Diferenca.KCurvo, 0.0);
}

TEST(Diferenca, EsferasDe75E80MmDiferemPelaPotenciaDeCadaUmaOndeAmbasMedem)
{
    // Esfera gives each sphere a power of 337.5 / r everywhere: 45 D for 7.5 mm and 42.1875 D for
    // 8.0 mm.
    const auto a = Esfera(7.5), b = Esfera(8.0);
    Comparacao c;
    ASSERT_FALSE(Compara(a->entrada(), b->entrada(), kFator, c));
    const double esperado = 337.5 / 7.5 - 337.5 / 8.0;  // 2.8125 D
    const Contagem d = Conta(c.Tabelas->Diferenca, esperado);
    // The table keeps two decimals of each power.
    EXPECT_LE(d.maiorDesvio, 0.0051);
    // Compared exactly where both measured: the smaller sphere's rings.
    int ambas = 0;
    // Checks each position one by one: a difference value exists exactly when both A and B
    // measured there, never when only one did.
    for (int m = 0; m < kMeridianos; ++m)
        for (int k = 0; k < kPassosRadiais; ++k) {
            const bool medidaA = !std::isnan(c.Tabelas->A[m][k]), medidaB = !std::isnan(c.Tabelas->B[m][k]);
            ambas += medidaA && medidaB;
            ASSERT_EQ(!std::isnan(c.Tabelas->Diferenca[m][k]), medidaA && medidaB) << m << " " << k;
        }
    EXPECT_EQ(d.valores, ambas);
    // Esfera scales ring images with the radius, so the 7.5 mm sphere covers fewer positions; the
    // difference count matches A and is strictly below B.
    EXPECT_EQ(d.valores, Conta(c.Tabelas->A, 0).valores);
    EXPECT_LT(d.valores, Conta(c.Tabelas->B, 0).valores);
    EXPECT_NEAR(c.Diferenca.MaiorDioptria, esperado, 1e-9);
    EXPECT_NEAR(c.Diferenca.KCurvo, esperado, 0.011);
    EXPECT_NEAR(c.Diferenca.Central, esperado, 0.011);
    // B - A is the same map with the other sign.
    Comparacao inversa;
    // Swapping the arguments must negate every value, so order fixes the sign as first minus
    // second.
    ASSERT_FALSE(Compara(b->entrada(), a->entrada(), kFator, inversa));
    EXPECT_NEAR(Conta(inversa.Tabelas->Diferenca, -esperado).maiorDesvio, 0, 0.0051);
}

TEST(Diferenca, AmbosOsMapasUsamAMesmaEscalaPadraoQueCobreOsDoisExames)
{
    // Powers 337.5/7.0 ≈ 48.21 D and 337.5/8.4 ≈ 40.18 D; the shared scale must span both.
    const auto a = Esfera(7.0), b = Esfera(8.4);
    Comparacao c;
    ASSERT_FALSE(Compara(a->entrada(), b->entrada(), kFator, c));
    EXPECT_EQ(c.A.Sessao->Escala.NiveisPadrao, c.B.Sessao->Escala.NiveisPadrao);
    // 48.21 D and 40.18 D: the standard scale's step for a range of 9 D,
    // centred between the two exams' own centres (48 and 40).
    const auto &niveis = c.A.Sessao->Escala.NiveisPadrao;
    // Centre level 44 with step 0.5 puts niveis[14] at 47.5 and niveis[0] at 40.5, so 48.21 falls
    // in the top class 15 and 40.18 in the bottom class 1.
    EXPECT_EQ(niveis[7], 44.0);
    EXPECT_EQ(niveis[8] - niveis[7], 0.5);
    EXPECT_EQ(vk::mapa::ClassePadrao(*c.A.Sessao, 48.21), 15);
    EXPECT_EQ(vk::mapa::ClassePadrao(*c.B.Sessao, 40.18), 1);
}

TEST(EscalaDiferenca, PassoDeMeioDioptriaAlargadoQuandoAFaixaExige)
{
    // The automatic scale (the option; the default is fixed).
    const struct {
        double maior, passo;
    } casos[] = {{0, 0.5}, {3.5, 0.5}, {3.51, 1.0}, {7.0, 1.0}, {10, 1.5}, {1e9, 14.5}, {NAN, 0.5}};
    for (const auto &caso : casos) {
        const EscalaDiferenca e = MontaEscalaDiferenca(caso.maior, true);
        EXPECT_EQ(e.Passo, caso.passo) << caso.maior;
        // Index 7 is the zero centre and index 14 sits seven steps above it, for any step.
        EXPECT_EQ(e.Valores[7], 0.0);
        EXPECT_EQ(e.Valores[14], 7 * e.Passo);
    }
    // With the fixed 0.5 step the centre class 8 spans [-0.25, 0.25): 0.25 moves up to 9, -0.26
    // down to 7, and values far outside clamp to classes 1 and 15.
    const EscalaDiferenca e = MontaEscalaDiferenca(2);
    const struct {
        double d;
        int classe;
    } classes[] = {{0, 8}, {0.24, 8}, {-0.25, 8}, {0.25, 9}, {-0.26, 7}, {3.5, 15}, {-99, 1}, {99, 15}};
    for (const auto &c : classes) EXPECT_EQ(ClasseDiferenca(e, c.d), c.classe) << c.d;
}

// Only the cone height changes between visits (0, 0.01, 0.02, 0.04), so the steepest power should
// rise with each later date.
TEST(Progressao, ConesDeAlturaCrescenteDaoKmaxCrescenteEOAvisoDeProgressao)
{
    // Visits given out of order: the series follows the dates.
    const struct {
        double altura;
        const char *data;
    } visitas[] = {{0.02, "10/03/2021"}, {0.0, "15/01/2020"}, {0.04, "20/06/2022"}, {0.01, "02/08/2020"}};
    std::vector<std::unique_ptr<ExameTeste>> exames;
    std::vector<EntradaExame> entradas;
    for (const auto &v : visitas) {
        exames.push_back(Medido("ceratocone:7.7," + std::to_string(v.altura) + ",0.8,0,-1.0",
                                DadosPac("Olho Direito", v.data, "09:30:00")));
        // Each entry is labelled with its visit date so the sorted order can be checked against
        // `ordem`.
        entradas.push_back(exames.back()->entrada(v.data));
    }
    Progressao p;
    ASSERT_FALSE(CalculaProgressao(entradas, kFator, p));
    ASSERT_EQ(p.Exames.size(), 4u);
    const char *ordem[] = {"15/01/2020", "02/08/2020", "10/03/2021", "20/06/2022"};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(p.Exames[i].Data, ordem[i]);
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_GT(p.Exames[i].Valores.MaiorDioptria, p.Exames[i - 1].Valores.MaiorDioptria) << i;
        EXPECT_GT(p.Anos[i], p.Anos[i - 1]);
    }
    EXPECT_EQ(p.Anos[0], 0.0);
    // From 15/01/2020 to 20/06/2022 is 887 days, about 2.43 years.
    EXPECT_NEAR(p.Anos[3], 2.43, 0.01);
    // The yearly rate is the total Kmax change divided by the years to the last visit.
    EXPECT_NEAR(p.KmaxPorAno, p.VariacaoKmax / p.Anos[3], 1e-12);
    EXPECT_GE(p.VariacaoKmax, kCriterioProgressao);
    EXPECT_TRUE(p.Progride);
    EXPECT_NE(TextoAlerta(p).find("critério de progressão"), std::string::npos);
}

// Three spheres a few minutes apart on one day change Kmax by 337.5/7.7 − 337.5/7.8 ≈ 0.56 D,
// below the criterion, and the test expects no yearly rate (NaN) for a span within one day.
TEST(Progressao, SemAumentoDeUmaDioptriaNaoHaAvisoEMesmoDiaNaoTemTaxaAnual)
{
    const auto a = Esfera(7.8, DadosPac("Olho Esquerdo", "01/02/2020", "10:00:00"));
    const auto b = Esfera(7.75, DadosPac("Olho Esquerdo", "01/02/2020", "10:05:00"));
    // The third time omits seconds, a form the header reader accepts.
    const auto c = Esfera(7.7, DadosPac("Olho Esquerdo", "01/02/2020", "10:10"));
    Progressao p;
    ASSERT_FALSE(CalculaProgressao({a->entrada(), b->entrada(), c->entrada()}, kFator, p));
    EXPECT_NEAR(p.VariacaoKmax, 337.5 / 7.7 - 337.5 / 7.8, 1e-9);
    EXPECT_FALSE(p.Progride);
    EXPECT_TRUE(TextoAlerta(p).empty());
    EXPECT_TRUE(std::isnan(p.KmaxPorAno));
}

// Inputs the modules show a message for, instead of a map.
TEST(EntradaInvalida, MensagemClaraEmVezDeMapa)
{
    const auto direito = Esfera(7.8);
    const auto esquerdo = Esfera(7.8, DadosPac("Olho Esquerdo"));
    // Setting every MatAng entry to -1 leaves the exam with no usable ring value.
    auto vazio = Esfera(7.8);
    for (auto &a : vazio->MatAng) a = -1;
    // 31 February is not a real date, so this exam has no valid instant.
    const auto semData = Esfera(7.8, DadosPac("Olho Direito", "31/02/2020"));

    Comparacao c;
    auto erro = Compara(direito->entrada(), esquerdo->entrada(), kFator, c);
    ASSERT_TRUE(erro);
    EXPECT_NE(erro->find("olhos diferentes (Olho Direito e Olho Esquerdo)"), std::string::npos) << *erro;

    erro = Compara(direito->entrada(), vazio->entrada("OD_vazio"), kFator, c);
    ASSERT_TRUE(erro);
    EXPECT_NE(erro->find("\"OD_vazio\""), std::string::npos) << *erro;
    EXPECT_NE(erro->find("nenhum valor de anel"), std::string::npos) << *erro;

    // A null matrix pointer must come back as an error message, not be dereferenced.
    EntradaExame semMatrizes = direito->entrada("X");
    semMatrizes.MatAnel1 = nullptr;
    EXPECT_TRUE(Compara(direito->entrada(), semMatrizes, kFator, c));

    Progressao p;
    // The same exam passed twice still counts as two, below the minimum series of three.
    erro = CalculaProgressao({direito->entrada(), direito->entrada()}, kFator, p);
    ASSERT_TRUE(erro);
    EXPECT_NE(erro->find("pelo menos 3 exames do mesmo olho; foram recebidos 2"), std::string::npos) << *erro;
    erro = CalculaProgressao({direito->entrada(), direito->entrada(), semData->entrada("OD_sem_data")}, kFator, p);
    ASSERT_TRUE(erro);
    EXPECT_NE(erro->find("data e hora válidas"), std::string::npos) << *erro;
    // An empty list is refused as well.
    EXPECT_TRUE(CalculaProgressao({}, kFator, p));
}

TEST(InstanteDoExame, LeDataEHoraDoCabecalho)
{
    // 2024 is a leap year, so 29/02 is valid; 29/02/2023 below is not. Seconds are optional, while
    // hour 24, other date layouts, empty parts and trailing characters are rejected.
    EXPECT_TRUE(InstanteDoExame("29/02/2024", "23:59:59"));
    EXPECT_TRUE(InstanteDoExame("01/12/2026", "09:10"));
    const char *invalidos[][2] = {{"29/02/2023", "10:00:00"}, {"2020-02-01", "10:00:00"}, {"01/02/2020", "24:00:00"},
                                  {"01/02/2020", ""},          {"", "10:00:00"},          {"01/02/2020x", "10:00:00"}};
    for (const auto &c : invalidos) EXPECT_FALSE(InstanteDoExame(c[0], c[1])) << c[0] << " " << c[1];
    // Instants must order correctly across a year boundary.
    EXPECT_LT(*InstanteDoExame("31/12/2019", "23:59:59"), *InstanteDoExame("01/01/2020", "00:00:00"));
}

TEST(Diferenca, EixosDiferemPeloAnguloAgudoEntreEles)
{
    // Axes repeat every 180 degrees: the difference is the acute angle.
    const struct { double a, b, esperado; } casos[] = {
        {144, 39, 75}, {14, 178, 16}, {178, 14, 16}, {90, 90, 0}, {0, 180, 0}, {0, 90, 90}, {10, 100, 90}, {45, 0, 45},
    };
    for (const auto &c : casos) EXPECT_EQ(DiferencaEixos(c.a, c.b), c.esperado) << c.a << " - " << c.b;
    // A missing axis (kSemValor) makes the difference NaN rather than a number.
    EXPECT_TRUE(std::isnan(DiferencaEixos(kSemValor, 10)));
}

TEST(Diferenca, EscalaFixaDeMeiaDioptriaSalvoAAutomatica)
{
    // The default keeps its 0.5 D step whatever the comparison, so that a
    // colour means the same in every one; the automatic scale grows.
    for (const double maior : {0.0, 1.2, 3.5, 9.0, 40.0}) {
        const EscalaDiferenca fixa = MontaEscalaDiferenca(maior);
        EXPECT_EQ(fixa.Passo, kPassoDiferencaFixo) << maior;
        // The lowest fixed level is the zero centre minus seven half-dioptre steps.
        EXPECT_EQ(fixa.Valores[0], -3.5);
        // The top fixed class starts at 0.25 + 6 × 0.5 = 3.25, so any larger difference lands in
        // the end class.
        if (maior >= 3.25) {
            EXPECT_EQ(ClasseDiferenca(fixa, maior), kClassesDiferenca) << maior;  // the end class
        }
        const EscalaDiferenca automatica = MontaEscalaDiferenca(maior, true);
        // Half the classes times the automatic step must reach the difference, capped at 100.
        EXPECT_GE(automatica.Passo * (kClassesDiferenca / 2), std::min(maior, 100.0)) << maior;
    }
    // 7 × 1.0 = 7 falls short of 9, so the step rises to 1.5.
    EXPECT_EQ(MontaEscalaDiferenca(9.0, true).Passo, 1.5);
}

TEST(Escolha, OlhoEMomentoPeloNomeDoExame)
{
    // The eye prefix is case-insensitive and must stand alone ("ODETE_1" is unknown). A
    // ddmmyy_hhmmss suffix becomes yyyymmddhhmmss with two-digit years read as 20yy, and an
    // impossible day or trailing text gives no moment.
    const struct { const char *nome; OlhoDoExame olho; long long momento; } casos[] = {
        {"OD_150324_093000", OlhoDoExame::Direito, 20240315093000LL},
        {"OS_010199_000000", OlhoDoExame::Esquerdo, 20990101000000LL},
        {"OD - Central01", OlhoDoExame::Direito, -1},
        {"os - Regular02", OlhoDoExame::Esquerdo, -1},
        {"OD_320324_093000", OlhoDoExame::Direito, -1},  // no 32nd day
        {"OD_150324_093000x", OlhoDoExame::Direito, -1},
        {"ODETE_1", OlhoDoExame::Desconhecido, -1},
        {"antigo", OlhoDoExame::Desconhecido, -1},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(OlhoDoNome(c.nome), c.olho) << c.nome;
        const auto m = MomentoDoNome(c.nome);
        EXPECT_EQ(m ? *m : -1, c.momento) << c.nome;
    }
}

TEST(Escolha, ComecaComUmOlhoEAOMaisRecenteComoA)
{
    // File names do not sort by date (ddmmyy): A is the latest exam, B the one before.
    const std::vector<std::string> nomes = {"OD_010224_100000", "OS_200324_080000", "OD_150324_090000",
                                            "OD_050124_100000", "antigo"};
    // The most recent dated name here is OS on 20/03/24, and the expected starting eye is left.
    EXPECT_EQ(OlhoInicial(nomes), OlhoDoExame::Esquerdo);
    const auto direito = NomesDoOlho(nomes, OlhoDoExame::Direito);
    // "antigo" has no eye, so it is listed with the right eye's exams.
    EXPECT_EQ(direito, (std::vector<size_t>{0, 2, 3, 4}));  // a name without eye goes with either
    const auto sohDatados = std::vector<size_t>{0, 2, 3};
    // Among 01/02/24, 15/03/24 and 05/01/24, A is the latest (index 2) and B the one before it
    // (index 0).
    const ParInicial par = ParPadrao(nomes, sohDatados);
    EXPECT_EQ(nomes[par.A], "OD_150324_090000");
    EXPECT_EQ(nomes[par.B], "OD_010224_100000");
    // Without moments in every name: the last listed against the first.
    const ParInicial semDatas = ParPadrao(nomes, direito);
    EXPECT_EQ(semDatas.A, 4u);
    EXPECT_EQ(semDatas.B, 0u);
    EXPECT_EQ(OlhoInicial({"OD - Central01", "OS - Central05"}), OlhoDoExame::Direito);
    EXPECT_EQ(OlhoInicial({"a", "b"}), OlhoDoExame::Desconhecido);
}

TEST(Progressao, EixosDosGraficosComecamEmZeroOuNosDados)
{
    // Ranges starting at or near zero relative to their span keep zero as the axis minimum; tight
    // ranges such as 40 to 48 start near the data instead.
    const struct { double menor, maior; bool zero; } casos[] = {
        {0, 4200, true}, {12, 4200, true}, {40, 48, false}, {-2, 3, false}, {0.2, 0.4, true},
    };
    for (const auto &c : casos) {
        const FaixaEixo f = FaixaDoEixo(c.menor, c.maior);
        EXPECT_LE(f.minimo, c.menor);
        EXPECT_GE(f.maximo, c.maior);
        if (c.menor >= 0) {
            EXPECT_GE(f.minimo, 0) << c.menor;
        }
        if (c.zero) {
            EXPECT_EQ(f.minimo, 0) << c.menor;
        } else {
            // The axis may extend below the data by at most about 11% of the span plus 0.5: for 40
            // to 48 the minimum must exceed 38.62.
            EXPECT_GT(f.minimo, c.menor - 0.11 * (c.maior - c.menor) - 0.5) << c.menor;
        }
    }
}

// A sphere, a cone and a steeper sphere must share one standard scale across all visit maps.
TEST(Progressao, MapasDasVisitasNumaSoEscalaESoOsValoresSemGuardarSessoes)
{
    const auto a = Esfera(7.8, DadosPac("Olho Direito", "01/02/2020", "10:00:00"));
    const auto b = Medido("ceratocone:7.7,0.04,0.8,0,-1.0", DadosPac("Olho Direito", "01/02/2021", "10:00:00"));
    const auto c = Esfera(7.2, DadosPac("Olho Direito", "01/02/2022", "10:00:00"));
    const std::vector<EntradaExame> entradas = {a->entrada(), b->entrada(), c->entrada()};
    Progressao p;
    ASSERT_FALSE(CalculaProgressao(entradas, kFator, p));
    for (const auto &e : p.Exames) {
        ASSERT_TRUE(e.Sessao);
        EXPECT_EQ(e.Sessao->Escala.NiveisPadrao, p.Exames.front().Sessao->Escala.NiveisPadrao);
    }
    Progressao soValores;
    // Passing false skips building per-exam sessions, yet the per-exam values and the Kmax change
    // must match the full run exactly.
    ASSERT_FALSE(CalculaProgressao(entradas, kFator, soValores, false));
    ASSERT_EQ(soValores.Exames.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(soValores.Exames[i].Sessao);
        EXPECT_EQ(soValores.Exames[i].Valores.MaiorDioptria, p.Exames[i].Valores.MaiorDioptria);
        EXPECT_EQ(soValores.Exames[i].Valores.KISA, p.Exames[i].Valores.KISA);
    }
    EXPECT_EQ(soValores.VariacaoKmax, p.VariacaoKmax);
}

}  // namespace
