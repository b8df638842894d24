/*
 * Tests the help layer. AjudaHtml turns a help file and a context number into an HTML page, using
 * a contextos.ini inside that file's folder. It shows the page in a single JanelaAjuda, which is
 * reparented to whichever window asks for help, and a missing folder is reported through the
 * dialog service instead. A second fixture checks that F1, or a button that calls pressionaF1,
 * sends the focused control's context, or failing that its window's, to the installed
 * ServicoAjuda. AjudaGravada installs itself when constructed and uninstalls when destroyed, so it
 * only records requests made during its lifetime.
 */
#include "Ajuda.h"
#include "DialogosRoteiro.h"
#include "JanelaAjuda.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Records each help request instead of showing anything. Because it installs itself on
// construction and clears the installation on destruction, it must outlive every key press whose
// requests a test checks.
struct AjudaGravada : vk::ServicoAjuda {
    struct Pedido { QString arquivo; int contexto; };  // contexto 0: contents
    std::vector<Pedido> pedidos;
    AjudaGravada() { vk::instalaAjuda(this); }
    ~AjudaGravada() override { vk::instalaAjuda(nullptr); }
    void abreConteudo(QWidget *, const QString &arquivo) override { pedidos.push_back({arquivo, 0}); }
    void abreContexto(QWidget *, const QString &arquivo, int contexto) override { pedidos.push_back({arquivo, contexto}); }
};

// Writes the bytes in binary mode so the file holds exactly the given text, accented UTF-8
// included. The temporary stream is flushed and closed at the end of the statement, before the
// help object reads the file.
void escreve(const QString &caminho, const std::string &texto)
{
    std::ofstream(caminho.toStdString(), std::ios::binary) << texto;
}

TEST(AjudaHtml, OpensTheMappedPageOrTheContentsForAnUnmappedContext)
{
    QTemporaryDir pasta;
    // The pages go in the folder AjudaPrincipal, which is where the expected paths below have
    // pagina resolve kAjudaPrincipal.
    QDir(pasta.path()).mkpath("AjudaPrincipal");
    const QString base = pasta.path() + "/AjudaPrincipal/";
    escreve(base + "index.html", "<h1>Conteúdo</h1>");
    escreve(base + "principal.html", "<h1>Janela principal</h1>");
    // Context 8 maps to calibracao.html, which is never written. So 8 must fall back to index.html
    // just like the unmapped context 99.
    escreve(base + "contextos.ini", "[CONTEXTOS]\n7=principal.html\n8=calibracao.html\n");
    vk::AjudaHtml ajuda(pasta.path());

    struct Caso { int contexto; QString pagina; };
    for (const Caso &c : {Caso{7, "principal.html"}, Caso{8, "index.html"}, Caso{99, "index.html"}}) {
        SCOPED_TRACE(c.contexto);
        EXPECT_EQ(ajuda.pagina(vk::kAjudaPrincipal, c.contexto), base + c.pagina);
    }
    // No folder exists for kAjudaAxial, so pagina gives an empty string rather than a path.
    EXPECT_TRUE(ajuda.pagina(vk::kAjudaAxial, 1).isEmpty());

    QWidget janela;
    // The first request creates the window on demand; it must be visible and showing the mapped
    // file.
    ajuda.abreContexto(&janela, vk::kAjudaPrincipal, 7);
    ASSERT_NE(ajuda.janela(), nullptr);
    EXPECT_TRUE(ajuda.janela()->isVisible());
    EXPECT_EQ(ajuda.janela()->paginaAtual().toLocalFile(), base + "principal.html");
    // Checks that the browser really loaded the file's text, not merely that its URL was set.
    EXPECT_TRUE(ajuda.janela()->navegador()->toPlainText().contains("Janela principal"));
}

