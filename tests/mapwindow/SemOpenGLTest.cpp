// The map window on a computer without OpenGL (a remote session without
// GLX; here Qt's offscreen platform without an X display, forced for this
// executable): it opened the 3D chart regardless and crashed on its
// missing context.
#include "Grafico3D.h"
#include "JanelaDeTeste.h"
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

    QTemporaryDir pasta;
    const teste::Janela j(pasta.path().toStdString());
    const auto &janela = j.janela;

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
