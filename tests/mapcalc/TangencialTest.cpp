/*
 * These tests run ConverteTangencial on synthetic sessions and check four things. Each power
 * becomes potencia × (1 − fator). Points past a meridian's last index in MatAng are zeroed. Point
 * 0 is converted even when that index is negative. Zero or infinite distances, and infinite
 * powers, still leave every result finite.
 */
#include "ExameSintetico.h"
#include "Tangencial.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vk::mapa;
using namespace vk::mapa::teste;

TEST(ConverteTangencial, PotenciasMultiplicadasPorUmMenosOFator)
{
    // Each expected value is potencia × (1 − fator): 43 × 0.98 = 42.14, 40 × 0.5 = 20, and a zero
    // factor leaves 43.17 as it is.
    const struct {
        double fator, potencia, esperada;
    } casos[] = {{0.02, 43.00, 42.14}, {0.02, 50.00, 49.00}, {0, 43.17, 43.17}, {0.5, 40, 20}};
    for (const auto &c : casos) {
        auto s = SessaoSintetica([&](int, int) { return c.potencia; }, c.fator);
        ConverteTangencial(*s);
        // Meridians 0, 179 and 359 and points 0, 1 and 16 cover both ends of the rows and a middle
        // meridian.
        for (int m : {0, 179, 359})
            for (int j : {0, 1, 16}) EXPECT_NEAR(s->MatAnel1[m][j], c.esperada, 1e-9) << c.fator << " " << j;
    }
}

TEST(ConverteTangencial, PontosAlemDoUltimoIndiceZeramEPontoZeroSempreConvertido)
{
    auto s = SessaoEsfera(7.5);  // 45 D
    // Last index 5 keeps points 0..5 converted and zeroes points 6 onwards; index −1 on meridian
    // 11 still converts its point 0.
    s->MatAng[10] = 5;
    s->MatAng[11] = -1;
    ConverteTangencial(*s);
    for (int j = 0; j <= 5; ++j) EXPECT_NEAR(s->MatAnel1[10][j], 45 * 0.98, 1e-9) << j;
    for (int j = 6; j < VK_PONTOS_ANEL; ++j) EXPECT_EQ(s->MatAnel1[10][j], 0) << j;
    EXPECT_NEAR(s->MatAnel1[11][0], 45 * 0.98, 1e-9);
    for (int j = 1; j < VK_PONTOS_ANEL; ++j) EXPECT_EQ(s->MatAnel1[11][j], 0) << j;
}

// Zero distances would divide 0 by 0; the conversion's limit keeps the
// powers finite.
TEST(ConverteTangencial, DistanciasZeroMantemPotenciasFinitas)
{
    // Each case names a kind of damage and a function that applies it to a fresh sphere session
    // before the conversion.
    const struct {
        const char *nome;
        void (*prepara)(Sessao &);
    } casos[] = {
        {"nenhuma linha contribui", [](Sessao &s) { for (int &a : s.MatAng) a = -1; }},
        {"primeiro anel na distancia zero", [](Sessao &s) { for (auto &l : s.MatAnel2) l[1] = 0; }},
        {"um ponto na distancia zero", [](Sessao &s) { s.MatAnel2[7][3] = 0; }},
        {"distancia infinita", [](Sessao &s) { s.MatAnel2[7][3] = INFINITY; }},
        {"potencia infinita", [](Sessao &s) { s.MatAnel1[7][3] = INFINITY; }},
    };
    for (const auto &c : casos) {
        auto s = SessaoEsfera(7.5);
        c.prepara(*s);
        ConverteTangencial(*s);
        for (const auto &linha : s->MatAnel1)
            for (double v : linha) ASSERT_TRUE(std::isfinite(v)) << c.nome;
        // Meridian 7 is the one damaged in several cases, yet its point 0 must still come out as
        // 45 × 0.98.
        EXPECT_NEAR(s->MatAnel1[7][0], 45 * 0.98, 1e-9) << c.nome;
    }
}
