// Pictures of the doctors registry, the tools dialog and the calibration
// as the main window opens them on the demo installation, for a person to
// look at: written only when VK_CAPTURAS names a folder.
#include "DescobertaInicial.h"
#include "DialogosRoteiro.h"
#include "Formularios.h"
#include "Sequencias.h"
#include "TBtnImage.h"
#include "TfrmPrincipal.h"

#include <QApplication>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Clicks a main window button and, once its dialog is up, runs `olha` on it
// and closes it.
void abreEOlha(vk::TfrmPrincipal &janela, const char *botao, const std::function<void(QWidget *)> &olha)
{
    // `visto` is set only inside the timer callback, after `olha` has run on a dialog. If no modal
    // dialog was up when the timer fired, it stays false and the check after the click fails.
    bool visto = false;
    // The timer is armed before the click because the click runs the dialog's modal loop and does
    // not return until the dialog closes. The 400 ms single shot fires inside that loop, while the
    // dialog should be the active modal widget.
    QTimer::singleShot(400, [&] {
        QWidget *dialogo = QApplication::activeModalWidget();
        // An ASSERT in a lambda returns only from the lambda, so a missing dialog skips `olha` and
        // leaves `visto` false instead of dereferencing null below.
        ASSERT_NE(dialogo, nullptr) << botao;
        olha(dialogo);
        visto = true;
        // Closing the dialog ends its modal loop, which lets the clicking line return.
        dialogo->close();
    });
    janela.findChild<vk::TBtnImage *>(botao)->clicked();
    EXPECT_TRUE(visto) << botao;
}

TEST(Capturas, DoctorsToolsAndCalibrationOnTheDemoInstallation)
{
    const char *pasta = std::getenv("VK_CAPTURAS");
    // Unlike the shell captures, nothing is drawn at all without the variable.
    if (pasta == nullptr) GTEST_SKIP() << "set VK_CAPTURAS to a folder to write the pictures";
    const QString destino = QString::fromLocal8Bit(pasta);

    vk::ArmazemRegionalMemoria regional;
    vk::ServicoTelaMemoria tela;
    vk::ServicoBarraTarefasMemoria barra;
    vk::Programa programa(VK_DEMO, {regional, tela, barra});
    vk::FormulariosPrincipal formularios = vk::FormulariosDoPrograma();
    // A start-up progress whose every step does nothing, so discovery shows no box and waits for
    // nothing.
    struct SemPassos : vk::PassosIniciando {
        void mostra() override {}
        void marcaPasso(int) override {}
        void progresso(int) override {}
        void espera(std::chrono::milliseconds) override {}
        void fecha() override {}
    } semPassos;
    formularios.criaIniciando = [&](QWidget *) { return &semPassos; };
    vk::TfrmPrincipal janela(programa, formularios,
                             [](const std::filesystem::path &p, int tipo) { return vk::LeInfoModulo(p, tipo); });
    janela.resize(800, 600);
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    // Modules are discovered before any button is clicked, so the dialogs see the demo
    // installation's modules.
    janela.DescobreModulos();

    abreEOlha(janela, "BtnImage2", [&](QWidget *d) { EXPECT_TRUE(d->grab().save(destino + "/medicos.png")); });
    abreEOlha(janela, "BtnImage4", [&](QWidget *d) {
        auto *paginas = d->findChild<QTabWidget *>("PageControl1");
        // Pages 0, 1, 2 and 4 are each saved under their index, for example page 4 as
        // ferramentas4.png.
        for (int i : {0, 1, 2, 4}) {
            paginas->setCurrentIndex(i);
            EXPECT_TRUE(d->grab().save(destino + QString("/ferramentas%1.png").arg(i)));
        }
    });
    abreEOlha(janela, "BtnImage3", [&](QWidget *d) {
        EXPECT_TRUE(d->grab().save(destino + "/calibracao.png"));
        // The button's click slot is called by name through the meta-object system. The two qWait
        // calls keep events flowing for 500 ms and then 1000 ms more, so the later pictures show
        // the dialog after it has moved on.
        QMetaObject::invokeMethod(d->findChild<QWidget *>("btnNext"), "click");
        QTest::qWait(500);
        EXPECT_TRUE(d->grab().save(destino + "/calibracao_girando.png"));
        QTest::qWait(1000);
        EXPECT_TRUE(d->grab().save(destino + "/calibracao_esfera2.png"));
    });
}

}  // namespace
