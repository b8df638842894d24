// The map window on a computer without OpenGL (a remote session without
// GLX; here Qt's offscreen platform without an X display, forced for this
// executable): it opened the 3D chart regardless and crashed on its
// missing context.
#include "ExamesSinteticos.h"
#include "Grafico3D.h"
#include "JanelaMapa.h"
#include "Preparacao.h"
#include "Relatorio.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>

#include <memory>

namespace vk::mapa {
namespace {

TEST(SemOpenGL, OGraficoNaoExisteEAJanelaDizPorque)
{
    Grafico3D grafico;
    ASSERT_FALSE(grafico.Disponivel()) << "this executable runs on Qt's offscreen platform, without a display";

    TMatrizAngAnel a1{}, a2{};
    TMatrizAng ang{};
    teste::Torico({a1, a2, ang}, 30);
    ArgumentosSessao arg;
    arg.MatAnel1 = &a1;
    arg.MatAnel2 = &a2;
    arg.MatAng = &ang;
    arg.CentroX = 320;
    arg.CentroY = 240;
    arg.FatorCorrecao = 0.02;
    arg.ModuloMapa = Modulo::Axial;
    arg.DadosPac = "Maria da Silva\r\nID-7\r\nRG 123\r\nOlho Direito\r\n01/02/2024\r\n10:20\r\nDr. Souza\r\n";
    Sessao sessao;
    PreparaSessao(sessao, arg);
    QTemporaryDir pasta;
    EntradaJanela entrada;
    entrada.pastaPrograma = pasta.path().toStdString();
    auto janela = std::make_unique<TfrmMapa>(sessao, entrada, nullptr);
    janela->show();
    QApplication::processEvents();

    EXPECT_FALSE(janela->Grafico3DCarregado());
    const auto *aviso = janela->findChild<QLabel *>(QStringLiteral("lblSem3D"));
    ASSERT_NE(aviso, nullptr);
    EXPECT_TRUE(aviso->text().contains(QStringLiteral("OpenGL")));
    // The 3D page's report has a picture all the same (it says why it has
    // no chart), and the other pages theirs.
    for (const int tipo : {1, 2, 3}) {
        const DadosRelatorio dados = janela->DadosDoRelatorio(tipo);
        EXPECT_FALSE(MapaRelatorio(dados).isNull()) << tipo;
    }
}

}  // namespace
}  // namespace vk::mapa
