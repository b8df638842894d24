// The help window opened from the main window, with the program's own pages:
// F1 and the "Ajuda" button again while it is open, from inside it too.
#include "Ajuda.h"
#include "FixturePrincipal.h"
#include "JanelaAjuda.h"
#include "TBtnImage.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

// The help service of the program, installed for one test.
struct AjudaInstalada : vk::AjudaHtml {
    AjudaInstalada() : vk::AjudaHtml(QStringLiteral(VK_AJUDA))
    {
        vk::instalaAjuda(this);
        vk::instalaTeclaAjuda(*qApp);
    }
    ~AjudaInstalada() override { vk::instalaAjuda(nullptr); }
};

int janelasAjudaVisiveis()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets()) n += qobject_cast<vk::JanelaAjuda *>(w) && w->isVisible();
    return n;
}

QString paginaAberta(const vk::AjudaHtml &ajuda)
{
    return ajuda.janela() ? QFileInfo(ajuda.janela()->paginaAtual().toLocalFile()).fileName() : QString();
}

TEST(AjudaDaJanelaPrincipal, F1AndTheAjudaButtonWhileTheHelpIsOpenKeepOneHelpWindow)
{
    teste::JanelaPrincipal principal;
    AjudaInstalada ajuda;
    ASSERT_TRUE(principal.mostra());
    vk::TfrmPrincipal &janela = *principal.janela;
    const QString paginaPrincipal = QFileInfo(ajuda.pagina(vk::kAjudaPrincipal, 7)).fileName();
    ASSERT_NE(paginaPrincipal, "index.html");

    QTest::keyClick(&janela, Qt::Key_F1);
    ASSERT_NE(ajuda.janela(), nullptr);
    const QPointer<vk::JanelaAjuda> aberta = ajuda.janela();
    EXPECT_EQ(aberta->parentWidget(), &janela);
    EXPECT_EQ(paginaAberta(ajuda), paginaPrincipal);
    EXPECT_EQ(janelasAjudaVisiveis(), 1);

    // F1 inside the help window: the same window, still the main window's.
    QTest::keyClick(aberta->navegador(), Qt::Key_F1);
    ASSERT_FALSE(aberta.isNull());
    EXPECT_EQ(ajuda.janela(), aberta.data());
    EXPECT_EQ(aberta->parentWidget(), &janela);
    EXPECT_EQ(janelasAjudaVisiveis(), 1);

    // The main window's "Ajuda" button turns the same window to the contents.
    auto *botaoAjuda = janela.findChild<vk::TBtnImage *>("BtnImage6");
    ASSERT_NE(botaoAjuda, nullptr);
    QTest::mouseClick(botaoAjuda, Qt::LeftButton, {}, botaoAjuda->rect().center());
    EXPECT_EQ(ajuda.janela(), aberta.data());
    EXPECT_EQ(paginaAberta(ajuda), "index.html");
    EXPECT_EQ(janelasAjudaVisiveis(), 1);

    // Escape closes it; F1 afterwards opens a new one.
    QTest::keyClick(aberta->navegador(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return aberta.isNull(); }));
    EXPECT_EQ(ajuda.janela(), nullptr);
    EXPECT_EQ(janelasAjudaVisiveis(), 0);
    QTest::keyClick(&janela, Qt::Key_F1);
    ASSERT_NE(ajuda.janela(), nullptr);
    EXPECT_EQ(janelasAjudaVisiveis(), 1);

    // Closing the program takes the help window with it.
    const QPointer<vk::JanelaAjuda> segunda = ajuda.janela();
    EXPECT_TRUE(janela.close());
    principal.janela.reset();
    EXPECT_TRUE(segunda.isNull());
    EXPECT_EQ(janelasAjudaVisiveis(), 0);
}

}  // namespace
