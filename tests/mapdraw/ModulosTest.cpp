// Axial.so and Tangencial.so loaded by path, as the program loads them:
// InfoMapa's exact bytes and Visualizar's picture, result and manners.
#include "ExamesSinteticos.h"
#include "Exportacoes.h"
#include "Modulo.h"
#include "vkfluxo.hpp"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace {

// Opened through the program's own loader.
struct Modulo {
    // Builds the module's path from the VK_MODULOS directory and the file name; the path is kept
    // so later checks can read the same file's export table, and the tests print motivo whenever
    // the library did not open.
    explicit Modulo(const char *nome) : caminho(std::string(VK_MODULOS) + "/" + nome)
    {
        biblioteca = vk::Modulo::Abre(caminho, &motivo);
    }
    // Looks up an exported entry by name as the given function-pointer type; the tests compare the
    // result with nullptr before calling it.
    template <typename T> T entrada(const char *nome) { return biblioteca.Entrada<T>(nome); }
    std::string caminho;
    std::string motivo;
    vk::Modulo biblioteca;
};

// Value-initialised arrays plus a fixed pupil box, kept in one object so a single memcmp over
// sizeof(Exame) can check that a call changed none of its inputs; arrays() hands the three arrays
// to the synthetic exam builders.
struct Exame {
    TMatrizAngAnel MatAnel1{}, MatAnel2{};
    TMatrizAng MatAng{};
    TPupila Pupila{300, 220, 340, 260};
    vk::teste::ArraysExame arrays() { return {MatAnel1, MatAnel2, MatAng}; }
};

// Each module writes its name, two numbers and a version as four CRLF-ended lines, byte for byte.
TEST(Modulos, InfoMapaEscreveAsQuatroLinhas)
{
    const struct { const char *arquivo, *texto; } casos[] = {
        {"Axial.so", "Mapa Axial\r\n1\r\n6\r\n1.4.0.0\r\n"},
        {"Tangencial.so", "Mapa Tangencial\r\n1\r\n6\r\n1.1.0.0\r\n"},
    };
    for (const auto &c : casos) {
        Modulo m(c.arquivo);
        ASSERT_TRUE(m.biblioteca) << m.motivo;
        auto info = m.entrada<TInfoMapa>("InfoMapa");
        ASSERT_NE(info, nullptr);
        vk::FluxoMemoria saida;
        EXPECT_EQ(info(saida.fluxo()), 1);
        const auto &b = saida.dados();
        EXPECT_EQ(std::string(b.begin(), b.end()), c.texto);
        // With no stream the entry writes nothing and reports 0 instead of 1.
        EXPECT_EQ(info(nullptr), 0);
    }
}

// Only the contract's entries leave a map module, under their exact C
// names: a renamed entry is missing, an internal one leaking is extra.
TEST(Modulos, ExportamSoAsEntradasDoContratoComOsNomesExatos)
{
    // obrigatorias must be exported; contrato is the full allowed set, so any other exported C
    // name fails the second loop.
    const std::set<std::string> obrigatorias = {"InfoMapa", "Visualizar", "ProcessaMapa"};
    const std::set<std::string> contrato = {"InfoMapa", "Visualizar", "ProcessaMapa", "DefineAcaoExame",
                                            "VKVersaoContrato"};
    for (const char *arquivo : {"Axial.so", "Tangencial.so"}) {
        SCOPED_TRACE(arquivo);
        Modulo m(arquivo);
        ASSERT_TRUE(m.biblioteca) << m.motivo;
        const auto exportadas = teste::Exportacoes(m.caminho);
        ASSERT_TRUE(exportadas);
        const std::set<std::string> nomes = teste::NomesC(*exportadas);
        for (const auto &nome : obrigatorias) {
            EXPECT_TRUE(nomes.count(nome)) << nome;
            // The address the loader resolves for each required entry must lie in this very file
            // (compared by canonical path), not in some other loaded library exporting the same
            // name.
            EXPECT_EQ(teste::ArquivoDe(m.biblioteca.Entrada(nome.c_str())), std::filesystem::canonical(m.caminho)) << nome;
        }
        for (const auto &nome : nomes) EXPECT_TRUE(contrato.count(nome)) << "exports " << nome;
        // The export table must hold no names of the project's own code at all, not even ones
        // outside the C contract.
        EXPECT_EQ(teste::NomesDoProjeto(*exportadas), std::set<std::string>{});
    }
}

