// The wizard form driven as the operator drives it, on a small installation
// whose modules are the recording test modules: steps of both eyes, the
// status line of a failed step, the save dialog, the layouts, the doctors
// list, DICAS and the help.
#include "Ajuda.h"
#include "DialogosRoteiro.h"
#include "Exame.h"
#include "Instalacao.h"
#include "TLabelX.h"
#include "AbreAssistente.h"
#include "TfrmWizard.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace vk;
namespace fs = std::filesystem;
// Folder of the recording test modules, fixed at build time; tests pick files from it by base name
// plus VK_SUFIXO_MODULO, and a name not present there ("nao_existe") gives a module that cannot
// load.
const fs::path kModulos = VK_MODULOS_TESTE_DIR;
namespace fs = std::filesystem;

// Help service that records each request as (topic, context), with 0 for the contents, instead of
// opening anything; it installs itself on construction and removes itself on destruction, so it
// must not outlive the test.
struct AjudaGravada : ServicoAjuda {
    std::vector<std::pair<QString, int>> pedidos;
    AjudaGravada() { instalaAjuda(this); }
    ~AjudaGravada() override { instalaAjuda(nullptr); }
    void abreConteudo(QWidget *, const QString &a) override { pedidos.emplace_back(a, 0); }
    void abreContexto(QWidget *, const QString &a, int c) override { pedidos.emplace_back(a, c); }
};

// Each test gets a fresh installation, a log file for the module calls and a scripted set of
// dialogs: arquivos and respostas feed the answers in order, while pedidos and mensagens record
// what was shown.
class AssistenteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registro = inst.pasta / "registro.txt";
        // The modules append one line per call to the file named here; registroModulos reads it
        // back, so an empty string means no module was called at all.
        setenv("VK_TESTE_REGISTRO", registro.c_str(), 1);
        // Only the Axial map module is installed; the failing-step test relies on Tangencial
        // having no module.
        fs::copy_file(kModulos / ("mapa_ok" VK_SUFIXO_MODULO), inst.modulos / ("Axial" VK_SUFIXO_MODULO));
        inst.configura(kModulos / ("captura_ok" VK_SUFIXO_MODULO), kModulos / ("proc_ok" VK_SUFIXO_MODULO));
    }
    void TearDown() override
    {
        // The window is destroyed first, while the installation and the log variable still exist.
        janela.reset();
        unsetenv("VK_TESTE_REGISTRO");
    }

    // Each call replaces the previous window. With novoPaciente false and a name, the wizard opens
    // for an existing patient, as "Novo exame" does.
    TfrmWizard &abre(bool novoPaciente = true, const QString &paciente = {})
    {
        janela = std::make_unique<TfrmWizard>(inst.inicia(), novoPaciente, paciente);
        janela->show();
        // Waits until the window is mapped, so that visibility checks and mouse clicks reach a
        // shown window.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(janela.get()));
        return *janela;
    }
    // Name and doctor filled as the operator does.
    void preenche(const QString &nome = QStringLiteral("José Ávila"))
    {
        controle<QLineEdit>("edtNovoPac")->setText(nome);
        controle<QLineEdit>("edtRG")->setText("12.345-6");
        // Index 1 of the installation's doctors list, "Dra. Inês Prado", the name the saved header
        // is later checked against.
        controle<QComboBox>("cbResp")->setCurrentIndex(1);
    }
    // Finds a control by object name; a missing one records a failure naming it and returns null.
    template <typename T> T *controle(const char *nome)
    {
        T *c = janela->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_NE(c, nullptr) << nome;
        return c;
    }
    // olho is "D" or "S"; each click runs the next step of that eye.
    void executa(const char *olho, int vezes = 1)
    {
        for (int i = 0; i < vezes; ++i) controle<QPushButton>((std::string("btnExecutar") + olho).c_str())->click();
    }
    // Current step of that eye, compared with kDigitalizar, kDetectar, kVisualizar, kGravar and
    // kConcluido.
    int passo(Olho o) { return janela->fluxo().passos(o).passo(); }
    std::string registroModulos() { return teste::le(registro); }
    // Screenshots are written only when VK_CAPTURAS names a folder.
    void salvaCaptura(const char *nome)
    {
        if (const char *pasta = std::getenv("VK_CAPTURAS")) janela->grab().save(QString::fromLocal8Bit(pasta) + "/" + nome);
    }

    teste::Instalacao inst;
    fs::path registro;
    std::unique_ptr<TfrmWizard> janela;
    DialogosRoteiro dialogos;
};

