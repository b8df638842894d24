/*
 * Tests the tabular page helpers. LinhasTabela builds one text row per ring for a given meridian,
 * and MeridianosDaPosicao maps a position to a nasal and a temporal data meridian per module.
 * TextoNiveis and FormataNivel render the 15 scale levels as CRLF lines, and GravaNiveis writes
 * them to a file and reports failures with the path.
 */
#include "ExameSintetico.h"
#include "Tabular.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <sstream>

using namespace vk::mapa;
using namespace vk::mapa::teste;

// A ring shows values only below the last index and with a positive power; every other ring shows
// "0.00". The distance is pixels times 0.02, so ring 4 at 70 px prints 1.40.
TEST(LinhasTabela, AnelComValorSoAbaixoDoUltimoIndice)
{
    auto s = SessaoEsfera(7.5);
    s->MatAng[89] = 5;
    s->MatAnel1[89][2] = -1;  // no positive power
    const auto linhas = LinhasTabela(*s, 90);
    EXPECT_EQ(linhas[0].Disco, "0");
    EXPECT_EQ(linhas[0].Dist, "0.20");  // 10 px x 0.02 mm
    EXPECT_EQ(linhas[0].Raio, "7.50");
    EXPECT_EQ(linhas[0].Dioptria, "45.00");
    EXPECT_EQ(linhas[4].Dist, "1.40");
    for (int j : {2, 5, 6, 15}) {
        EXPECT_EQ(linhas[j].Disco, std::to_string(j));
        EXPECT_EQ(linhas[j].Dist, "0.00") << j;
        EXPECT_EQ(linhas[j].Raio, "0.00") << j;
        EXPECT_EQ(linhas[j].Dioptria, "0.00") << j;
    }
    // Ring 16 never appears; ring 15 of a full meridian does.
    const auto completas = LinhasTabela(*s, 270);
    EXPECT_EQ(completas[15].Dioptria, "45.00");
    EXPECT_EQ(LinhasTabela(*s, 450)[5].Dioptria, "0.00");  // 450 is meridian 90
}

// In the axial module the nasal meridian is the position itself and the temporal one is 180
// degrees on. In the tangential module they are 360 - position and 180 - position, with 0 written
// as 360.
TEST(MeridianosDaPosicao, ListasNasalETemporal)
{
    const struct {
        int posicao;
        Modulo modulo;
        int nasal, temporal;
    } casos[] = {
        {1, Modulo::Axial, 1, 181},         {90, Modulo::Axial, 90, 270},
        {180, Modulo::Axial, 180, 360},     {30, Modulo::Tangencial, 330, 150},
        {180, Modulo::Tangencial, 180, 360}, {90, Modulo::Tangencial, 270, 90},
    };
    for (const auto &c : casos) {
        const auto m = MeridianosDaPosicao(c.posicao, c.modulo);
        EXPECT_EQ(m.Nasal, c.nasal) << c.posicao;
        EXPECT_EQ(m.Temporal, c.temporal) << c.posicao;
    }
}

TEST(Niveis, ArquivoDeNiveis)
{
    const struct {
        double centro, passo;
        const char *primeira, *ultima;
    } casos[] = {{44, 0.5, "40.50", "47.50"}, {9, 1, "02.00", "16.00"}, {1, 1, "-06.00", "08.00"},
                 {100, 0.25, "98.25", "101.75"}};
    for (const auto &c : casos) {
        EscalaPadrao escala;
        // Level i is the centre plus (i - 7) steps, so level 7 is the centre.
        for (int i = 0; i < kClassesPadrao; ++i) escala.NiveisPadrao[i] = c.centro + (i - 7) * c.passo;
        const std::string texto = TextoNiveis(escala);
        const std::string primeira = std::string(c.primeira) + "\r\n";
        // Levels print with two decimals and at least two integer digits, padded with zero,
        // keeping the sign in front ("-06.00").
        EXPECT_EQ(texto.substr(0, primeira.size()), primeira) << c.centro;
        const std::string ultima = std::string(c.ultima) + "\r\n";
        EXPECT_EQ(texto.substr(texto.size() - ultima.size()), ultima) << c.centro;
        size_t linhas = 0;
        for (size_t p = 0; (p = texto.find("\r\n", p)) != std::string::npos; p += 2) ++linhas;
        EXPECT_EQ(linhas, 15u);
    }
    // A tiny negative value rounds to zero and prints without a minus sign.
    EXPECT_EQ(FormataNivel(-0.001), "00.00");
}

TEST(Niveis, GravaNiveisSubstituiOArquivoInteiro)
{
    QTemporaryDir pasta;
    const std::filesystem::path arquivo = pasta.filePath("niveis.nvl").toStdString();
    { std::ofstream(arquivo) << "conteudo antigo muito mais longo que o novo arquivo de niveis\n"; }
    EscalaPadrao escala;
    for (int i = 0; i < kClassesPadrao; ++i) escala.NiveisPadrao[i] = 44 + (i - 7) * 0.5;
    ASSERT_FALSE(GravaNiveis(arquivo, escala));
    std::ifstream entrada(arquivo, std::ios::binary);
    std::stringstream lido;
    lido << entrada.rdbuf();
    EXPECT_EQ(lido.str(), TextoNiveis(escala));
    EXPECT_FALSE(std::filesystem::exists(arquivo.string() + ".tmp"));

    const auto erro = GravaNiveis(pasta.filePath("nao/existe/niveis.nvl").toStdString(), escala);
    ASSERT_TRUE(erro);
    EXPECT_NE(erro->find("niveis.nvl"), std::string::npos);
}