TEST(Modulos, VisualizarAxialDevolveOs3mmENaoTocaNosArgumentos)
{
    auto exame = std::make_unique<Exame>();
    // A toric exam with axis 90 and 43 ± 1.5 D gives the expected 44.5 and 41.5 D, a delta of 3.0
    // and a steep radius of 337.5 / 44.5.
    vk::teste::Torico(exame->arrays(), 90, 43.0, 1.5);
    const auto copia = std::make_unique<Exame>(*exame);
    Modulo m("Axial.so");
    ASSERT_TRUE(m.biblioteca) << m.motivo;
    auto visualizar = m.entrada<TVisualizar>("Visualizar");
    ASSERT_NE(visualizar, nullptr);

    vk::FluxoMemoria saida;
    const char prefixo[] = "xyz";
    // With "xyz" already written, the picture must follow it rather than overwrite it, and the
    // check further down expects the stream position back at 0 afterwards.
    vk::escreveBytes(saida.fluxo(), prefixo, 3);  // the picture goes at the current position
    TResultadoVisualizar r{};
    EXPECT_EQ(visualizar(nullptr, saida.fluxo(), nullptr, 320, 240, &exame->MatAnel2, &exame->MatAng,
                         &exame->MatAnel1, &exame->Pupila, &r, 0.02),
              1);
    // Compares the exam against the copy taken before the call, so any write into the rings,
    // angles or pupil is caught.
    EXPECT_EQ(std::memcmp(exame.get(), copia.get(), sizeof(Exame)), 0);
    EXPECT_DOUBLE_EQ(r.KCurvo, 44.5);
    EXPECT_DOUBLE_EQ(r.KPlano, 41.5);
    EXPECT_DOUBLE_EQ(r.RaioCurvo, 337.5 / 44.5);
    EXPECT_DOUBLE_EQ(r.DeltaDioptria, 3.0);
    EXPECT_NEAR(r.EixoCurvo, 90, 2);
    // The flat axis must sit 90 degrees from the steep one, within a thousandth.
    EXPECT_NEAR(r.EixoPlano, r.EixoCurvo + 90, 0.001);
    EXPECT_DOUBLE_EQ(r.MaiorDioptria, 44.5);

    EXPECT_EQ(saida.posicao(), 0);
    const auto &b = saida.dados();
    ASSERT_GT(b.size(), 3u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 3), "xyz");
    QImage imagem;
    // The bitmap starts right after the three prefix bytes and must decode as a 640 x 480, 32-bit
    // picture.
    ASSERT_TRUE(imagem.loadFromData(b.data() + 3, int(b.size() - 3), "BMP"));
    EXPECT_EQ(imagem.size(), QSize(640, 480));
    EXPECT_EQ(imagem.depth(), 32);
}

// The tangential entry takes no correction factor, so it is fetched with its own signature.
TEST(Modulos, VisualizarTangencialSoDevolveAMaiorDioptria)
{
    auto exame = std::make_unique<Exame>();
    vk::teste::Torico(exame->arrays(), 30);
    Modulo m("Tangencial.so");
    ASSERT_TRUE(m.biblioteca) << m.motivo;
    auto visualizar = m.entrada<TVisualizarTangencial>("Visualizar");
    ASSERT_NE(visualizar, nullptr);
    vk::FluxoMemoria saida;
    TResultadoVisualizar r;
    // Filling the result with 0x7F bytes first means the zero checks below prove the module wrote
    // those fields rather than found them zeroed.
    std::memset(&r, 0x7F, sizeof r);
    EXPECT_EQ(visualizar(nullptr, saida.fluxo(), nullptr, 320, 240, &exame->MatAnel2, &exame->MatAng,
                         &exame->MatAnel1, &exame->Pupila, &r),
              1);
    const double campos[] = {r.KCurvo, r.KPlano, r.RaioCurvo, r.RaioPlano,
                             r.DeltaDioptria, r.DeltaRaio, r.EixoCurvo, r.EixoPlano};
    for (double v : campos) EXPECT_EQ(v, 0);
    EXPECT_DOUBLE_EQ(r.MaiorDioptria, 44.5);
    QImage imagem;
    ASSERT_TRUE(imagem.loadFromData(saida.dados().data(), int(saida.dados().size()), "BMP"));
    // The corner pixel, away from any map, is white.
    EXPECT_EQ(imagem.pixel(2, 2), qRgb(255, 255, 255));
}