// A dialog's help must belong to the dialog to be usable while it runs
// modally; the program keeps one help window, which follows the window that
// asks and goes away with it.
TEST(AjudaHtml, TheOneHelpWindowFollowsTheWindowThatAsksAndDiesWithIt)
{
    QTemporaryDir pasta;
    QDir(pasta.path()).mkpath("AjudaPrincipal");
    const QString base = pasta.path() + "/AjudaPrincipal/";
    escreve(base + "index.html", "<h1>Conteúdo</h1><a href=\"medicos.html\">Médicos</a>");
    escreve(base + "medicos.html", "<h1>Médicos</h1>");
    escreve(base + "contextos.ini", "[CONTEXTOS]\n15=medicos.html\n");
    vk::AjudaHtml ajuda(pasta.path());

    QWidget principal;
    ajuda.abreConteudo(&principal, vk::kAjudaPrincipal);
    // A QPointer turns null when its window is destroyed. That is how the end of the test sees the
    // help window go away with the dialog.
    const QPointer<vk::JanelaAjuda> janela = ajuda.janela();
    ASSERT_FALSE(janela.isNull());
    EXPECT_EQ(janela->parentWidget(), &principal);

    auto *dialogo = new QDialog(&principal);
    auto *campo = new QLineEdit(dialogo);
    // The request comes from a control inside the dialog, and the help window is expected to move
    // to the dialog itself, not to the control.
    ajuda.abreContexto(campo, vk::kAjudaPrincipal, 15);
    EXPECT_EQ(ajuda.janela(), janela.data());
    EXPECT_EQ(janela->parentWidget(), dialogo);
    EXPECT_TRUE(janela->isVisible());
    // The contents page visited earlier is still in the browser history. This proves the same
    // window was moved rather than recreated.
    EXPECT_TRUE(janela->navegador()->isBackwardAvailable()) << "the history goes along";

    // Asked from inside the help window: it stays the dialog's.
    ajuda.abreConteudo(janela->navegador(), vk::kAjudaPrincipal);
    // The browser lives inside the help window, so a request from it must not reparent the window;
    // the window stays the dialog's.
    ASSERT_FALSE(janela.isNull());
    EXPECT_EQ(janela->parentWidget(), dialogo);
    EXPECT_EQ(janela->paginaAtual().toLocalFile(), base + "index.html");

    // Deleting the dialog deletes its child help window. After that, janela() must be null, and
    // the next request builds a fresh window parented to principal.
    delete dialogo;
    EXPECT_TRUE(janela.isNull());
    EXPECT_EQ(ajuda.janela(), nullptr);
    ajuda.abreConteudo(&principal, vk::kAjudaPrincipal);
    ASSERT_NE(ajuda.janela(), nullptr);
    EXPECT_EQ(ajuda.janela()->parentWidget(), &principal);
}

TEST(AjudaHtml, AMissingHelpFileIsReportedNotShownBlank)
{
    QTemporaryDir pasta;
    vk::DialogosRoteiro dialogos;
    vk::AjudaHtml ajuda(pasta.path());
    // With no parent and no folder, nothing opens. Exactly one message naming the missing file is
    // recorded by DialogosRoteiro.
    ajuda.abreConteudo(nullptr, vk::kAjudaTangencial);
    EXPECT_EQ(ajuda.janela(), nullptr);
    ASSERT_EQ(dialogos.mensagens().size(), 1);
    EXPECT_TRUE(dialogos.mensagens()[0].contains("AjudaTangencial"));
}

class TeclaAjudaTest : public ::testing::Test {
protected:
    // Installs the F1 handling on the application before each test. The member gravada is already
    // built and installed by then, because fixture members are constructed before SetUp runs.
    void SetUp() override { vk::instalaTeclaAjuda(*qApp); }
    AjudaGravada gravada;
};

TEST_F(TeclaAjudaTest, F1OpensTheContextOfTheFocusedControlOrOfItsForm)
{
    QWidget janela;
    auto *nome = new QLineEdit(&janela);
    auto *tabela = new QLineEdit(&janela);
    auto *botaoAjuda = new QPushButton("Ajuda", &janela);
    auto *layout = new QVBoxLayout(&janela);
    layout->addWidget(nome);
    layout->addWidget(tabela);
    layout->addWidget(botaoAjuda);
    // The window's context 15 serves any control without its own; tabela overrides it with 8.
    vk::defineContextoAjuda(&janela, 15);
    vk::defineContextoAjuda(tabela, 8);
    QObject::connect(botaoAjuda, &QPushButton::clicked, botaoAjuda, [botaoAjuda] { vk::pressionaF1(botaoAjuda); });
    janela.show();
    janela.activateWindow();
    // Key clicks reach the focused control only once the window is active, so the test stops if
    // activation never happens.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));

    nome->setFocus();
    QTest::keyClick(nome, Qt::Key_F1);
    tabela->setFocus();
    QTest::keyClick(tabela, Qt::Key_F1);
    // The "Ajuda" button does not take the focus from the control in use.
    botaoAjuda->setFocusPolicy(Qt::NoFocus);
    nome->setFocus();
    QTest::mouseClick(botaoAjuda, Qt::LeftButton);

    // Switches the window's help file while keeping its context, so the next F1 sends kAjudaAxial
    // with 15.
    vk::defineArquivoAjuda(&janela, vk::kAjudaAxial);
    QTest::keyClick(nome, Qt::Key_F1);

    // There are four requests in order: nome inherits 15, tabela sends 8, the button click sends
    // 15, and after the file change kAjudaAxial is sent with 15.
    ASSERT_EQ(gravada.pedidos.size(), 4u);
    const std::pair<QString, int> esperados[] = {
        {vk::kAjudaPrincipal, 15}, {vk::kAjudaPrincipal, 8}, {vk::kAjudaPrincipal, 15}, {vk::kAjudaAxial, 15}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(gravada.pedidos[i].arquivo, esperados[i].first) << i;
        EXPECT_EQ(gravada.pedidos[i].contexto, esperados[i].second) << i;
    }
}

TEST_F(TeclaAjudaTest, AFormWithoutContextOpensTheContents)
{
    QLineEdit campo;
    campo.show();
    campo.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&campo));
    // A lone widget with no context must ask for the contents, which AjudaGravada records as
    // context 0.
    QTest::keyClick(&campo, Qt::Key_F1);
    ASSERT_EQ(gravada.pedidos.size(), 1u);
    EXPECT_EQ(gravada.pedidos[0].contexto, 0);
}

}  // namespace
