// The browser's information panel when the operator moves on (notes typed
// and not saved, an exam that cannot be read with "Automático" set) and the
// icons of the map toolbar.
#include "DialogosRoteiro.h"
#include "Exame.h"
#include "ModulosMapa.h"
#include "Pastas.h"
#include "Programa.h"
#include "Regional.h"
#include "Tela.h"
#include "TfrmExames.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using namespace vk;
namespace fs = std::filesystem;

// Folder fixed at build time that holds the test map modules; SetUp copies mapa_ok.so from it.
const fs::path kModulosTeste = VK_MODULOS_TESTE_DIR;

// Each test gets a fresh temporary folder holding a settings file, a doctors list, one map module
// and patient Ana with exams OD_1 and OS_2; abre then builds the program and the browser window on
// it.
class PainelNavegadorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Points VK_TESTE_REGISTRO at a file inside the temporary folder; TearDown unsets it so
        // the next test starts without it.
        setenv("VK_TESTE_REGISTRO", (pasta / "registro.txt").c_str(), 1);
        fs::create_directories(modulos);
        // DIRMAPAS in the settings file names this folder, so Axial.so is the only module the
        // program can find.
        fs::copy_file(kModulosTeste / "mapa_ok.so", modulos / "Axial.so");
        gravaExames();
        // Every folder the settings name lies under the temporary folder, so the program reads and
        // writes nothing outside it.
        teste::escreve(pasta / "VK7315.INI", "[VK7315]\nTIPO=2\nFATORCORRECAO=0.02\nz0=0\n[DIRETORIOS]\nDIRCT=" +
                                                 (pasta / "dados").string() + "\nEXAMES=" + exames.string() +
                                                 "\nEXEMPLOS=" + (pasta / "exemplos").string() +
                                                 "\n[MODULOS]\nDIRMAPAS=" + modulos.string() +
                                                 "\n[OPCOES]\nBLOCPAC=50\nCHAVEEXPORTACAO=27\n");
        teste::escreve(pasta / "Medicos.txt", "Dra. Ana\n");
    }
    // The first test calls this again on each pass of its loop, because a "Sim" answer rewrites
    // OD_1's notes.
    void gravaExames()
    {
        fs::create_directories(exames / "Ana");
        for (const char *nome : {"OD_1", "OS_2"}) {
            TExame e;
            // Both exams get the same header, with diagnosis "antes" and observations "obs"; the
            // tests compare the notes against these values.
            e.Cabecalho = {"Ana", "", "RG1", kOlhoDireito, "01/02/2024", "10:11:12", "Dra. Ana", "antes", "obs"};
            e.CentroX = 320;
            e.CentroY = 240;
            // GravaExame returns a false value when it succeeds; the same holds for LeExame below.
            ASSERT_FALSE(GravaExame(exames / "Ana" / (std::string(nome) + ".tpx"), e));
        }
    }
    void TearDown() override
    {
        // QPointer becomes null once the window is destroyed, so this does nothing when a test has
        // already deleted it.
        delete janela.data();
        unsetenv("VK_TESTE_REGISTRO");
    }
    void abre()
    {
        programa = std::make_unique<Programa>(pasta, ServicosPrograma{regional, tela, barra});
        ASSERT_TRUE(programa->Inicia(nullptr));
        janela = new TfrmExames(*programa);
        // The map bar starts empty; the icon test fills it in later.
        janela->MontaBarraMapas({});
        ASSERT_TRUE(janela->Prepara());
        janela->resize(1000, 700);
        janela->show();
        // The clicks in selecionaExame need a shown window, so that visualItemRect gives on-screen
        // positions.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(janela.data()));
    }
    // Opens Ana and then her child at `indice` (0 is OD_1, 1 is OS_2), each by setting the current
    // item and clicking it.
    void selecionaExame(int indice)
    {
        auto *arvore = janela->findChild<QTreeWidget *>("trwExplorar");
        QTreeWidgetItem *no = arvore->findItems(QStringLiteral("Ana"), Qt::MatchExactly).value(0);
        ASSERT_NE(no, nullptr);
        arvore->setCurrentItem(no);
        QTest::mouseClick(arvore->viewport(), Qt::LeftButton, {}, arvore->visualItemRect(no).center());
        // The child count is checked only after the click on the patient node.
        ASSERT_GT(no->childCount(), indice);
        arvore->setCurrentItem(no->child(indice));
        QTest::mouseClick(arvore->viewport(), Qt::LeftButton, {}, arvore->visualItemRect(no->child(indice)).center());
    }
    // Rereads the exam from disk, so it shows what was saved, not what the window displays.
    std::string nota(const char *exame, int linha)
    {
        TExame e;
        EXPECT_FALSE(LeExame(exames / "Ana" / (std::string(exame) + ".tpx"), e));
        return e.Cabecalho[static_cast<size_t>(linha)];
    }

    teste::PastaTemporaria temporaria;
    fs::path pasta = temporaria.pasta;
    fs::path exames = pasta / "exames";
    fs::path modulos = pasta / "modulos";
    ArmazemRegionalMemoria regional;
    ServicoTelaMemoria tela;
    ServicoBarraTarefasMemoria barra;
    std::unique_ptr<Programa> programa;
    QPointer<TfrmExames> janela;
    DialogosRoteiro dialogos;
};

