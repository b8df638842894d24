/*
 * Tests the curvature stage. MeridianoDaDirecao turns a pixel direction into a data meridian, and
 * InterpolaMeridianos fits a cubic spline clamped to the chord slopes through each meridian's ring
 * distances and powers. The fit fills the polar table at unit steps with powers rounded to two
 * decimals and radii of 337.5 / power, after which MontaGrade samples that table onto a square
 * grid with a floor value. MaiorDioptria finds the highest ring power up to each meridian's last
 * index. Expected cells are rebuilt with the same Spline / Splint pair and rounding helpers, so
 * the tests check which cells are written and with which value.
 */
#include "Arredondamento.h"
#include "Curvatura.h"
#include "ExameSintetico.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace vk::mapa;
using namespace vk::mapa::teste;

namespace {

// One meridian row with the given distances and powers; the last index is
// the last point given.
void DefineLinha(Sessao &s, int linha, const std::vector<double> &distancias, const std::vector<double> &potencias)
{
    // MatAnel2 holds the pixel distances and MatAnel1 the powers, and MatAng holds the index of
    // the last point given.
    for (size_t j = 0; j < distancias.size(); ++j) {
        s.MatAnel2[linha][j] = distancias[j];
        s.MatAnel1[linha][j] = potencias[j];
    }
    s.MatAng[linha] = static_cast<int>(distancias.size()) - 1;
}

// A row counts as empty only if both power and radius are zero at every step.
bool LinhaVazia(const Sessao &s, int linha)
{
    for (int k = 0; k < kPassosRadiais; ++k)
        if (s.Tabela.Dioptria[linha][k] != 0 || s.Tabela.Raio[linha][k] != 0) return false;
    return true;
}

}  // namespace

// The direction is measured counter-clockwise from +x with +y at 90. A zero vector and directions
// that round to 0 degrees both give 360, and (10, 1), at 5.71 degrees, rounds to 6. A NaN input
// only has to land within 1..360.
TEST(MeridianoDaDirecao, ConvencaoDosQuadrantesEDosEixos)
{
    const struct {
        double dx, dy;
        int esperado;
    } casos[] = {
        {1, 0, 360},   {-1, 0, 180},    {0, -1, 270},       {0, 1, 90},        {0, 0, 360},
        {1, 1, 45},    {-1, 1, 135},    {-1, -1, 225},      {1, -1, 315},      {10, 1, 6},
        {1, 1e-9, 360},  // 0 degrees becomes 360
        {-1, 1e-9, 180}, {1, -1e-9, 360}, {-1, -1e-9, 180},
    };
    for (const auto &c : casos) EXPECT_EQ(MeridianoDaDirecao(c.dx, c.dy), c.esperado) << c.dx << "," << c.dy;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const int m = MeridianoDaDirecao(nan, 1);
    EXPECT_TRUE(m >= 1 && m <= 360);
}

// With MatAng 3 the first three knots (0, 20, 40) are fitted. Steps 0..59 are written and step 60
// is not, because the distance of knot 3 is an exclusive bound.
TEST(InterpolaMeridianos, QuatroNosEscrevemDistancias0a59EaUltimaNunca)
{
    auto s = std::make_unique<Sessao>();
    DefineLinha(*s, 0, {0, 20, 40, 60}, {40, 41, 43, 44});
    InterpolaMeridianos(*s, 1.0);
    for (int k = 0; k <= 59; ++k) EXPECT_NE(s->Tabela.Dioptria[0][k], 0) << k;
    EXPECT_EQ(s->Tabela.Dioptria[0][60], 0);
    EXPECT_EQ(s->Tabela.Dioptria[0][0], 40);
    EXPECT_EQ(s->Tabela.Dioptria[0][20], 41);
    EXPECT_EQ(s->Tabela.Dioptria[0][40], 43);

    // Distances past knot 2 extrapolate the piece between 20 and 40.
    const double x[] = {0, 20, 40}, y[] = {40, 41, 43};
    double y2[3];
    // The end slopes are the chord slopes of the first and last intervals, as InterpolaMeridianos
    // uses them.
    Spline(x, y, 3, (41.0 - 40) / 20, (43.0 - 41) / 20, y2);
    for (int k : {45, 50, 59}) EXPECT_EQ(s->Tabela.Dioptria[0][k], ArredondaCasas(*Splint(x, y, y2, 3, k), 2)) << k;
}

