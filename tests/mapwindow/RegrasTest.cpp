// The map window's rules that need no window: probe position and readouts,
// pins and marks, page and button rules.
#include "Calculo.h"
#include "ExamesSinteticos.h"
#include "Preparacao.h"
#include "RegrasPagina.h"
#include "Sonda.h"

#include <gtest/gtest.h>

#include <memory>

namespace vk::mapa {
namespace {

// Builds a session over a synthetic sphere of 43.0 centred at (320, 240), and fails the calling
// test if CalculaSessao returns a value. The arrays are static so that the pointers stored in
// ArgumentosSessao outlive this call; every call writes the same sphere into them again, so
// sessions built earlier share the same data.
std::unique_ptr<Sessao> SessaoEsferica(double fator = 0.02)
{
    auto s = std::make_unique<Sessao>();
    static TMatrizAngAnel a1{}, a2{};
    static TMatrizAng ang{};
    teste::Esfera({a1, a2, ang}, 43.0);
    ArgumentosSessao arg;
    arg.MatAnel1 = &a1;
    arg.MatAnel2 = &a2;
    arg.MatAng = &ang;
    arg.CentroX = 320;
    arg.CentroY = 240;
    arg.FatorCorrecao = fator;
    PreparaSessao(*s, arg);
    EXPECT_FALSE(CalculaSessao(*s).has_value());
    return s;
}

TEST(Sonda, PosicaoDoPonteiroSegueOsQuadrantes)
{
    auto s = SessaoEsferica();
    // Points are offsets from (246, 185), where these cases place the centre. They expect meridian
    // 360 to the right, 90 below, 180 to the left and 270 above, and 360 at the centre itself.
    const struct { int x, y, k, m; } casos[] = {
        {246 + 58, 185, 75, 360},  // right of the centre
        {246, 185 - 40, 52, 270},  // above
        {246, 185 + 40, 52, 90},   // below
        {246 - 40, 185, 52, 180},  // left
        {246, 185, 0, 360},        // the centre itself
        {246 + 30, 185 + 30, 55, 45},
        {246 - 30, 185 - 30, 55, 225},
    };
    for (const auto &c : casos) {
        const PosicaoSonda p = PosicaoDoPonteiro(*s, c.x, c.y, 0.77);
        EXPECT_EQ(p.k, c.k) << c.x << "," << c.y;
        EXPECT_EQ(p.meridiano, c.m) << c.x << "," << c.y;
    }
}

TEST(Sonda, LeiturasLimiteEMarcas)
{
    auto s = SessaoEsferica();
    // A reading 58 pixels right of the centre, which must be valid and highlighted.
    const auto l = LeSonda(*s, 246 + 58, 185, 0.77, false);
    ASSERT_TRUE(l && l->valida);
    EXPECT_EQ(l->Angulo, "1º");
    EXPECT_EQ(l->Dist, "1.50 mm");
    EXPECT_EQ(l->Dioptria, "43.00 D");
    EXPECT_GT(l->destaque, 0);
    // k >= 250: the window keeps what it shows.
    EXPECT_FALSE(LeSonda(*s, 246 + 193, 185, 0.77, false).has_value());
    const auto fora = LeSonda(*s, 246 + 185, 185, 0.77, true);
    ASSERT_TRUE(fora);
    EXPECT_FALSE(fora->valida);
    EXPECT_EQ(fora->destaque, 0);

    // An invalid reading cannot be pinned and leaves PontoCliqueX at 1000. A valid one at (100,
    // 120) yields one mark joining x, y and the dioptre with '%'. Limpa empties both the marks and
    // the pinned reading.
    Marcacoes m;
    EXPECT_FALSE(m.Fixa(5, 5, *fora));
    EXPECT_EQ(m.PontoCliqueX(), 1000);
    EXPECT_TRUE(m.Fixa(100, 120, *l));
    EXPECT_EQ(m.ListaMarcas(), std::vector<std::string>{"100%120%43.00"});
    m.Limpa();
    EXPECT_TRUE(m.ListaMarcas().empty());
    EXPECT_TRUE(m.Fixada().Angulo.empty());
}

TEST(Sonda, FormatoDasLeituras)
{
    // Commas group thousands, two decimals are kept, negatives go in parentheses, and 0.004 rounds
    // to 0.00.
    EXPECT_EQ(FormataLeitura(1234.567), "1,234.57");
    EXPECT_EQ(FormataLeitura(-2.5), "(2.50)");
    EXPECT_EQ(FormataLeitura(0.004), "0.00");
}

TEST(RegrasPagina, BotoesPorPagina)
{
    // Only Cor and Absoluto allow the point keratometry, and no page shows the pupil. The
    // Tangencial module never enables the indices button, even with the last argument true.
    const struct { Pagina p; bool opcoes, escala, indices, pontual; } casos[] = {
        {Pagina::Cor, true, true, true, true},         {Pagina::Mapa3D, false, true, false, false},
        {Pagina::Limiar, true, false, false, false},   {Pagina::Tabular, false, false, false, false},
        {Pagina::Numerico, false, false, false, false}, {Pagina::Absoluto, true, false, false, true},
    };
    for (const auto &c : casos) {
        const EstadoBotoes e = RegrasDaPagina(c.p, Modulo::Axial, false);
        EXPECT_EQ(e.Opcoes, c.opcoes);
        EXPECT_EQ(e.Escala, c.escala);
        EXPECT_EQ(e.MostrarIndices, c.indices);
        EXPECT_EQ(e.CeratometriaPontual, c.pontual);
        EXPECT_FALSE(e.MostrarPupila);
        EXPECT_FALSE(RegrasDaPagina(c.p, Modulo::Tangencial, true).MostrarIndices);
    }
    // An unlisted code gives a null pointer rather than a string, so 7 is compared with nullptr.
    EXPECT_EQ(RotuloTipoVK(2), std::string("Virtual VK "));
    EXPECT_EQ(RotuloTipoVK(7), nullptr);
    EXPECT_EQ(NomeRelatorio(5), "Numérico");
}

TEST(RegrasPagina, EscalaSoMudaQuandoOsValoresMudam)
{
    // Writing back the four values already in force returns false and leaves the scale standard. A
    // new centre of "9" and increment of "1" returns true, sets the first level to 2.0 and stores
    // the centre with two decimals.
    auto s = SessaoEsferica();
    const EscalaPadrao antes = s->Escala;
    const std::string iguais[4] = {antes.edtEscAxialMax, antes.edtEscAxialMin, antes.edtEscAxialCen,
                                   antes.edtEscAxialInc};
    EXPECT_FALSE(AplicaEscalaPersonalizada(*s, iguais, true));
    EXPECT_FALSE(s->Escala.EscPersonalizada);
    const std::string novos[4] = {antes.edtEscAxialMax, antes.edtEscAxialMin, "9", "1"};
    EXPECT_TRUE(AplicaEscalaPersonalizada(*s, novos, true));
    EXPECT_DOUBLE_EQ(s->Escala.NiveisPadrao[0], 2.0);
    EXPECT_EQ(s->Escala.edtEscAxialCen, "9.00");
}

}  // namespace
}  // namespace vk::mapa