TEST(Modulos, VisualizarComEntradasRuinsTemResultadoDefinido)
{
    Modulo m("Axial.so");
    ASSERT_TRUE(m.biblioteca) << m.motivo;
    auto visualizar = m.entrada<TVisualizar>("Visualizar");
    auto exame = std::make_unique<Exame>();
    vk::teste::Esfera(exame->arrays());

    // No output stream: nothing to do, nothing written.
    TResultadoVisualizar r{};
    // Without an output stream the call returns 0 at once.
    EXPECT_EQ(visualizar(nullptr, nullptr, nullptr, 320, 240, &exame->MatAnel2, &exame->MatAng, &exame->MatAnel1,
                         &exame->Pupila, &r, 0.02),
              0);

    // A frontal image that is not a bitmap ends the call before any output.
    vk::FluxoMemoria lixo(std::vector<std::uint8_t>{'n', 'a', 'o', ' ', 'b', 'm', 'p'});
    vk::FluxoMemoria saida;
    // A frontal image that does not decode as a bitmap makes the call return 0 with the output
    // still empty.
    EXPECT_EQ(visualizar(nullptr, saida.fluxo(), lixo.fluxo(), 320, 240, &exame->MatAnel2, &exame->MatAng,
                         &exame->MatAnel1, &exame->Pupila, &r, 0.02),
              0);
    EXPECT_EQ(saida.tamanho(), 0);

    // An exam without any ring value: a picture without map, Resultado all 0.
    auto vazio = std::make_unique<Exame>();
    for (auto &a : vazio->MatAng) a = -1;
    std::memset(&r, 0x7F, sizeof r);
    // Every MatAng row is -1, so no ring is read: the call returns 0 yet still writes a decodable
    // picture and zeroes the result.
    EXPECT_EQ(visualizar(nullptr, saida.fluxo(), nullptr, 320, 240, &vazio->MatAnel2, &vazio->MatAng,
                         &vazio->MatAnel1, &vazio->Pupila, &r, 0.02),
              0);
    EXPECT_EQ(r.MaiorDioptria, 0);
    EXPECT_EQ(r.KCurvo, 0);
    QImage imagem;
    EXPECT_TRUE(imagem.loadFromData(saida.dados().data(), int(saida.dados().size()), "BMP"));

    // Null arrays, a centre far off the picture or not a number, a factor
    // of 0, NaN or huge: still a whole picture, and numbers, not NaN; the
    // highest power comes from the rings alone.
    for (const double fator : {0.0, std::nan(""), 1e300}) {
        SCOPED_TRACE(fator);
        vk::FluxoMemoria s1, s2;
        // The first call passes null for every array, the pupil and the result, with the centre
        // far off the picture; the second call uses a NaN centre and no pupil but real rings.
        visualizar(nullptr, s1.fluxo(), nullptr, 1e12, -1e12, nullptr, nullptr, nullptr, nullptr, nullptr, fator);
        std::memset(&r, 0x7F, sizeof r);
        visualizar(nullptr, s2.fluxo(), nullptr, std::nan(""), 240, &exame->MatAnel2, &exame->MatAng,
                   &exame->MatAnel1, nullptr, &r, fator);
        for (vk::FluxoMemoria *s : {&s1, &s2}) {
            QImage imagem;
            EXPECT_TRUE(imagem.loadFromData(s->dados().data(), int(s->dados().size()), "BMP"));
            EXPECT_EQ(imagem.size(), QSize(640, 480));
        }
        const double campos[] = {r.KCurvo,    r.KPlano,    r.RaioCurvo,     r.RaioPlano,    r.DeltaDioptria,
                                 r.DeltaRaio, r.EixoCurvo, r.EixoPlano, r.MaiorDioptria};
        // Each field must be finite whatever the factor, including 0, NaN and 1e300.
        for (double v : campos) EXPECT_TRUE(std::isfinite(v)) << v;
        // The highest power comes from the sphere's rings alone, so it stays 43 D for every
        // factor.
        EXPECT_DOUBLE_EQ(r.MaiorDioptria, 43.0);
    }
}

TEST(Modulos, CarregarChamarDescarregarRepetidamente)
{
    auto exame = std::make_unique<Exame>();
    vk::teste::Esfera(exame->arrays());
    // The iterations alternate Axial, Tangencial, Axial, each with its own Modulo that is dropped
    // at the end of the iteration, so the modules are opened and released several times in turn.
    for (int i = 0; i < 3; ++i) {
        Modulo m(i % 2 ? "Tangencial.so" : "Axial.so");
        ASSERT_TRUE(m.biblioteca) << m.motivo;
        vk::FluxoMemoria saida;
        TResultadoVisualizar r{};
        if (i % 2)
            m.entrada<TVisualizarTangencial>("Visualizar")(nullptr, saida.fluxo(), nullptr, 320, 240,
                                                          &exame->MatAnel2, &exame->MatAng, &exame->MatAnel1,
                                                          &exame->Pupila, &r);
        else
            m.entrada<TVisualizar>("Visualizar")(nullptr, saida.fluxo(), nullptr, 320, 240, &exame->MatAnel2,
                                                 &exame->MatAng, &exame->MatAnel1, &exame->Pupila, &r, 0.02);
        // The sphere gives 43 D through both signatures on every pass.
        EXPECT_EQ(r.MaiorDioptria, 43.0);
    }
}

}  // namespace