TEST_F(AssistenteTest, OlhosIntercaladosVeemMapaEGravamComCancelamentoAntes)
{
    abre();
    // A new patient starts with no doctor chosen, although the list is filled.
    EXPECT_EQ(controle<QComboBox>("cbResp")->currentIndex(), -1);
    EXPECT_EQ(controle<QComboBox>("cbResp")->itemText(0), QStringLiteral("Dr. Álvaro Reis"));
    preenche();
    executa("D");
    // The clicks interleave the eyes: each eye keeps its own step, so two clicks per eye bring
    // both to kVisualizar.
    executa("S", 2);
    executa("D");
    EXPECT_EQ(passo(Olho::Direito), kVisualizar);
    EXPECT_EQ(passo(Olho::Esquerdo), kVisualizar);
    // 350 is the collapsed height; 524 is the height with the notes panel open.
    EXPECT_EQ(janela->height(), 350);
    executa("D");
    // The whole logged line is compared as one string, so any change in the values the map module
    // receives, or in their order, breaks this check.
    EXPECT_NE(registroModulos().find("ProcessaMapa 321.5 239.25 José Ávila 7 43.25 11.5 16 300 0.02 imagens 11"),
              std::string::npos)
        << registroModulos();
    EXPECT_EQ(janela->height(), 524);
    EXPECT_TRUE(controle<QWidget>("pnlDireito")->isVisible());
    // Typed with \n; the saved header must hold \r\n.
    controle<QPlainTextEdit>("Memo3")->setPlainText("córnea regular\nsem cicatrizes");

    // Cancelled: the eye stays at 4 with its notes; the folder made for the
    // dialog is taken away again, empty.
    dialogos.arquivos = {std::nullopt};
    // The fourth click opens the save dialog; the scripted nullopt answers it as Cancel.
    executa("D");
    EXPECT_EQ(passo(Olho::Direito), kGravar);
    EXPECT_EQ(janela->height(), 524);
    const fs::path pasta = inst.exames / "José Ávila";
    EXPECT_FALSE(fs::exists(pasta));
    ASSERT_EQ(dialogos.pedidos.size(), 1u);
    // The proposed name starts with the patient's folder and "OD_", for the right eye.
    EXPECT_TRUE(dialogos.pedidos[0].texto.startsWith(QString::fromStdString((pasta / "OD_").string())));
    EXPECT_EQ(dialogos.pedidos[0].filtro, QStringLiteral("Exame Tradicional VK7315 (*.tpx);;Exame Orto VK7315 (*.ort)"));
    EXPECT_FALSE(janela->salvou());

    // Given without an extension; the file is read back as OD_1.tpx.
    dialogos.arquivos = {QString::fromStdString((pasta / "OD_1").string())};
    executa("D");
    EXPECT_EQ(dialogos.mensagens(), QStringList{QStringLiteral("Exame gravado com sucesso.")});
    EXPECT_EQ(passo(Olho::Direito), kConcluido);
    EXPECT_FALSE(controle<QPushButton>("btnExecutarD")->isEnabled());
    EXPECT_FALSE(controle<QLabel>("ImgSetaD")->isVisible());
    EXPECT_EQ(janela->height(), 350);
    EXPECT_TRUE(janela->salvou());
    // Once one exam is saved, the patient is no longer a new one.
    EXPECT_FALSE(janela->fluxo().novoPaciente());
    auto exame = std::make_unique<TExame>();
    // LeExame returning false is taken as a successful read, before the header fields are
    // compared.
    ASSERT_FALSE(LeExame(pasta / "OD_1.tpx", *exame));
    EXPECT_EQ(exame->Cabecalho[kNomePaciente], "José Ávila");
    EXPECT_EQ(exame->Cabecalho[kRG], "12.345-6");
    EXPECT_EQ(exame->Cabecalho[kOlho], "Olho Direito");
    EXPECT_EQ(exame->Cabecalho[kMedico], "Dra. Inês Prado");
    EXPECT_EQ(exame->Cabecalho[kDiagnostico], "córnea regular\r\nsem cicatrizes");
    EXPECT_EQ(exame->Pupila.Direita, 340);

    // The left eye's steps were kept meanwhile; its save uses the folder made.
    executa("S");
    dialogos.arquivos = {QString::fromStdString((pasta / "OS_1.tpx").string())};
    executa("S");
    EXPECT_EQ(passo(Olho::Esquerdo), kConcluido);
    ASSERT_FALSE(LeExame(pasta / "OS_1.tpx", *exame));
    EXPECT_EQ(exame->Cabecalho[kOlho], "Olho Esquerdo");
}

