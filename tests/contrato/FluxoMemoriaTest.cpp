/*
 * Checks the in-memory stream behind the module contract through its C function table, and the
 * line helpers built on that stream. A C function from a separate C file confirms that the
 * contract header compiles as C.
 */
#include "vkfluxo.hpp"

#include <gtest/gtest.h>

// Defined in the C file of this folder; it returns VK_VERSAO_CONTRATO, which must be 1.
extern "C" int vk_contrato_compila_em_c(void);

TEST(Contrato, CompilaComoC) { EXPECT_EQ(vk_contrato_compila_em_c(), 1); }

TEST(FluxoMemoria, EscreveLeEPosiciona)
{
    vk::FluxoMemoria m;
    VKFluxo *f = m.fluxo();
    // Six bytes are written, and -2 from the end puts the position at 4, so a read of 8 gets only
    // "ef" and the next read gets 0.
    ASSERT_EQ(f->Escreve(f, "abcdef", 6), 6);
    EXPECT_EQ(f->Tamanho(f), 6);
    EXPECT_EQ(f->Posiciona(f, -2, VK_ORIGEM_FIM), 4);
    char buf[8] = {};
    EXPECT_EQ(f->Le(f, buf, 8), 2);
    EXPECT_STREQ(buf, "ef");
    EXPECT_EQ(f->Le(f, buf, 8), 0);
    // A negative absolute position and an unknown origin code are both refused with -1.
    EXPECT_EQ(f->Posiciona(f, -1, VK_ORIGEM_INICIO), -1);
    EXPECT_EQ(f->Posiciona(f, 0, 7), -1);
    // Writing past the end pads with zeros.
    EXPECT_EQ(f->Posiciona(f, 8, VK_ORIGEM_INICIO), 8);
    EXPECT_EQ(f->Escreve(f, "z", 1), 1);
    ASSERT_EQ(m.dados().size(), 9u);
    EXPECT_EQ(m.dados()[7], 0);
    // Positions and sizes a module gets wrong are refused, not wrapped.
    EXPECT_EQ(f->Posiciona(f, INT64_MAX, VK_ORIGEM_ATUAL), -1);
    EXPECT_EQ(f->Posiciona(f, INT64_MAX, VK_ORIGEM_INICIO), INT64_MAX);
    EXPECT_EQ(f->Escreve(f, "z", 1), -1);
    EXPECT_EQ(m.dados().size(), 9u);
}

TEST(FluxoMemoria, LinhasRebobinamEDividemEmQualquerFimDeLinha)
{
    vk::FluxoMemoria m;
    // Every line ends in CRLF, the empty one and the last included. leLinhas still reads every
    // line back although the write left the position at the end.
    ASSERT_TRUE(vk::escreveLinhas(m.fluxo(), {"Mapa Axial", "1", "", "1.4.0.0"}));
    EXPECT_EQ(std::string(m.dados().begin(), m.dados().end()), "Mapa Axial\r\n1\r\n\r\n1.4.0.0\r\n");
    EXPECT_EQ(vk::leLinhas(m.fluxo()), (std::vector<std::string>{"Mapa Axial", "1", "", "1.4.0.0"}));
    EXPECT_EQ(vk::divideLinhas("a\rb\nc\r\nd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_TRUE(vk::divideLinhas("").empty());
}
