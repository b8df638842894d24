// Colour scales: class boundaries, the automatic and custom standard scale,
// palettes and number texts.
#include "ClassesNiveis.h"
#include "Escalas.h"
#include "FormatoNumero.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace vk::mapa {
namespace {

std::unique_ptr<Sessao> NovaSessao()
{
    auto s = std::make_unique<Sessao>();
    MontaPaletas(*s);
    return s;
}

// Every meridian holds the given ring powers in rings 1..n (ring 0 is set to
// an extreme value to show that the scale ignores it).
void PreencheAneis(Sessao &s, std::initializer_list<double> potencias)
{
    for (int m = 0; m < kMeridianos; ++m) {
        s.MatAnel1[m][0] = 99;
        int j = 1;
        for (double p : potencias) s.MatAnel1[m][j++] = p;
        s.MatAng[m] = j - 1;
    }
}

void DefineNiveis(Sessao &s, double centro, double passo)
{
    for (int i = 0; i < kClassesPadrao; ++i) s.Escala.NiveisPadrao[i] = centro + (i - 7) * passo;
}

TEST(ClassePadrao, ValoresNasFronteirasDaEscalaCentradaEm44)
{
    auto s = NovaSessao();
    DefineNiveis(*s, 44, 0.5);
    const struct { double valor; int classe; } casos[] = {
        {-5, 1}, {40.4, 1}, {40.5, 1}, {40.9, 1}, {40.99, 1},
        {41.0, 2}, {41.49, 2}, {41.5, 3}, {44.0, 8}, {44.49, 8},
        {47.0, 14}, {47.49, 14}, {47.5, 15}, {60, 15},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(ClassePadrao(*s, c.valor), c.classe) << c.valor;
        EXPECT_EQ(s->ClassePadraoAtual, c.classe) << c.valor;
    }
}

TEST(ClassePadrao, PassoNuloOuNegativoSegueARegraAoPeDaLetra)
{
    const struct { double passo; double valor; int classe; } casos[] = {
        {0, 43.99, 1}, {0, 44, 15}, {0, 50, 15},
        // Descending levels: only "at or above the lowest level" gives 15.
        {-0.5, 40.49, 1}, {-0.5, 40.5, 15}, {-0.5, 44, 15}, {-0.5, 47.6, 15},
    };
    for (const auto &c : casos) {
        auto s = NovaSessao();
        DefineNiveis(*s, 44, c.passo);
        EXPECT_EQ(ClassePadrao(*s, c.valor), c.classe) << "passo " << c.passo << " valor " << c.valor;
    }
}

TEST(ClasseAbsoluta, SegueOsExemplosDe30A54)
{
    auto s = NovaSessao();
    const struct { double valor; int classe; } casos[] = {
        {0, 1}, {30, 1}, {30.99, 1}, {31, 2}, {31.5, 2}, {32, 3},
        {44, 15}, {53, 24}, {53.99, 24}, {54, 25}, {80, 25},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(ClasseAbsoluta(*s, c.valor), c.classe) << c.valor;
        EXPECT_EQ(s->ClasseAbsolutaAtual, c.classe);
    }
}

// The pixel loops' lookup, on scales centred anywhere a custom scale or a
// damaged exam can put them, against classes worked out from the rule. The
// hundredths table must stay small whatever the levels: adding 1 to a
// hundredth of 2^53 or more changes nothing and would never end.
TEST(ClassesDosNiveis, QualquerDoubleEmQualquerEscalaDaAClasseDaRegra)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double denormal = std::numeric_limits<double>::denorm_min();
    struct Valor {
        double valor;
        int classe;
    };
    const struct {
        double centro, passo;
        std::vector<Valor> valores;
    } casos[] = {
        {44, 0.5,
         {{nan, 1}, {-inf, 1}, {inf, 15}, {1e300, 15}, {-1e300, 1}, {denormal, 1}, {-0.0, 1},
          {40.99, 1}, {std::nextafter(41.0, 0.0), 1}, {41.0, 2}, {44.0, 8}, {std::nextafter(47.5, 0.0), 14},
          {47.5, 15}, {6e17, 15}}},
        // Centres of exams with a 6e17 or 1e26 D ring, or every ring at 1e300:
        // the steps vanish in the centre's rounding and all levels are one.
        {6e17, 1, {{44, 1}, {6e17, 15}, {1e300, 15}, {nan, 1}, {inf, 15}, {-inf, 1}}},
        {1.7e22, 1, {{44, 1}, {1.7e22, 15}, {1e26, 15}, {nan, 1}}},
        {1e300, 1, {{44, 1}, {1e300, 15}, {inf, 15}, {-1e300, 1}, {nan, 1}}},
        {-1e300, 1, {{44, 15}, {-1e300, 15}, {-inf, 1}, {nan, 1}}},
        {1e13, 0.5, {{1e13, 8}, {1e13 + 0.5, 9}, {1e13 - 3.5, 1}, {1e13 + 3.5, 15}, {44, 1}}},
        {inf, 1, {{44, 1}, {1e300, 1}, {inf, 15}, {nan, 1}}},
        {-inf, 1, {{44, 15}, {-inf, 15}, {nan, 1}}},
        {nan, 1, {{44, 1}, {inf, 1}, {-inf, 1}, {nan, 1}}},
        // Around zero: a denormal centre still parts 0 from the denormal.
        {denormal, 0.5, {{0.0, 7}, {-0.0, 7}, {denormal, 8}, {-denormal, 7}, {3.5, 15}, {-3.5, 1}}},
        {44, denormal, {{44, 15}, {std::nextafter(44.0, 0.0), 1}, {45, 15}}},  // a step lost in rounding
    };
    for (const auto &c : casos) {
        double niveis[kClassesPadrao];
        for (int i = 0; i < kClassesPadrao; ++i) niveis[i] = c.centro + (i - 7) * c.passo;
        const ClassesDosNiveis<kClassesPadrao> classe(niveis);
        EXPECT_LE(classe.Centesimos(), ClassesDosNiveis<kClassesPadrao>::kCentesimosMaximos) << c.centro;
        for (const auto &v : c.valores) {
            EXPECT_EQ(classe(v.valor), v.classe) << "centro " << c.centro << " valor " << v.valor;
            EXPECT_EQ(ClasseNosNiveis(niveis, kClassesPadrao, v.valor), v.classe)
                << "centro " << c.centro << " valor " << v.valor;
        }
    }