TEST_F(AssistenteTest, PassoQueFalhaNaoMudaNadaEDizPorqueNaLinhaDeEstado)
{
    // Each case sets the modules, opens a new window and clicks the right eye execucoes + 1 times,
    // so the last click is the one that fails.
    struct Caso {
        const char *nome;
        const char *captura, *processamento;
        int execucoes;  // right-eye steps before the one that fails
        int passoFinal;
        const char *motivo;
    };
    const Caso casos[] = {
        {"sem módulo de captura", "nao_existe", "proc_ok", 0, kDigitalizar, "módulo de captura não pôde ser carregado"},
        {"captura curta", "captura_9", "proc_ok", 0, kDigitalizar, "nenhuma imagem foi capturada"},
        {"sem módulo de processamento", "captura_ok", "nao_existe", 1, kDetectar,
         "módulo de processamento não pôde ser carregado"},
        {"detecção que falha", "captura_ok", "proc_falha", 1, kDetectar, "os anéis não foram detectados"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        inst.configura(kModulos / (std::string(c.captura) + VK_SUFIXO_MODULO),
                       kModulos / (std::string(c.processamento) + VK_SUFIXO_MODULO));
        abre();
        preenche();
        executa("D", c.execucoes + 1);
        EXPECT_EQ(passo(Olho::Direito), c.passoFinal);
        // A failed step opens no dialog: the reason goes only to the status line, and the button
        // stays enabled for another try.
        EXPECT_TRUE(dialogos.pedidos.empty());
        EXPECT_TRUE(janela->status().contains(QString::fromUtf8(c.motivo))) << janela->status().toStdString();
        EXPECT_TRUE(controle<QPushButton>("btnExecutarD")->isEnabled());
    }

    // The map module chosen is not installed: the notes open, the eye stays.
    inst.configura(kModulos / ("captura_ok" VK_SUFIXO_MODULO), kModulos / ("proc_ok" VK_SUFIXO_MODULO));
    abre();
    preenche();
    // Chosen before the steps run, so step 3 looks for the Tangencial module, which SetUp never
    // installed.
    controle<QRadioButton>("rbTangencial")->setChecked(true);
    executa("D", 3);
    EXPECT_EQ(passo(Olho::Direito), kVisualizar);
    EXPECT_TRUE(janela->status().contains(QStringLiteral("\"Tangencial\" não pôde ser carregado")));
    // The eye stays at kVisualizar, yet the height of 524 shows the notes panel opened anyway.
    EXPECT_EQ(janela->height(), 524);
    EXPECT_TRUE(dialogos.pedidos.empty());
}

// A reading that succeeded with a sector the instrument could not read:
// the operator is told where, in a box, before the eye can be saved.
TEST_F(AssistenteTest, LeituraComSetorNaoLidoAvisaAntesDeGravar)
{
    // proc_aviso succeeds but reports a sector without reading; two clicks run capture and
    // detection.
    inst.configura(kModulos / ("captura_ok" VK_SUFIXO_MODULO), kModulos / ("proc_aviso" VK_SUFIXO_MODULO));
    abre();
    preenche();
    executa("D", 2);
    EXPECT_EQ(passo(Olho::Direito), kVisualizar);
    // The warning box is the only dialog, raised before any save is offered.
    ASSERT_EQ(dialogos.pedidos.size(), 1u);
    const auto &aviso = dialogos.pedidos.front();
    EXPECT_EQ(aviso.titulo, QStringLiteral("Atenção"));
    EXPECT_EQ(aviso.icone, Icone::Atencao);
    EXPECT_TRUE(aviso.texto.contains(QStringLiteral("meridianos 84° a 95° (12°, inferior) sem leitura")))
        << aviso.texto.toStdString();
    EXPECT_TRUE(janela->status().contains(QStringLiteral("anéis detectados; atenção: parte da córnea não foi lida")))
        << janela->status().toStdString();
    salvaCaptura("aviso_setor.png");
}

TEST_F(AssistenteTest, GravacaoQueFalhaFicaNoPasso4ComOsResultados)
{
    abre();
    preenche();
    executa("D", 3);
    // A folder where the exam file should go: the file cannot replace it.
    const fs::path ocupado = inst.exames / "José Ávila" / "OD_1.tpx";
    fs::create_directories(ocupado);
    dialogos.arquivos = {QString::fromStdString(ocupado.string())};
    dialogos.respostas = {Resposta::Sim};  // replace it
    executa("D");
    ASSERT_FALSE(dialogos.mensagens().isEmpty());
    // The error box is the last message; the eye stays at kGravar with its panel and results, so
    // another name can be tried.
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Erro na gracação do exame."));
    EXPECT_EQ(passo(Olho::Direito), kGravar);
    EXPECT_TRUE(janela->status().contains(QStringLiteral("não foi gravado")));
    EXPECT_TRUE(controle<QWidget>("pnlDireito")->isVisible());
    EXPECT_FALSE(janela->salvou());

    const fs::path arquivo = inst.exames / "José Ávila" / "OD_2.tpx";
    dialogos.arquivos = {QString::fromStdString(arquivo.string())};
    executa("D");
    EXPECT_EQ(passo(Olho::Direito), kConcluido);
    auto exame = std::make_unique<TExame>();
    ASSERT_FALSE(LeExame(arquivo, *exame));
    // 321.5 is the first value given to ProcessaMapa on the first attempt: the results of the
    // failed save were kept for the retry.
    EXPECT_DOUBLE_EQ(exame->CentroX, 321.5);
}

TEST_F(AssistenteTest, NomeQueNaoPodeSerPastaERecusadoAntesDeQualquerPasta)
{
    abre();
    // A parent path, a folder separator, a leading space and a name in letters outside the
    // accepted set: each is refused by a box before anything is made.
    for (const char *nome : {"../fora", "Ana/Maria", " Ana", "Ζωή"}) {
        SCOPED_TRACE(nome);
        preenche(QString::fromUtf8(nome));
        // Cleared on each round, so a size of 1 counts only this name's box.
        dialogos.pedidos.clear();
        executa("D");
        ASSERT_EQ(dialogos.pedidos.size(), 1u);
        EXPECT_TRUE(dialogos.pedidos[0].texto.startsWith(QStringLiteral("O nome do paciente")));
        EXPECT_EQ(passo(Olho::Direito), kDigitalizar);
    }
    EXPECT_TRUE(fs::is_empty(inst.exames));
    EXPECT_FALSE(fs::exists(inst.pasta / "fora"));
    // No module ran for any refused name.
    EXPECT_EQ(registroModulos(), "");

    // An empty name gets the empty-fields message, not the folder-name one.
    controle<QLineEdit>("edtNovoPac")->clear();
    dialogos.pedidos.clear();
    executa("D");
    EXPECT_EQ(dialogos.mensagens(), QStringList{QStringLiteral(
        "Por favor, verifique se os campos Nome do Paciente ou Responsável não estão vazios. O campo RG é opcional.")});
}

TEST_F(AssistenteTest, EtiquetasAzuisRefazemPassosEVermelhasNao)
{
    abre();
    preenche();
    // After three clicks the right eye is at kGravar.
    executa("D", 3);
    auto *detectar = controle<TLabelX>("lblDetectD");
    auto *gravar = controle<TLabelX>("lblGravaD");
    // Blue in the focus state marks a label that can be clicked to redo its step; red marks one
    // that cannot.
    EXPECT_EQ(gravar->fonte(TLabelX::Estado::Foco).cor, QColor(Qt::blue));
    // Clicking the detection label reruns detection and brings the eye back to kVisualizar, which
    // turns the save label red.
    QTest::mouseClick(detectar, Qt::LeftButton);
    EXPECT_EQ(passo(Olho::Direito), kVisualizar);
    EXPECT_EQ(gravar->fonte(TLabelX::Estado::Foco).cor, QColor(Qt::red));
    EXPECT_EQ(gravar->fonte(TLabelX::Estado::Cima).cor, QColor(Qt::red));
    // A red label does nothing: the step stays and no module runs.
    QTest::mouseClick(gravar, Qt::LeftButton);
    EXPECT_EQ(passo(Olho::Direito), kVisualizar);
    const std::string chamadas = registroModulos();
    EXPECT_EQ(std::count(chamadas.begin(), chamadas.end(), '\n'), 4);  // capture, detection, map, detection again
    // Only the first step's mark is shown once the eye is back at kVisualizar.
    EXPECT_TRUE(controle<QLabel>("ImgStep1D")->isVisible());
    EXPECT_FALSE(controle<QLabel>("ImgStep3D")->isVisible());

    // A blue label sets its step first; the checks of the fields then keep it from running.
    controle<QComboBox>("cbResp")->setCurrentIndex(-1);
    // The step is set back to kDigitalizar before the field check refuses it, so the arrow and
    // marks move but the log stays the same.
    QTest::mouseClick(controle<TLabelX>("lblDigitD"), Qt::LeftButton);
    EXPECT_EQ(dialogos.mensagens(), QStringList{QStringLiteral(
        "Por favor, verifique se os campos Nome do Paciente ou Responsável não estão vazios. O campo RG é opcional.")});
    EXPECT_EQ(passo(Olho::Direito), kDigitalizar);
    EXPECT_TRUE(controle<QLabel>("ImgSetaD")->isVisible());
    EXPECT_FALSE(controle<QLabel>("ImgStep1D")->isVisible());
    EXPECT_EQ(registroModulos(), chamadas);
}

TEST_F(AssistenteTest, DisposicoesMedicosDicasEAjuda)
{
    // The help key is installed on the application; AjudaGravada then records what the help button
    // asks for.
    instalaTeclaAjuda(*qApp);
    AjudaGravada ajuda;
    // Contains a blank line and mixed case; the list must come out with six names, sorted as the
    // expected list shows.
    teste::escreve(inst.pasta / "Medicos.txt", "Zélia Costa\nJosé Reis\nDr. Bruno\n\nÁlvaro Dias\nJoão Reis\nana Lima\n");
    abre(false, QStringLiteral("Maria Antônia"));
    auto *nome = controle<QLineEdit>("edtNovoPac");
    EXPECT_EQ(nome->text(), QStringLiteral("Maria Antônia"));
    // For an existing patient the name is filled and locked.
    EXPECT_FALSE(nome->isEnabled());
    auto *medicos = controle<QComboBox>("cbResp");
    QStringList lista;
    for (int i = 0; i < medicos->count(); ++i) lista << medicos->itemText(i);
    // A Portuguese dictionary's order, not the characters' codes ("José" before "João", "Á" after "Z").
    EXPECT_EQ(lista, (QStringList{"Álvaro Dias", "ana Lima", "Dr. Bruno", "João Reis", "José Reis", "Zélia Costa"}));
    // DICAS=1 in the installation leaves the box unchecked; checking it writes DICAS=0 on close.
    EXPECT_TRUE(controle<QCheckBox>("cbDicas")->isChecked() == false);  // DICAS=1
    EXPECT_TRUE(controle<QRadioButton>("rbAxial")->isChecked());

    struct Geometria {
        int altura, chanfro, separador, botoes;
    };
    // Four layout measures: window height, top of Bevel2, height of Bevel1 and top of cbDicas. The
    // window grows by 174, from 350 to 524, once the panel opens.
    auto geometria = [&] {
        return Geometria{janela->height(), controle<QWidget>("Bevel2")->y(), controle<QWidget>("Bevel1")->height(),
                         controle<QWidget>("cbDicas")->y()};
    };
    auto g = geometria();
    EXPECT_EQ((std::array{g.altura, g.chanfro, g.separador, g.botoes}), (std::array{350, 290, 158, 300}));
    EXPECT_EQ(controle<QWidget>("btnFechar")->y(), 300);
    EXPECT_EQ(controle<QWidget>("Olho1")->size(), QSize(120, 90));
    salvaCaptura("assistente_recolhido.png");
    // A doctor must be chosen so that the three steps can run.
    medicos->setCurrentIndex(2);
    executa("D", 3);
    g = geometria();
    EXPECT_EQ((std::array{g.altura, g.chanfro, g.separador, g.botoes}), (std::array{524, 465, 331, 472}));
    salvaCaptura("assistente_expandido.png");

    controle<QPushButton>("btnAjuda")->click();
    ASSERT_FALSE(ajuda.pedidos.empty());
    // The main help topic is opened with context 17.
    EXPECT_EQ(ajuda.pedidos.back(), std::make_pair(kAjudaPrincipal, 17));

    controle<QCheckBox>("cbDicas")->setChecked(true);
    dialogos.respostas = {Resposta::Sim};  // the right eye's exam is not saved: close anyway
    controle<QPushButton>("btnFechar")->click();
    EXPECT_TRUE(janela->fechouPeloBotao());
    // The unchecked-to-checked change is saved as DICAS=0 in VK7315.INI when the window closes.
    EXPECT_NE(teste::le(inst.pasta / "VK7315.INI").find("DICAS=0"), std::string::npos);
}

TEST_F(AssistenteTest, GravarSobreUmExameExistentePerguntaAntes)
{
    abre();
    preenche();
    executa("D", 3);
    const fs::path existente = inst.exames / "José Ávila" / "OD_1.tpx";
    // Not an exam: Nao must leave these bytes unchanged, and Sim must replace them with a readable
    // exam.
    teste::escreve(existente, "exame antigo");
    dialogos.arquivos = {QString::fromStdString(existente.string())};
    // The answer goes to the "já existe" question that follows the file choice.
    dialogos.respostas = {Resposta::Nao};
    executa("D");
    ASSERT_EQ(dialogos.mensagens().size(), 1);
    EXPECT_TRUE(dialogos.mensagens()[0].contains(QStringLiteral("já existe")));
    EXPECT_EQ(passo(Olho::Direito), kGravar);
    EXPECT_EQ(teste::le(existente), "exame antigo");

    dialogos.arquivos = {QString::fromStdString(existente.string())};
    dialogos.respostas = {Resposta::Sim};
    executa("D");
    EXPECT_EQ(passo(Olho::Direito), kConcluido);
    auto exame = std::make_unique<TExame>();
    EXPECT_FALSE(LeExame(existente, *exame));
}

TEST(Disposicao, CentradaNaTelaDe800Por600)
{
    // (800 − 640) / 2 = 80 and (600 − 350) / 2 = 125; the expanded height gives (600 − 524) / 2 =
    // 38.
    EXPECT_EQ(PosicaoCentrada({800, 600}, {640, 350}), QPoint(80, 125));
    EXPECT_EQ(PosicaoCentrada({800, 600}, {640, 524}), QPoint(80, 38));
    // (800 − 641) / 2 = 79.5 becomes 80, and (600 − 349) / 2 = 125.5 becomes 126.
    EXPECT_EQ(PosicaoCentrada({800, 600}, {641, 349}), QPoint(80, 126));  // 79.5 and 125.5: ties to even
}

TEST_F(AssistenteTest, FecharOuEscapeComExameNaoGravadoPerguntaAntes)
{
    struct Caso {
        const char *nome;
        std::function<void(TfrmWizard &)> fecha;
    };
    // Button, Escape key and a plain close() must all pass through the same unsaved-exam question.
    const Caso casos[] = {
        {"Fechar", [](TfrmWizard &j) { j.findChild<QPushButton *>("btnFechar")->click(); }},
        {"Escape", [](TfrmWizard &j) { QTest::keyClick(&j, Qt::Key_Escape); }},
        {"janela", [](TfrmWizard &j) { j.close(); }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        abre();
        preenche();
        // Nothing captured yet: closes without a question.
        dialogos.pedidos.clear();
        c.fecha(*janela);
        EXPECT_TRUE(dialogos.pedidos.empty());
        EXPECT_FALSE(janela->isVisible());

        abre();
        preenche();
        // Two left-eye clicks leave a result at kVisualizar that has not been saved.
        executa("S", 2);
        dialogos.pedidos.clear();
        dialogos.respostas = {Resposta::Nao};
        c.fecha(*janela);
        ASSERT_EQ(dialogos.mensagens().size(), 1);
        EXPECT_TRUE(dialogos.mensagens()[0].startsWith(QStringLiteral("O exame do Olho Esquerdo ainda não foi gravado")))
            << dialogos.mensagens()[0].toStdString();
        // Não is the default button, so pressing Enter keeps the window open.
        EXPECT_EQ(dialogos.ultimaMensagem()->botoes, Botoes::SimNaoPadraoNao);
        EXPECT_TRUE(janela->isVisible());
        EXPECT_EQ(passo(Olho::Esquerdo), kVisualizar);

        dialogos.respostas = {Resposta::Sim};
        c.fecha(*janela);
        // The message list is not cleared in between: 2 counts the refused close and this one.
        EXPECT_EQ(dialogos.mensagens().size(), 2);
        EXPECT_FALSE(janela->isVisible());
    }
}

// The notice opens the wizard on top of itself; when the wizard goes, in
// whatever way, the notice goes too, so that its "&OK" cannot open a second one.
TEST_F(AssistenteTest, AvisoFechaComOAssistenteDeQualquerModo)
{
    inst.configura(kModulos / ("captura_ok" VK_SUFIXO_MODULO), kModulos / ("proc_ok" VK_SUFIXO_MODULO), 0.02, 0);
    Programa &programa = inst.inicia();
    // assistentes counts the wizards seen; avisoAberto is cleared when a wizard appears and set
    // again if the notice is still there afterwards.
    int assistentes = 0;
    bool avisoAberto = true;
    // Polled by single shots, each scheduled before the action that may
    // block in a nested dialog (a timer does not fire inside its own slot).
    QObject contexto;
    // Reschedules itself first, so that polling goes on while the click or key below runs a nested
    // modal loop.
    std::function<void()> olha = [&] {
        QTimer::singleShot(20, &contexto, olha);
        QWidget *ativa = QApplication::activeModalWidget();
        if (!ativa || !ativa->isVisible()) return;
        if (ativa->objectName() == QLatin1String("frmDica")) {
            if (assistentes > 0) {
                avisoAberto = true;  // still there after the wizard: the fault
                ativa->close();
                return;
            }
            // With no wizard seen yet, the notice's OK is what opens the wizard.
            ativa->findChild<QPushButton *>("btnOK")->click();
        } else if (ativa->objectName() == QLatin1String("frmNovoExame")) {
            ++assistentes;
            avisoAberto = false;
            // Escape closes the wizard; any frmDica seen after this counts as still open.
            QTest::keyClick(ativa, Qt::Key_Escape);
        }
    };
    // The timers are bound to contexto, so they stop when it goes out of scope at the end of the
    // test.
    QTimer::singleShot(20, &contexto, olha);
    // Blocks in its own dialogs until they have all closed; by then exactly one wizard must have
    // been seen and the notice gone.
    AbreAssistente(programa, nullptr, true, {});
    EXPECT_EQ(assistentes, 1);
    EXPECT_FALSE(avisoAberto);
}

TEST_F(AssistenteTest, NovoPacienteComNomeExistenteOfereceAdicionarAoPaciente)
{
    fs::create_directories(inst.exames / "José Ávila");
    auto exame = std::make_unique<TExame>();
    exame->Cabecalho = {"José Ávila", "", "99.888-7", "Olho Direito", "02/01/2024", "08:00:00", "Dr. Álvaro Reis", "", ""};
    // The two exams differ in RG, date and doctor; the later date (02/01/2024) belongs to the OD
    // file, whose RG is the one expected.
    ASSERT_FALSE(GravaExame(inst.exames / "José Ávila" / "OD_antigo.tpx", *exame));
    exame->Cabecalho[kRG] = "11.111-1";
    exame->Cabecalho[kData] = "01/01/2024";
    exame->Cabecalho[kMedico] = "Dra. Inês Prado";
    ASSERT_FALSE(GravaExame(inst.exames / "José Ávila" / "OS_mais_antigo.TPX", *exame));

    abre();
    controle<QLineEdit>("edtNovoPac")->setText(QStringLiteral("José Ávila"));
    controle<QComboBox>("cbResp")->setCurrentIndex(0);
    // Answering Nao to "já existe": the eye stays at kDigitalizar, no module runs and the name can
    // still be edited.
    dialogos.respostas = {Resposta::Nao};
    executa("D");
    ASSERT_EQ(dialogos.mensagens().size(), 1);
    EXPECT_TRUE(dialogos.mensagens()[0].startsWith(QStringLiteral("O paciente \"José Ávila\" já existe.")));
    EXPECT_EQ(dialogos.ultimaMensagem()->icone, Icone::Pergunta);
    EXPECT_EQ(passo(Olho::Direito), kDigitalizar);
    EXPECT_EQ(registroModulos(), "");
    EXPECT_TRUE(controle<QLineEdit>("edtNovoPac")->isEnabled());

    // Answering Sim adds the exam to that patient: capture runs, the name locks, the RG comes from
    // the latest exam and the doctor already chosen is kept.
    dialogos.respostas = {Resposta::Sim};
    executa("D");
    EXPECT_EQ(passo(Olho::Direito), kDetectar);
    EXPECT_FALSE(janela->fluxo().novoPaciente());
    EXPECT_FALSE(controle<QLineEdit>("edtNovoPac")->isEnabled());
    EXPECT_EQ(controle<QLineEdit>("edtRG")->text(), QStringLiteral("99.888-7")) << "from the latest exam";
    EXPECT_EQ(controle<QComboBox>("cbResp")->currentText(), QStringLiteral("Dr. Álvaro Reis")) << "chosen before, kept";

    // "Novo exame" for that patient starts with the RG and the doctor of the last exam.
    abre(false, QStringLiteral("José Ávila"));
    EXPECT_EQ(controle<QLineEdit>("edtRG")->text(), QStringLiteral("99.888-7"));
    EXPECT_EQ(controle<QComboBox>("cbResp")->currentText(), QStringLiteral("Dr. Álvaro Reis"));
    // A patient without readable exams starts empty.
    abre(false, QStringLiteral("Sem Exames"));
    EXPECT_TRUE(controle<QLineEdit>("edtRG")->text().isEmpty());
    EXPECT_EQ(controle<QComboBox>("cbResp")->currentIndex(), -1);
}

TEST_F(AssistenteTest, ArquivoForaDaPastaDoPacienteERecusadoComOMotivo)
{
    abre();
    preenche();
    executa("D", 3);
    const fs::path pasta = inst.exames / "José Ávila";
    // One name leaves the patient's folder and the other goes into a subfolder; both are refused.
    for (const char *nome : {"../fora", "sub/pasta"}) {
        SCOPED_TRACE(nome);
        dialogos.pedidos.clear();
        dialogos.arquivos = {QString::fromStdString((pasta / nome).string())};
        executa("D");
        ASSERT_EQ(dialogos.mensagens().size(), 1);
        EXPECT_TRUE(dialogos.mensagens()[0].startsWith(QStringLiteral("O exame deve ser gravado na pasta do paciente")));
        EXPECT_EQ(dialogos.ultimaMensagem()->titulo, QStringLiteral("Atenção"));
        EXPECT_EQ(passo(Olho::Direito), kGravar);
        EXPECT_TRUE(controle<QWidget>("pnlDireito")->isVisible());
    }
    EXPECT_FALSE(fs::exists(inst.exames / "fora.tpx"));
    // Nothing was written outside the folder, and the new patient's folder made for the dialog was
    // removed again.
    EXPECT_FALSE(fs::exists(pasta)) << "the new patient's folder is not left empty";
}

}  // namespace