// Starting at 0.5 px, t runs 0.5, 1.5, 2.5 and so on. Halves round to even, so only even steps are
// written and each even step keeps the later of its two values.
TEST(InterpolaMeridianos, PrimeiraDistanciaMeioPixelGravaSoOsPares)
{
    auto s = std::make_unique<Sessao>();
    DefineLinha(*s, 7, {0.5, 20.5, 40.5, 60.5}, {40, 41, 43, 44});
    InterpolaMeridianos(*s, 1.0);
    const double x[] = {0.5, 20.5, 40.5}, y[] = {40, 41, 43};
    double y2[3];
    Spline(x, y, 3, 1.0 / 20, 2.0 / 20, y2);
    EXPECT_EQ(s->Tabela.Dioptria[7][0], 40);  // t = 0.5 rounds to 0
    for (int k : {1, 3, 5, 59}) EXPECT_EQ(s->Tabela.Dioptria[7][k], 0) << k;
    // t = 1.5 and t = 2.5 both round to 2: the later value stays.
    for (int k : {2, 4, 58})
        EXPECT_EQ(s->Tabela.Dioptria[7][k], ArredondaCasas(*Splint(x, y, y2, 3, k + 0.5), 2)) << k;
}

// The table follows the spline interval as t grows instead of bisecting
// for every entry: every written value must still be Splint's.
TEST(InterpolaMeridianos, CadaEntradaEOValorDeSplint)
{
    // A fixed seed keeps the random meridians reproducible. Odd rows get integer distances, since
    // the added j keeps the rounded values strictly increasing, so t lands exactly on knots. Even
    // rows stay fractional.
    std::mt19937 gerador(42);
    std::uniform_real_distribution<double> passo(0.3, 25), potencia(38, 50), inicio(0, 3);
    std::uniform_int_distribution<int> ultimo(2, 16);
    auto s = std::make_unique<Sessao>();
    for (int m = 0; m < kMeridianos; ++m) {
        s->MatAng[m] = ultimo(gerador);
        double distancia = inicio(gerador);
        for (int j = 0; j < VK_PONTOS_ANEL; ++j, distancia += passo(gerador)) {
            s->MatAnel2[m][j] = m % 2 ? std::round(distancia) + j : distancia;
            s->MatAnel1[m][j] = potencia(gerador);
        }
    }
    InterpolaMeridianos(*s, 1.0);
    ASSERT_EQ(s->MeridianosInvalidos, 0);
    for (int m = 0; m < kMeridianos; ++m) {
        const int a = s->MatAng[m];
        const double *x = s->MatAnel2[m], *y = s->MatAnel1[m];
        double y2[kMaxNos];
        Spline(x, y, a, (y[1] - y[0]) / (x[1] - x[0]), (y[a - 1] - y[a - 2]) / (x[a - 1] - x[a - 2]), y2);
        double esperado[kPassosRadiais] = {};
        // This mirrors the table fill: t runs from the first knot in unit steps while it stays
        // below knot a and its rounded step stays inside the table.
        for (double t = x[0]; t < x[a] && ArredondaInt(t) < kPassosRadiais; t += 1.0)
            esperado[ArredondaInt(t)] = ArredondaCasas(*Splint(x, y, y2, a, t), 2);
        for (int k = 0; k < kPassosRadiais; ++k) {
            ASSERT_EQ(s->Tabela.Dioptria[m][k], esperado[k]) << m << " " << k;
            // A zero power gives a radius of zero rather than a division by zero.
            ASSERT_EQ(s->Tabela.Raio[m][k], esperado[k] == 0 ? 0 : 337.5 / esperado[k]) << m << " " << k;
        }
    }
}

TEST(InterpolaMeridianos, PotenciaArredondadaADuasCasasERaioDela)
{
    auto s = SessaoSintetica([](int, int) { return 43.256; });
    InterpolaMeridianos(*s, 1.0);
    // 43.256 is rounded to 43.26 before its radius is taken.
    EXPECT_EQ(s->Tabela.Dioptria[100][37], 43.26);
    EXPECT_EQ(s->Tabela.Raio[100][37], 337.5 / 43.26);
}