    auto s = NovaSessao();
    const ClassesDosNiveis<kClassesAbsolutas> absoluta(s->NiveisAbsolutos.data());
    const Valor absolutos[] = {{nan, 1}, {-inf, 1}, {inf, 25}, {1e300, 25}, {-1e300, 1}, {denormal, 1},
                               {30.99, 1}, {31, 2}, {53.99, 24}, {54, 25}};
    for (const auto &v : absolutos) EXPECT_EQ(absoluta(v.valor), v.classe) << v.valor;
}

TEST(MontaPaletas, NiveisERaiosAbsolutos)
{
    auto s = NovaSessao();
    EXPECT_EQ(s->NiveisAbsolutos[0], 30);
    EXPECT_EQ(s->NiveisAbsolutos[24], 54);
    EXPECT_DOUBLE_EQ(s->RaiosAbsolutos[14], 337.5 / 44);
    EXPECT_EQ(s->PaletaPadrao[7].g, 163);
    EXPECT_EQ(s->PaletaAbsoluta[0].r, 64);
    EXPECT_EQ(PixelDe(s->PaletaPadrao[0]), 0xFF0015A2u);
    EXPECT_EQ(CorGDI(s->PaletaPadrao[0]), 0xA21500u);
}

TEST(MontaEscalaPadrao, EstatisticasAutomaticas)
{
    const struct {
        std::initializer_list<double> aneis;
        double maximo, minimo, centro, passo;
    } casos[] = {
        {{47.3, 38.9, 43.5}, 48, 38, 43, 0.5},     // mean 43.233
        {{55.2, 38.9, 42.4}, 56, 38, 46, 1.0},     // difference 18
        {{52.5, 38.9}, 53, 38, 46, 0.5},           // difference exactly 15
        {{43.0, 44.0}, 45, 43, 44, 0.5},           // mean 43.5: ties to even
        {{42.0, 43.0}, 44, 42, 42, 0.5},           // mean 42.5
        {{0.0, -3.0, 45.0, 45.0}, 46, 45, 22, 0.5},  // 0 and below: mean only
    };
    for (const auto &c : casos) {
        auto s = NovaSessao();
        PreencheAneis(*s, c.aneis);
        MontaEscalaPadrao(*s, false);
        const auto &e = s->Escala;
        EXPECT_EQ(e.EscMaximo, c.maximo);
        EXPECT_EQ(e.EscMinimo, c.minimo);
        EXPECT_EQ(e.EscCentral, c.centro);
        EXPECT_EQ(e.EscIncremento, c.passo);
        EXPECT_EQ(e.NiveisPadrao[7], c.centro);
        EXPECT_DOUBLE_EQ(e.NiveisPadrao[0], c.centro - 7 * c.passo);
        EXPECT_DOUBLE_EQ(e.NiveisPadrao[14], c.centro + 7 * c.passo);
        EXPECT_DOUBLE_EQ(e.RaiosPadrao[3], 337.5 / e.NiveisPadrao[3]);
        EXPECT_EQ(e.edtEscAxialCen, FormataFixo(c.centro, 2));
    }
}

