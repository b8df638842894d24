/*
 * Tests for the launcher window, driven through the mouse and keyboard against a throwaway
 * installation. The fixture records help requests and start-up progress steps, reads module
 * information from plain text files instead of loading them, and supplies a browser dialog that
 * closes itself. These are all handed to the window through the hooks in `FormulariosPrincipal`.
 * `abre` writes the doctors list, builds `Programa` and then the window, and returns only once the
 * window is exposed and module discovery has finished. Each test then checks what was recorded:
 * forms opened, toolbars built, dialog messages, help requests and the values held by the
 * in-memory services.
 */
#include "Ajuda.h"
#include "DescobertaInicial.h"
#include "DialogosRoteiro.h"
#include "Fixture.h"
#include "TBtnImage.h"
#include "TfrmIniciando.h"
#include "TfrmPrincipal.h"
#include "TfrmSobre.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using teste::Instalacao;
namespace fs = std::filesystem;

// Installs itself as the help service for its whole lifetime and uninstalls on destruction. Being
// a fixture member, it outlives every window a test creates.
struct AjudaGravada : vk::ServicoAjuda {
    std::vector<std::pair<QString, int>> pedidos;  // contents: 0
    AjudaGravada() { vk::instalaAjuda(this); }
    ~AjudaGravada() override { vk::instalaAjuda(nullptr); }
    void abreConteudo(QWidget *, const QString &a) override { pedidos.emplace_back(a, 0); }
    void abreContexto(QWidget *, const QString &a, int c) override { pedidos.emplace_back(a, c); }
};

// Turns each call into one string, so a whole start-up run can be compared with a single list, for
// example "passo 1" or "espera 400".
struct PassosGravados : vk::PassosIniciando {
    QStringList passos;
    void mostra() override { passos << "mostra"; }
    void marcaPasso(int p) override { passos << QString("passo %1").arg(p); }
    void progresso(int v) override { passos << QString::number(v); }
    void espera(std::chrono::milliseconds t) override { passos << QString("espera %1").arg(t.count()); }
    void fecha() override { passos << "fecha"; }
};

// Module information without loading anything: a file's first line of
// text is its information, "|" separating the lines.
std::optional<std::vector<std::string>> leitorFalso(const fs::path &modulo, int)
{
    // The module number is ignored. A missing or empty file gives no information at all, while
    // "Mapa axial|1|6|1.0" gives four strings.
    std::ifstream entrada(modulo);
    std::string texto;
    if (!entrada || !std::getline(entrada, texto)) return std::nullopt;
    std::vector<std::string> linhas;
    std::stringstream partes(texto);
    for (std::string l; std::getline(partes, l, '|');) linhas.push_back(l);
    return linhas;
}

// A browser that the operator closes as soon as it shows.
class NavegadorFalso : public QDialog {
public:
    using QDialog::QDialog;

protected:
    // The close is queued with a zero timer, so it runs once the event loop resumes after the
    // show. With `WA_DeleteOnClose` set by the fixture, the dialog is then deleted as well.
    void showEvent(QShowEvent *evento) override
    {
        QDialog::showEvent(evento);
        QTimer::singleShot(0, this, &QDialog::close);
    }
};