TEST_F(PainelNavegadorTest, NotasNaoSalvasSaoPerguntadasAoMudarDeExameEAoFechar)
{
    struct Caso {
        const char *nome;
        Resposta resposta;
        const char *diagnostico, *observacoes;  // in OD_1 afterwards
    };
    // On file, a typed "\n" is stored as "\r\n", so a "Sim" answer turns "novo\ndiagnóstico" into
    // "novo\r\ndiagnóstico".
    for (const Caso &c : {Caso{"Sim salva as duas notas", Resposta::Sim, "novo\r\ndiagnóstico", "nova obs"},
                          Caso{"Não deixa o arquivo como estava", Resposta::Nao, "antes", "obs"}}) {
        SCOPED_TRACE(c.nome);
        gravaExames();
        abre();
        selecionaExame(0);
        janela->findChild<QPlainTextEdit *>("mmDiag")->setPlainText(QStringLiteral("novo\ndiagnóstico"));
        janela->findChild<QPlainTextEdit *>("mmObs")->setPlainText(QStringLiteral("nova obs"));
        // Earlier requests are cleared, so only the question raised by changing exam is counted.
        dialogos.pedidos.clear();
        dialogos.respostas = {c.resposta};
        selecionaExame(1);
        ASSERT_EQ(dialogos.mensagens().size(), 1);
        EXPECT_TRUE(dialogos.mensagens()[0].contains(QStringLiteral("\"OD_1\" foram alteradas")));
        EXPECT_EQ(dialogos.ultimaMensagem()->botoes, Botoes::SimNao);
        EXPECT_EQ(nota("OD_1", kDiagnostico), c.diagnostico);
        EXPECT_EQ(nota("OD_1", kObservacoes), c.observacoes);
        // The panel now shows OS_2's own notes, which are also "antes".
        EXPECT_EQ(janela->findChild<QPlainTextEdit *>("mmDiag")->toPlainText(), QStringLiteral("antes"));

        // Untouched notes ask nothing; typed ones are asked about when the browser closes.
        dialogos.pedidos.clear();
        selecionaExame(0);
        EXPECT_TRUE(dialogos.pedidos.empty());
        janela->findChild<QPlainTextEdit *>("mmObs")->setPlainText(QStringLiteral("ao fechar"));
        dialogos.respostas = {Resposta::Sim};
        janela->close();
        EXPECT_EQ(dialogos.mensagens().size(), 1);
        EXPECT_EQ(nota("OD_1", kObservacoes), "ao fechar");
        // Deleting the window here lets the next pass's abre build a new one.
        delete janela.data();
    }
}

TEST_F(PainelNavegadorTest, ExameIlegivelComAutomaticoDaUmaSoMensagem)
{
    // OS_2 now holds text that cannot be read as an exam, while OD_1 stays valid.
    teste::escreve(exames / "Ana" / "OS_2.tpx", "não é um exame");
    abre();
    janela->findChild<QCheckBox *>("CheckBox1")->setChecked(true);
    selecionaExame(0);
    dialogos.pedidos.clear();
    selecionaExame(1);
    // On failure, every message shown is printed.
    ASSERT_EQ(dialogos.mensagens().size(), 1) << dialogos.mensagens().join("\n").toStdString();
    EXPECT_TRUE(dialogos.mensagens()[0].contains(QStringLiteral("OS_2"))) << dialogos.mensagens()[0].toStdString();
}

// The module buttons show the browser's own icons in grey until the mouse
// is over them; around the figure the toolbar must show through.
TEST_F(PainelNavegadorTest, IconesCinzaDaBarraGuardamATransparencia)
{
    abre();
    // This local barra hides the fixture's barra service inside this test.
    BarraMapas barra;
    for (int i = 0; i < 3; ++i)
        barra.botoes.push_back({QStringLiteral("M%1").arg(i), QStringLiteral("Módulo"), i, AcaoMapa::UmExame});
    janela->MontaBarraMapas(barra);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto *botao = janela->findChild<QToolButton *>(QStringLiteral("tbMapa_M%1").arg(i));
        ASSERT_NE(botao, nullptr);
        for (const QIcon::Mode modo : {QIcon::Normal, QIcon::Active}) {
            // A scale of 1.0 gives exactly 24×24 pixels, and the ARGB32 conversion makes qAlpha
            // read the image's real alpha.
            const QImage figura = botao->icon().pixmap(QSize(24, 24), 1.0, modo).toImage().convertToFormat(QImage::Format_ARGB32);
            ASSERT_EQ(figura.size(), QSize(24, 24));
            EXPECT_EQ(qAlpha(figura.pixel(0, 0)), 0) << "corner of mode " << modo;
            EXPECT_EQ(qAlpha(figura.pixel(23, 23)), 0);
            // Only the Normal mode must be grey (red, green and blue equal); in both modes the
            // corners must stay fully transparent.
            if (modo == QIcon::Normal) {
                const QRgb meio = figura.pixel(12, 12);
                EXPECT_EQ(qRed(meio), qGreen(meio));
                EXPECT_EQ(qGreen(meio), qBlue(meio));
            }
        }
    }
}

}  // namespace