TEST(InterpolaMeridianos, PotenciaLinearReproduzidaExatamente)
{
    // Clamped to the chord slopes, the spline of a straight line is the line.
    auto s = SessaoSintetica([](int, int j) { return 40 + 0.01 * DistanciaAnel(j); });
    InterpolaMeridianos(*s, 1.0);
    EXPECT_EQ(s->MeridianosInvalidos, 0);
    // The rings span 10..250 px, so steps 10..249 are filled. Step 9 and step 250, the exclusive
    // bound of the last knot, stay empty.
    for (int k = 10; k < 250; k += 7) EXPECT_NEAR(s->Tabela.Dioptria[200][k], 40 + 0.01 * k, 0.0051) << k;
    EXPECT_EQ(s->Tabela.Dioptria[200][9], 0);
    EXPECT_EQ(s->Tabela.Dioptria[200][250], 0);
}

// A power that rounds to 0 gets a radius of 0, while a negative power keeps a negative radius
// (337.5 / -0.5).
TEST(InterpolaMeridianos, PotenciaQueArredondaAZeroTemRaioZero)
{
    auto s = std::make_unique<Sessao>();
    DefineLinha(*s, 3, {0, 50, 100, 150}, {-0.5, 0, 0.5, 1});
    InterpolaMeridianos(*s, 1.0);
    EXPECT_EQ(s->Tabela.Dioptria[3][50], 0);
    EXPECT_EQ(s->Tabela.Raio[3][50], 0);
    EXPECT_EQ(s->Tabela.Raio[3][100], 337.5 / 0.5);
    EXPECT_EQ(s->Tabela.Raio[3][0], 337.5 / -0.5);
}

// A last index below 2 leaves the row empty without counting it as invalid, and the next row is
// still computed.
TEST(InterpolaMeridianos, MenosDeTresPontosDeixamALinhaVazia)
{
    for (int ultimo : {-5, -1, 0, 1}) {
        auto s = SessaoEsfera(7.8);
        s->MatAng[10] = ultimo;
        InterpolaMeridianos(*s, 1.0);
        EXPECT_TRUE(LinhaVazia(*s, 10)) << ultimo;
        EXPECT_FALSE(LinhaVazia(*s, 11));
        EXPECT_EQ(s->MeridianosInvalidos, 0);
    }
}

// Knots that cannot carry a spline leave their own row empty, are counted,
// and every other row is computed as usual.
TEST(InterpolaMeridianos, NosInutilizaveisContamENaoAfetamOutrasLinhas)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char *nome;
        std::vector<double> distancias, potencias;
    } casos[] = {
        {"distancias iguais", {0, 20, 20, 40, 60}, {40, 41, 42, 43, 44}},
        {"distancias iguais no inicio", {5, 5, 20, 40}, {40, 41, 42, 43}},
        {"distancias decrescentes", {0, 30, 20, 40}, {40, 41, 42, 43}},
        {"distancia negativa", {-1e300, 20, 40, 60}, {40, 41, 42, 43}},
        {"distancia NaN", {0, nan, 40, 60}, {40, 41, 42, 43}},
        {"ultima distancia infinita", {0, 20, 40, inf}, {40, 41, 42, 43}},
        {"potencia infinita", {0, 20, 40, 60}, {40, inf, 42, 43}},
    };
    for (const auto &c : casos) {
        auto s = SessaoEsfera(7.5);
        // The whole row is cleared so that sphere points past the defined ones cannot reach the
        // fit.
        for (int j = 0; j < VK_PONTOS_ANEL; ++j) s->MatAnel2[42][j] = s->MatAnel1[42][j] = 0;
        DefineLinha(*s, 42, c.distancias, c.potencias);
        InterpolaMeridianos(*s, 1.0);
        EXPECT_EQ(s->MeridianosInvalidos, 1) << c.nome;
        EXPECT_TRUE(LinhaVazia(*s, 42)) << c.nome;
        // The neighbouring rows still read the sphere's 45 D.
        EXPECT_EQ(s->Tabela.Dioptria[41][100], 45) << c.nome;
        EXPECT_EQ(s->Tabela.Dioptria[43][100], 45) << c.nome;
    }
}