// Member order matters for teardown: `programa` is destroyed before `formularios`, `passos` and
// `ajuda`, which its hooks point into.
class PrincipalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // F1 in the help test is expected to produce a context request, which depends on this
        // being installed on the application.
        vk::instalaTeclaAjuda(*qApp);
        // These are the user's own conventions. The program replaces them while it runs and must
        // restore them when it closes.
        regional.valores = {{"sDecimal", ","}, {"sShortDate", "d.M.yyyy"}};
        // The first text is the main settings and the second the module settings. The capture and
        // processing modules point into the installation folder, where the about-box test writes
        // them.
        inst.configura("TIPO=2\n", "DIGITALIZACAO=" + (inst.pasta / "captura.so").string() +
                                       "\nPROCESSAMENTO=" + (inst.pasta / "proc.so").string() + "\n");
        // One module whose first line is read by `leitorFalso`, so discovery finds exactly one
        // map.
        teste::escreve(inst.modulos / "Axial.so", "Mapa axial|1|6|1.0");
        // Returns the fixture's recorder, which the window does not own.
        formularios.criaIniciando = [this](QWidget *) { return &passos; };
        // Counts every browser the window builds, so tests can tell a newly built browser from one
        // that is reused.
        formularios.criaNavegador = [this](QWidget *pai, vk::Programa &) {
            ++navegadoresCriados;
            auto *d = new NavegadorFalso(pai);
            d->setAttribute(Qt::WA_DeleteOnClose);
            return d;
        };
        formularios.montaBarraMapas = [this](QDialog *, const vk::BarraMapas &b) { barras.push_back(b); };
        // Adding a doctor here lets the browser's doctor check pass on the next click.
        formularios.abreCadastroMedicos = [this](QWidget *, vk::Programa &p) {
            abertos << "medicos";
            p.medicos() << "Dr. Novo";
        };
        formularios.abreCalibracao = [this](QWidget *, vk::Programa &) { abertos << "calibracao"; };
        formularios.abreFerramentas = [this](QWidget *, vk::Programa &) { abertos << "ferramentas"; };
    }

    // The doctors list is written before `Programa` is built. An empty string leaves the
    // installation with no doctor.
    std::unique_ptr<vk::TfrmPrincipal> abre(const std::string &medicos = "Dra. Ana\n")
    {
        inst.medicos(medicos);
        programa = std::make_unique<vk::Programa>(inst.pasta, vk::ServicosPrograma{regional, tela, barra});
        auto janela = std::make_unique<vk::TfrmPrincipal>(*programa, formularios, leitorFalso);
        janela->mostra();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(janela.get()));
        // Discovery runs after the window shows, so returning before it finishes would let tests
        // see an empty toolbar.
        EXPECT_TRUE(QTest::qWaitFor([&] { return janela->modulosDescobertos(); }));
        return janela;
    }

    template <typename T = vk::TBtnImage> T *controle(vk::TfrmPrincipal &j, const char *nome)
    {
        // A missing control is reported but null is still returned. Callers that go on to use it
        // fail on that null.
        auto *c = j.findChild<T *>(nome);
        EXPECT_NE(c, nullptr) << nome;
        return c;
    }

    // Clicks the centre, so the release lands inside the widget and counts as a click.
    void clica(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2)); }

    Instalacao inst;
    vk::ArmazemRegionalMemoria regional;
    vk::ServicoTelaMemoria tela;
    vk::ServicoBarraTarefasMemoria barra;
    vk::DialogosRoteiro dialogos;
    AjudaGravada ajuda;
    PassosGravados passos;
    vk::FormulariosPrincipal formularios;
    std::unique_ptr<vk::Programa> programa;
    int navegadoresCriados = 0;
    std::vector<vk::BarraMapas> barras;
    QStringList abertos;
};