TEST(MontaEscalaPadrao, EscalaPersonalizadaLeAsEdicoesERegravaAsComDuasCasas)
{
    auto s = NovaSessao();
    PreencheAneis(*s, {44, 45});
    auto &e = s->Escala;
    e.EscPersonalizada = true;
    e.edtEscAxialMax = "60";
    e.edtEscAxialMin = "x";
    e.edtEscAxialCen = "43,50";
    e.edtEscAxialInc = " 0.25mm";
    MontaEscalaPadrao(*s);
    EXPECT_EQ(e.NiveisPadrao[7], 43);
    EXPECT_EQ(e.NiveisPadrao[8], 43.25);
    EXPECT_EQ(e.edtEscAxialMax, "60.00");
    EXPECT_EQ(e.edtEscAxialMin, "0.00");
    EXPECT_EQ(e.edtEscAxialCen, "43.00");
    EXPECT_EQ(e.edtEscAxialInc, "0.25");
    // The automatic statistics stay those of the exam.
    EXPECT_EQ(e.EscCentral, 44);
    EXPECT_EQ(e.EscMaximo, 46);
}

TEST(MontaEscalaPadrao, NivelZeroGuardaORaioAnteriorESemRaiosNaoOsToca)
{
    auto s = NovaSessao();
    PreencheAneis(*s, {44});
    auto &e = s->Escala;
    e.RaiosPadrao.fill(-1);
    e.EscPersonalizada = true;
    e.edtEscAxialCen = "7";
    e.edtEscAxialInc = "1";
    MontaEscalaPadrao(*s);
    EXPECT_EQ(e.NiveisPadrao[0], 0);
    EXPECT_EQ(e.RaiosPadrao[0], -1);
    EXPECT_DOUBLE_EQ(e.RaiosPadrao[1], 337.5);

    auto t = NovaSessao();
    PreencheAneis(*t, {44});
    t->Escala.RaiosPadrao.fill(-1);
    MontaEscalaPadrao(*t, true);
    EXPECT_EQ(t->Escala.NiveisPadrao[7], 44);
    EXPECT_EQ(t->Escala.RaiosPadrao[7], -1);
}

TEST(MontaEscalaPadrao, AnelForaDaLinhaNaoELido)
{
    // A last index past 16 must not read into the next meridian's row.
    auto s = NovaSessao();
    PreencheAneis(*s, {44, 44});
    s->MatAng[0] = 40;
    s->MatAnel1[1][0] = 500;  // ring 0 of row 1, right after row 0's ring 16
    MontaEscalaPadrao(*s);
    EXPECT_EQ(s->Escala.EscMaximo, 45);
    EXPECT_FALSE(TemValoresAnel(*NovaSessao()));
    EXPECT_TRUE(TemValoresAnel(*s));
}

TEST(CorLimiar, AzulAteOLimiarInclusiveEVermelhoAcima)
{
    auto s = NovaSessao();
    s->Limiar.Position = 87;  // 43.5 D
    EXPECT_EQ(PixelDe(CorLimiar(*s, 43.49)), PixelDe(kPaletaPadrao[0]));
    EXPECT_EQ(PixelDe(CorLimiar(*s, 43.5)), PixelDe(kPaletaPadrao[0]));
    EXPECT_EQ(PixelDe(CorLimiar(*s, 43.51)), PixelDe(kPaletaPadrao[14]));
}

TEST(FormatoNumero, TextosFixosENumerosIniciais)
{
    const struct { double valor; int casas; const char *texto; } fixos[] = {
        {44, 2, "44.00"}, {0.5, 2, "0.50"}, {-0.004, 2, "0.00"}, {-0.0, 2, "0.00"},
        {-0.01, 2, "-0.01"}, {-0.04, 1, "0.0"}, {39, 1, "39.0"}, {-0.19, 2, "-0.19"},
        {42.5, 0, "42"}, {43.5, 0, "44"}, {-0.5, 0, "0"},  // the numeric map's powers: ties to even
    };
    for (const auto &c : fixos) EXPECT_EQ(FormataFixo(c.valor, c.casas), c.texto) << c.valor;
    // Under a host locale with a decimal comma the texts keep their point.
    const std::string antes = std::setlocale(LC_NUMERIC, nullptr);
    for (const char *local : {"pt_BR.UTF-8", "pt_BR.utf8", "de_DE.UTF-8", "de_DE.utf8"}) {
        if (std::setlocale(LC_NUMERIC, local) == nullptr) continue;
        EXPECT_EQ(FormataFixo(43.5, 2), "43.50") << local;
        EXPECT_DOUBLE_EQ(LeNumeroInicial("43.5"), 43.5) << local;
        break;
    }
    std::setlocale(LC_NUMERIC, antes.c_str());

    const struct { const char *texto; double valor; } lidos[] = {
        {"43,50", 43}, {"1.36", 1.36}, {"", 0}, {"abc", 0}, {" 44.5x", 44.5}, {"-2.5", -2.5}, {".5", 0.5},
        {"inf", 0}, {"-infinity", 0}, {"nan", 0}, {"--5", 0}, {"+-5", 0}, {"-", 0},
    };
    for (const auto &c : lidos) EXPECT_DOUBLE_EQ(LeNumeroInicial(c.texto), c.valor) << c.texto;
}

}  // namespace
}  // namespace vk::mapa
