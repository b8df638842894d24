// The printed report of every page kind, written as a PDF and read back as
// text, and as a picture to look at.
#include "Calculo.h"
#include "ExamesSinteticos.h"
#include "JanelaMapa.h"
#include "Preparacao.h"
#include "Relatorio.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <fstream>
#include <memory>

namespace vk::mapa {
namespace {

std::string PdfComoTexto(const std::filesystem::path &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QString::fromStdString(pdf.string()), QStringLiteral("-")});
    if (!p.waitForFinished(20000)) return {};
    return p.readAllStandardOutput().toStdString();
}

struct Janela {
    explicit Janela(Modulo modulo, const std::filesystem::path &pasta)
    {
        teste::Torico({a1, a2, ang}, 30);
        ArgumentosSessao arg;
        arg.MatAnel1 = &a1;
        arg.MatAnel2 = &a2;
        arg.MatAng = &ang;
        arg.CentroX = 320;
        arg.CentroY = 240;
        arg.FatorCorrecao = 0.02;
        arg.ModuloMapa = modulo;
        arg.DadosPac = "Maria da Silva\r\nID-7\r\nRG 123\r\nOlho Esquerdo\r\n01/02/2024\r\n10:20\r\nDr. Souza\r\n";
        PreparaSessao(sessao, arg);
        EntradaJanela entrada;
        entrada.pastaPrograma = pasta;
        janela = std::make_unique<TfrmMapa>(sessao, entrada, nullptr);
        janela->show();
        QApplication::processEvents();
    }
    TMatrizAngAnel a1{}, a2{};
    TMatrizAng ang{};
    Sessao sessao;
    std::unique_ptr<TfrmMapa> janela;
};

TEST(Relatorio, CadaTipoDePaginaEmPdfComTextoReal)
{
    QTemporaryDir pasta;
    const std::filesystem::path dir = pasta.path().toStdString();
    std::ofstream(dir / "DadosClinica.ini") << "[DADOS]\nNome=Clínica Boa Visão\nEndereco=Rua A, 10\nFone=5555\n";
    auto j = std::make_unique<Janela>(Modulo::Axial, dir);
    // A pinned reading on the colour map shows in the report's probe frame.
    j->janela->SondaCor(246 + 58, 185);
    j->janela->Clique(246 + 58, 185, Qt::LeftButton, false);
    const struct { int tipo; const char *nome; } tipos[] = {
        {1, "Color"}, {2, "3D"}, {3, "Threshold"}, {4, "Tabular"}, {5, "Numérico"}, {6, "Absoluto"}};
    for (const auto &t : tipos) {
        SCOPED_TRACE(t.nome);
        const DadosRelatorio dados = j->janela->DadosDoRelatorio(t.tipo);
        const auto pdf = dir / ("relatorio" + std::to_string(t.tipo) + ".pdf");
        ASSERT_FALSE(GravaRelatorio(pdf, dados).has_value());
        const std::string texto = PdfComoTexto(pdf);
        EXPECT_NE(texto.find("Maria da Silva"), std::string::npos);
        EXPECT_NE(texto.find("Clínica Boa Visão"), std::string::npos);
        EXPECT_NE(texto.find(t.nome), std::string::npos);
        EXPECT_NE(texto.find(j->sessao.Rotulos[0].MaisCurvo), std::string::npos);
        EXPECT_NE(texto.find("Dr. Souza"), std::string::npos);
        EXPECT_EQ(texto.find("43.") != std::string::npos && t.tipo == 1 ? texto.find("Ângulo:") != std::string::npos
                                                                          : true,
                  true);
        EXPECT_EQ(texto.find("KISA %:") != std::string::npos, t.tipo == 1);
        EXPECT_FALSE(GravaRelatorio(std::filesystem::path("/tmp") / ("mapwindow_relatorio" + std::to_string(t.tipo) +
                                                                     ".png"),
                                    dados)
                         .has_value());
    }
}

TEST(Relatorio, TangencialSemIndicesEPastaSemEscritaAindaAbre)
{
    // A program folder that cannot be written: the window still opens and
    // the 3D page has its surface.
    auto j = std::make_unique<Janela>(Modulo::Tangencial, "/proc/nao-gravavel");
    EXPECT_TRUE(j->janela->Grafico3DCarregado());
    QTemporaryDir pasta;
    const auto pdf = std::filesystem::path(pasta.path().toStdString()) / "t.pdf";
    ASSERT_FALSE(GravaRelatorio(pdf, j->janela->DadosDoRelatorio(1)).has_value());
    const std::string texto = PdfComoTexto(pdf);
    EXPECT_NE(texto.find("Mapa Tangencial"), std::string::npos);
    EXPECT_EQ(texto.find("KISA"), std::string::npos);
    EXPECT_NE(GravaRelatorio("/proc/nao-existe/x.pdf", j->janela->DadosDoRelatorio(1)), std::nullopt);
}

}  // namespace
}  // namespace vk::mapa
