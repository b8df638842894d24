// Pictures of the main window, the progress box and the About box for a
// person to look at: written only when VK_CAPTURAS names a folder.
#include "Ajuda.h"
#include "Arte.h"
#include "DescobertaInicial.h"
#include "JanelaAjuda.h"
#include "DialogosRoteiro.h"
#include "Fixture.h"
#include "TfrmIniciando.h"
#include "TfrmPrincipal.h"
#include "TfrmSobre.h"

#include <QPainter>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(Capturas, MainWindowProgressBoxAndAboutBox)
{
    const char *pasta = std::getenv("VK_CAPTURAS");
    if (pasta == nullptr) GTEST_SKIP() << "set VK_CAPTURAS to a folder to write the pictures";
    const QString destino = QString::fromLocal8Bit(pasta);

    teste::Instalacao inst;
    inst.configura();
    inst.medicos("Dra. Ana\n");
    vk::ArmazemRegionalMemoria regional;
    vk::ServicoTelaMemoria tela;
    vk::ServicoBarraTarefasMemoria barra;
    vk::DialogosRoteiro dialogos;
    vk::Programa programa(inst.pasta, {regional, tela, barra});
    vk::FormulariosPrincipal formularios;
    struct SemPassos : vk::PassosIniciando {
        void mostra() override {}
        void marcaPasso(int) override {}
        void progresso(int) override {}
        void espera(std::chrono::milliseconds) override {}
        void fecha() override {}
    } semPassos;
    formularios.criaIniciando = [&](QWidget *) { return &semPassos; };
    vk::TfrmPrincipal janela(programa, formularios, [](const auto &, int) { return std::nullopt; });
    janela.resize(800, 600);
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    EXPECT_TRUE(janela.grab().save(destino + "/principal.png"));
    {
        QImage estados(4 * 130, 50, QImage::Format_ARGB32_Premultiplied);
        estados.fill(QColor(209, 209, 209));
        QPainter p(&estados);
        const vk::arte::EstadoBotao todos[] = {vk::arte::EstadoBotao::Normal, vk::arte::EstadoBotao::Foco,
                                               vk::arte::EstadoBotao::Baixo, vk::arte::EstadoBotao::Cima};
        for (int i = 0; i < 4; ++i) p.drawImage(8 + 130 * i, 8, vk::arte::Botao("Calibração", QSize(122, 33), todos[i]));
        p.end();
        EXPECT_TRUE(estados.save(destino + "/botoes.png"));
    }

    vk::TfrmIniciando iniciando;
    iniciando.marcaPasso(1);
    iniciando.progresso(50);
    iniciando.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&iniciando));
    EXPECT_TRUE(iniciando.grab().save(destino + "/iniciando.png"));
    iniciando.hide();

    vk::TfrmSobre sobre(QStringList{"Detecção de anéis por gradiente radial", "2.3.0"}, std::nullopt);
    sobre.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sobre));
    EXPECT_TRUE(sobre.grab().save(destino + "/sobre.png"));
    sobre.hide();

    vk::AjudaHtml ajuda(QStringLiteral(VK_AJUDA));
    ajuda.abreContexto(nullptr, vk::kAjudaPrincipal, 7);
    ASSERT_NE(ajuda.janela(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ajuda.janela()));
    EXPECT_TRUE(ajuda.janela()->grab().save(destino + "/ajuda.png"));
}

}  // namespace