// In row 0 a huge last distance still stops at step 300, and row 1 has knots past the table. Row 2
// claims 60 points, but only the points the row holds are fitted.
TEST(InterpolaMeridianos, DistanciasAlemDaTabelaNuncaPassamDoUltimoPasso)
{
    auto s = std::make_unique<Sessao>();
    DefineLinha(*s, 0, {0.5, 100.5, 200.5, 290.5, 1e9}, {40, 41, 42, 43, 44});
    DefineLinha(*s, 1, {0, 150, 299, 400, 800}, {40, 41, 42, 43, 44});
    s->MatAng[2] = 60;  // more points than a row holds
    for (int j = 0; j < VK_PONTOS_ANEL; ++j) {
        s->MatAnel2[2][j] = 20.0 * j;
        s->MatAnel1[2][j] = 42;
    }
    InterpolaMeridianos(*s, 1.0);
    EXPECT_NE(s->Tabela.Dioptria[0][300], 0);  // t = 300.5 rounds to 300
    EXPECT_NE(s->Tabela.Dioptria[1][300], 0);
    EXPECT_EQ(s->Tabela.Dioptria[2][299], 42);  // last fitted knot 15 (300 px)
    EXPECT_EQ(s->Tabela.Dioptria[3][0], 0);     // the next row is untouched
}

// The grid has 50 cells per side with the centre at [25][25], and each index away from the centre
// is 10 px. The first index is x and the second is y, and negative y reads meridian 270.
TEST(MontaGrade, AmostrasNosEixosUsamAsLinhas360E270)
{
    auto s = SessaoEsfera(7.5);  // 45 D, reach 250 px: grid step 10 px
    InterpolaMeridianos(*s, 1.0);
    for (int k = 0; k < kPassosRadiais; ++k) {
        s->Tabela.Dioptria[359][k] = 50;
        s->Tabela.Dioptria[269][k] = 47;
    }
    MontaGrade(*s, kGrade, kGrade, 0, 0);
    EXPECT_EQ(s->GradeSuperficie[26][25], 50);  // (10, 0): positive x axis
    EXPECT_EQ(s->GradeSuperficie[25][24], 47);  // (0, -10): above the centre
    EXPECT_EQ(s->GradeSuperficie[25][25], 50);  // the centre is meridian 360
    // Cell [30][30] is (50, 50), which reads meridian 45 of the sphere at 45 D.
    EXPECT_EQ(s->GradeSuperficie[30][30], 45);
}

// The floor is the lowest table power, 41 D on data meridian 100. Cells past the reach, cells
// without a value and cells below the floor all take the floor.
TEST(MontaGrade, ForaDoAlcanceOuAbaixoDoPisoValeOPiso)
{
    auto s = SessaoSintetica([](int d, int) { return d == 100 ? 41.0 : 44.0; });
    InterpolaMeridianos(*s, 1.0);
    // (20, 20) lies 28.3 px out on meridian 45 and reads step 28, and (30, 30) is 42.4 px, which
    // reads step 42.
    s->Tabela.Dioptria[44][28] = 30;  // (20, 20): below the floor 41
    s->Tabela.Dioptria[44][42] = 0;   // (30, 30): no value
    MontaGrade(*s, kGrade, kGrade, 0, 0);
    EXPECT_EQ(s->GradeSuperficie[0][0], 41);    // corner: 354 px, past the reach of 250
    EXPECT_EQ(s->GradeSuperficie[49][49], 41);  // (240, 240): 339 px
    EXPECT_EQ(s->GradeSuperficie[27][27], 41);
    EXPECT_EQ(s->GradeSuperficie[28][28], 41);
    // (40, 40) is 56.6 px, which reads step 57 at 44 D.
    EXPECT_EQ(s->GradeSuperficie[29][29], 44);  // (40, 40)
}

// InterpolaMeridianos does not run here and every distance is zero, yet the grid must still fill,
// with the sphere's 45 D as the floor.
TEST(MontaGrade, ExameSemDistanciasNaoTravaEDaOPiso)
{
    auto s = SessaoEsfera(7.5);
    for (auto &linha : s->MatAnel2)
        for (double &d : linha) d = 0;
    MontaGrade(*s, kGrade, kGrade, 0, 0);
    EXPECT_EQ(s->GradeSuperficie[0][0], 45);
    EXPECT_EQ(s->GradeSuperficie[49][49], 45);
}

// The only 60 D sits on ring 16 of data meridian 30. Once MatAng excludes that ring, only -3
// values remain and the result is clamped to 0.
TEST(MaiorDioptria, SoPontosValidosEPeloMenosZero)
{
    auto s = SessaoSintetica([](int d, int j) { return d == 30 && j == 16 ? 60.0 : -3.0; });
    EXPECT_EQ(MaiorDioptria(s->MatAnel1, s->MatAng), 60);
    s->MatAng[29] = 15;
    EXPECT_EQ(MaiorDioptria(s->MatAnel1, s->MatAng), 0);
}