TEST_F(PrincipalTest, TheLauncherShowsItsControlsWhereTheOperatorExpectsThem)
{
    auto janela = abre();
    EXPECT_EQ(janela->windowTitle(), "Topógrafo de Córnea");
    EXPECT_TRUE(janela->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(janela->isFullScreen());
    EXPECT_EQ(janela->palette().color(QPalette::Window), QColor(209, 209, 209));
    EXPECT_EQ(vk::contextoAjuda(janela.get()), 7);

    // Positions are relative to `palco`, not the window. "Image2" starts one pixel left of it and
    // is 802 wide.
    const std::pair<const char *, QRect> posicoes[] = {
        {"BtnImage1", {456, 251, 112, 34}}, {"BtnImage2", {401, 291, 93, 37}}, {"BtnImage3", {320, 341, 122, 33}},
        {"BtnImage4", {269, 393, 145, 33}}, {"BtnImage6", {326, 441, 64, 37}}, {"BtnImage7", {326, 490, 52, 31}},
        {"Image1", {606, 518, 183, 74}},    {"Image2", {-1, 21, 802, 143}}};
    for (const auto &[nome, posicao] : posicoes) {
        auto *w = janela->findChild<QWidget *>(nome);
        ASSERT_NE(w, nullptr) << nome;
        EXPECT_EQ(w->geometry(), posicao) << nome;
        EXPECT_EQ(w->parentWidget(), janela->palco()) << nome;
    }
    EXPECT_EQ(janela->findChild<QWidget *>("Image1")->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(PrincipalTest, AnImageButtonFollowsTheMouseThroughItsFourPictures)
{
    auto janela = abre();
    auto *botao = controle(*janela, "BtnImage3");
    int cliques = 0;
    QObject::connect(botao, &vk::TBtnImage::clicked, [&] { ++cliques; });
    using E = vk::TBtnImage::Estado;
    // The picture at rest; leaving the button must bring this same image back.
    const QImage normal = botao->imagemAtual();

    QEnterEvent entra(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(botao, &entra);
    // Entering switches to the hover state and picture; pressing then moves to `Baixo`, and
    // releasing inside moves to `Cima` and emits one click.
    EXPECT_EQ(botao->estado(), E::Foco);
    EXPECT_NE(botao->imagemAtual(), normal);
    QTest::mousePress(botao, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(botao->estado(), E::Baixo);
    QTest::mouseRelease(botao, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(botao->estado(), E::Cima);
    EXPECT_EQ(cliques, 1);
    QEvent sai(QEvent::Leave);
    QCoreApplication::sendEvent(botao, &sai);
    EXPECT_EQ(botao->estado(), E::Normal);
    EXPECT_EQ(botao->imagemAtual(), normal);

    // Released outside the button: no click.
    QTest::mousePress(botao, Qt::LeftButton, {}, QPoint(5, 5));
    // x=500 lies beyond the 122-pixel width of BtnImage3, so the release is outside the button.
    QTest::mouseRelease(botao, Qt::LeftButton, {}, QPoint(500, 5));
    EXPECT_EQ(cliques, 1);
}

TEST_F(PrincipalTest, TheImageButtonsWorkFromTheKeyboard)
{
    auto janela = abre();
    janela->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(janela.get()));
    // BtnImage5 is not part of the column.
    const char *const ordem[] = {"BtnImage1", "BtnImage2", "BtnImage3", "BtnImage4", "BtnImage6", "BtnImage7"};
    const int n = std::size(ordem);
    auto *primeiro = controle(*janela, ordem[0]);
    primeiro->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(primeiro->hasFocus());

    // Tab and the arrows go down the column and round; Shift+Tab and the
    // other arrows come back up.
    struct Passo { Qt::Key tecla; Qt::KeyboardModifiers modificador; int passo; };
    const Passo passos[] = {{Qt::Key_Tab, Qt::NoModifier, +1},   {Qt::Key_Down, Qt::NoModifier, +1},
                            {Qt::Key_Right, Qt::NoModifier, +1}, {Qt::Key_Backtab, Qt::ShiftModifier, -1},
                            {Qt::Key_Up, Qt::NoModifier, -1},    {Qt::Key_Left, Qt::NoModifier, -1}};
    for (const Passo &p : passos) {
        int atual = 0;
        for (int volta = 0; volta < n; ++volta) {
            QTest::keyClick(QApplication::focusWidget(), p.tecla, p.modificador);
            // Wraps around both ends. With n=6, going back from 0 gives (0-1+6)%6=5, which is
            // BtnImage7. After n presses, focus is back on the first button.
            atual = (atual + p.passo + n) % n;
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            EXPECT_EQ(QApplication::focusWidget()->objectName(), ordem[atual]) << p.tecla << " " << volta;
        }
        EXPECT_EQ(QApplication::focusWidget(), primeiro) << p.tecla;
    }

    // The focused button carries a mark that the others do not.
    auto *botao = controle(*janela, "BtnImage3");
    // Two grabs of the same button, before and after it takes focus. Only the focus mark may
    // differ; the size stays the same.
    const QImage semFoco = botao->grab().toImage();
    botao->setFocus(Qt::TabFocusReason);
    const QImage comFoco = botao->grab().toImage();
    EXPECT_NE(semFoco, comFoco);
    EXPECT_EQ(semFoco.size(), comFoco.size());

    // Enter, Return and Space do what a click does, on every button.
    for (const char *nome : ordem) {
        // BtnImage7 hides the window, which would end the loop early.
        if (std::string(nome) == "BtnImage7") continue;  // closes the window; below
        auto *b = controle(*janela, nome);
        int cliques = 0;
        const auto ligacao = QObject::connect(b, &vk::TBtnImage::clicked, [&] { ++cliques; });
        for (Qt::Key tecla : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
            b->setFocus(Qt::TabFocusReason);
            QTest::keyClick(b, tecla);
        }
        QObject::disconnect(ligacao);
        EXPECT_EQ(cliques, 3) << nome;
    }
    // BtnImage1 opens the browser, which records nothing here, and BtnImage6 records help requests
    // instead. So three entries each come only from BtnImage2, BtnImage3 and BtnImage4.
    EXPECT_EQ(abertos, (QStringList{"medicos", "medicos", "medicos", "calibracao", "calibracao", "calibracao",
                                    "ferramentas", "ferramentas", "ferramentas"}));
    EXPECT_EQ(ajuda.pedidos.size(), 3u);

    // Space goes down while held and clicks on release.
    botao->setFocus(Qt::TabFocusReason);
    // `botao` is BtnImage3. Pressing Space adds nothing; the release adds the tenth entry, a
    // calibration.
    QTest::keyPress(botao, Qt::Key_Space);
    EXPECT_EQ(botao->estado(), vk::TBtnImage::Estado::Baixo);
    EXPECT_EQ(abertos.size(), 9);
    QTest::keyRelease(botao, Qt::Key_Space);
    EXPECT_EQ(abertos.size(), 10);

    auto *sair = controle(*janela, "BtnImage7");
    sair->setFocus(Qt::TabFocusReason);
    QTest::keyClick(sair, Qt::Key_Space);
    EXPECT_FALSE(janela->isVisible());
}

TEST_F(PrincipalTest, StartUpDiscoveryRunsOnceWithItsProgressSteps)
{
    auto janela = abre();
    // The run shows the dialog, marks step 1 with progress 25 and 50, resets to 0, marks step 2,
    // fills to 100, pauses 400 ms, then closes.
    EXPECT_EQ(passos.passos, (QStringList{"mostra", "0", "passo 1", "25", "50", "0", "passo 2", "100", "espera 400",
                                          "fecha"}));
    // The module's second field, "1", shows in the list as "Simples".
    EXPECT_EQ(programa->infoModulos(), (QStringList{"Mapa axial", "Simples", "6", "1.0"}));
    ASSERT_EQ(barras.size(), 1u);
    EXPECT_EQ(barras[0].botoes.size(), 1u);
    // The first browser is built during the launch itself, before any click.
    EXPECT_EQ(navegadoresCriados, 1);  // created at launch

    janela->activateWindow();
    // Lets activation events run, in case activation triggers discovery again.
    QTest::qWait(20);
    janela->DescobreModulos();
    // Still one toolbar, so a second discovery call did not rebuild it.
    EXPECT_EQ(barras.size(), 1u);
}

TEST_F(PrincipalTest, TheBrowserNeedsADoctorAndIsRebuiltWithItsToolbarAfterClosing)
{
    // An empty doctors list makes the browser refuse to open.
    auto janela = abre("");
    auto *navegador = controle(*janela, "BtnImage1");
    clica(navegador);
    ASSERT_EQ(dialogos.mensagens(), QStringList{"Será necessário cadastrar um médico antes de utilizar o navegador."});
    EXPECT_EQ(dialogos.ultimaMensagem()->titulo, "Informação");
    EXPECT_EQ(dialogos.ultimaMensagem()->icone, vk::Icone::Informacao);
    // The refusal creates no new browser; the count stays at the one built at launch.
    EXPECT_EQ(navegadoresCriados, 1);

    clica(controle(*janela, "BtnImage2"));  // the registry adds a doctor
    EXPECT_EQ(abertos, QStringList{"medicos"});

    // The browser made at launch opens, closes and frees itself.
    clica(navegador);
    // The browser closes itself on show and is deleted, so the window's pointer to it becomes
    // null.
    EXPECT_TRUE(QTest::qWaitFor([&] { return janela->navegador() == nullptr; }));
    EXPECT_EQ(navegadoresCriados, 1);
    EXPECT_EQ(dialogos.mensagens().size(), 1);

    // A module installed meanwhile shows up in the rebuilt toolbar.
    teste::escreve(inst.modulos / "Tangencial.so", "Mapa tangencial|1|5|1.0");
    // With the previous browser gone, this click builds a new one together with a new toolbar that
    // includes the module written just above.
    clica(navegador);
    EXPECT_EQ(navegadoresCriados, 2);
    ASSERT_EQ(barras.size(), 2u);
    ASSERT_EQ(barras[1].botoes.size(), 2u);
    EXPECT_EQ(barras[1].botoes[1].legenda, "Tangencial");
    // The list follows the scan, which takes the last name first.
    ASSERT_EQ(programa->infoModulos().size(), 8);
    EXPECT_EQ(programa->infoModulos()[0], "Mapa tangencial");
    EXPECT_EQ(programa->infoModulos()[4], "Mapa axial");
}

TEST_F(PrincipalTest, TheOtherButtonsOpenTheirWindowsTheHelpAndTheMakersAddress)
{
    auto janela = abre();
    clica(controle(*janela, "BtnImage3"));
    clica(controle(*janela, "BtnImage4"));
    EXPECT_EQ(abertos, (QStringList{"calibracao", "ferramentas"}));

    // BtnImage6 asks for the help contents, recorded with context 0. F1 asks for the window's
    // context, 7.
    clica(controle(*janela, "BtnImage6"));
    QTest::keyClick(janela.get(), Qt::Key_F1);
    ASSERT_EQ(ajuda.pedidos.size(), 2u);
    EXPECT_EQ(ajuda.pedidos[0], std::make_pair(vk::kAjudaPrincipal, 0));
    EXPECT_EQ(ajuda.pedidos[1], std::make_pair(vk::kAjudaPrincipal, 7));

    clica(controle<vk::ImagemClicavel>(*janela, "Image1"));
    // Image1 asks the dialog service to open the maker's web address.
    ASSERT_FALSE(dialogos.pedidos.empty());
    EXPECT_EQ(dialogos.pedidos.back().tipo, vk::DialogosRoteiro::Tipo::Endereco);
    EXPECT_EQ(dialogos.pedidos.back().texto, "https://www.vk7315.example");
}

TEST_F(PrincipalTest, ClosingGivesBackTheRegionalValuesTheTaskbarAndTheDisplay)
{
    const auto antes = regional.valores;
    auto janela = abre();
    // While the program runs, the decimal separator is a point, the taskbar is hidden and the
    // display is set to 800x600.
    EXPECT_EQ(regional.valores["sDecimal"], ".");
    EXPECT_TRUE(barra.escondida);
    EXPECT_EQ(tela.atual, (vk::ModoTela{800, 600}));

    clica(controle(*janela, "BtnImage7"));
    EXPECT_FALSE(janela->isVisible());
    // Closing gives back the regional values and the taskbar, but the display stays at 800x600
    // until the window is destroyed.
    EXPECT_EQ(regional.valores, antes);
    EXPECT_FALSE(barra.escondida);
    janela.reset();
    EXPECT_EQ(tela.atual, (vk::ModoTela{1280, 1024}));
}

TEST_F(PrincipalTest, TheAboutBoxShowsTheVersionAndTheModulesInformation)
{
    struct Caso {
        std::optional<std::string> processamento, captura;
        QString procDesc, procVersao, digitNome, digitVersao;
    };
    const Caso casos[] = {
        {std::string("Detecção de anéis|2.0|extra"), std::string("Placa virtual|1.3"), "Detecção de anéis", "2.0",
         "Placa virtual", "1.3"},
        {std::nullopt, std::string("Placa virtual|1.3"), "- - -", "- - -", "Placa virtual", "1.3"},
        {std::string("Só nome"), std::nullopt, "Só nome", "- - -", "- - -", "- - -"},
    };
    for (const auto &c : casos) {
        // Both files are removed first, so a case never sees the file left by the previous one.
        fs::remove(inst.pasta / "proc.so");
        fs::remove(inst.pasta / "captura.so");
        if (c.processamento) teste::escreve(inst.pasta / "proc.so", *c.processamento);
        if (c.captura) teste::escreve(inst.pasta / "captura.so", *c.captura);
        auto janela = abre();
        // Queued before the click, the timer runs inside the about box's event loop while the box
        // is open. The `ASSERT`s in it return only from the lambda.
        QTimer::singleShot(0, [&] {
            auto *sobre = janela->findChild<vk::TfrmSobre *>();
            ASSERT_NE(sobre, nullptr);
            EXPECT_EQ(sobre->windowTitle(), "Sobre o Topógrafo de Córnea ...");
            const std::pair<const char *, QString> rotulos[] = {
                {"lblversao", "1.1.5.0 (07 de agosto de 2008) "}, {"lblProcDesc", c.procDesc},
                {"lblProcVersao", c.procVersao},                  {"lblDigitNome", c.digitNome},
                {"lblDigitVersao", c.digitVersao}};
            // A missing processing or capture file shows "- - -" in place of its fields. Only the
            // first two fields of a line are shown; "extra" is dropped.
            for (const auto &[nome, texto] : rotulos) {
                auto *l = sobre->findChild<QLabel *>(nome);
                ASSERT_NE(l, nullptr) << nome;
                EXPECT_EQ(l->text(), texto) << nome;
            }
            auto *fechar = sobre->findChild<QPushButton *>("btnFechar");
            ASSERT_NE(fechar, nullptr);
            EXPECT_EQ(fechar->text(), "Fechar");
            fechar->click();
        });
        // After the close button is clicked inside the timer, no about box remains as a child of
        // the window.
        clica(controle<vk::ImagemClicavel>(*janela, "Image2"));
        EXPECT_EQ(janela->findChild<vk::TfrmSobre *>(), nullptr);
    }
}

TEST(TfrmIniciando, ShowsBothCheckMarksAndAFullBarBeforeClosing)
{
    Instalacao inst;
    // Created without a parent; the `QPointer` shows when it deletes itself.
    auto *caixa = new vk::TfrmIniciando;
    QPointer<vk::TfrmIniciando> vigia(caixa);
    EXPECT_EQ(caixa->windowTitle(), "Iniciando . . .");
    EXPECT_FALSE(caixa->findChild<QLabel *>("ImgStep3")->isVisibleTo(caixa));
    EXPECT_FALSE(caixa->findChild<QLabel *>("ImgStep4")->isVisibleTo(caixa));

    // Forwards each step to the real dialog and takes a snapshot at the pause. The pause is the
    // last point before closing, so the snapshot shows the final state.
    struct Observa : vk::PassosIniciando {
        vk::TfrmIniciando &caixa;
        std::vector<std::tuple<bool, bool, int>> vistos;
        explicit Observa(vk::TfrmIniciando &c) : caixa(c) {}
        void olha()
        {
            vistos.emplace_back(caixa.findChild<QLabel *>("ImgStep3")->isVisible(),
                                caixa.findChild<QLabel *>("ImgStep4")->isVisible(),
                                caixa.findChild<QProgressBar *>("PBProgress")->value());
        }
        void mostra() override { caixa.mostra(); }
        void marcaPasso(int p) override { caixa.marcaPasso(p); }
        void progresso(int v) override { caixa.progresso(v); }
        void espera(std::chrono::milliseconds t) override { olha(); caixa.espera(t); }
        void fecha() override { caixa.fecha(); }
    } observa(*caixa);
    // A 1 ms pause keeps the test fast.
    vk::DescobertaInicial(inst.modulos, observa, leitorFalso, std::chrono::milliseconds(1));
    ASSERT_EQ(observa.vistos.size(), 1u);
    EXPECT_EQ(observa.vistos[0], std::make_tuple(true, true, 100));
    // Deletion happens later in the event loop, so the test waits for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return vigia.isNull(); }));  // frees itself when closed
}

}  // namespace
