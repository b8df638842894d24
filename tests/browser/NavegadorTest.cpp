// The browser window driven as the operator drives it, on an installation
// built in a temporary folder (settings, exams folder with real exam files,
// calibration files, test map modules that record their calls).
#include "Ambiente.h"
#include "Carregadores.h"
#include "DialogosRoteiro.h"
#include "Exame.h"
#include "ExameNoLugar.h"
#include "Exportacao.h"
#include "Pastas.h"
#include "Programa.h"
#include "Regional.h"
#include "Tela.h"
#include "TfrmEdicao.h"
#include "TfrmAguarde.h"
#include "TfrmExames.h"
#include "Windows1252.h"
#include "ModulosMapa.h"
#include "Sequencias.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

using namespace vk;
namespace fs = std::filesystem;
using teste::escreve;

// The folder of test map modules, fixed at build time; SetUp copies its two modules into each
// installation under the names the browser's buttons use.
const fs::path kModulosTeste = VK_MODULOS_TESTE_DIR;

// Reads the whole file in binary mode, with no newline translation, so a file can be compared byte
// for byte before and after a failed save; a file that cannot be opened gives an empty string.
std::string leArquivo(const fs::path &p)
{
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// Builds a whole exam whose header and matrices the tests read back: the diagnosis "Diagnóstico
// antigo" and observations "Obs", the date 01/02/2024 (the QDate(2024, 2, 1) expected later),
// centre 320,240 and fills 43.5, 12.25 and 16, which reappear in the modules' recorded calls.
TExame exameDe(const std::string &paciente, const std::string &olho)
{
    TExame e;
    e.Cabecalho = {paciente, "", "RG1", olho, "01/02/2024", "10:11:12", "Dra. Ana", "Diagnóstico antigo", "Obs"};
    e.CentroX = 320;
    e.CentroY = 240;
    for (auto &linha : e.MatAnel1) std::fill(std::begin(linha), std::end(linha), 43.5);
    for (auto &linha : e.MatAnel2) std::fill(std::begin(linha), std::end(linha), 12.25);
    std::fill(std::begin(e.MatAng), std::end(e.MatAng), 16);
    return e;
}

// Lays out a complete installation in a temporary folder before each test; a test that needs other
// settings or extra exams calls configura or grava before abre, because abre reads the settings
// and the exams folder when the program starts.
class NavegadorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registro = pasta / "registro.txt";
        // Set before any module is loaded; registroModulos later reads back the calls the test
        // modules wrote to this file.
        setenv("VK_TESTE_REGISTRO", registro.c_str(), 1);
        // The index's cache file goes to the user's data folder: here, the test's own.
        dadosUsuario.emplace("XDG_DATA_HOME", (pasta / "dados-usuario").string());
        fs::create_directories(modulos);
        // Axial and Teste are copies of the single-exam module and Bivant of the several-exam one;
        // no file is made for the "Falta" button, so pressing it gives the load error.
        fs::copy_file(kModulosTeste / "mapa_ok.so", modulos / "Axial.so");
        fs::copy_file(kModulosTeste / "mapa_ok.so", modulos / "Teste.so");
        fs::copy_file(kModulosTeste / "mapas_ok.so", modulos / "Bivant.so");
        // The minutes order the write times: OD_1 at 10, OS_2 at 20 and OD_3 at 30 minutes past an
        // hour ago, so OD_3 is the newest exam.
        grava("Álvaro Souza", "OD_1", kOlhoDireito, 10);
        grava("Álvaro Souza", "OS_2", kOlhoEsquerdo, 20);
        grava("bruna D'Ávila", "OD_3", kOlhoDireito, 30);
        // A patient folder without exams: it is the third root of the tree and never appears in
        // searches by exam text.
        fs::create_directories(exames / "Carla Vazia");
        // Calibration files whose values come back in the exported file: its line after the exam
        // holds 43.5, and its last line is Coef.txt's second value, 1.5.
        for (int n = 1; n <= 4; ++n) escreve(pasta / "dados" / "Calibração" / (std::to_string(n) + ".txt"), "43.5\r\n1\r\n");
        escreve(pasta / "dados" / "Calibração" / "Coef.txt", "0.5\r\n1.5\r\n");
        // BLOCPAC 50 is more than the number of patients, so every patient is a root of the tree;
        // key 27 is the one the export test passes to EmbaralhaExportacao to undo the export.
        configura("BLOCPAC=50\nCHAVEEXPORTACAO=27\n");
    }
    void TearDown() override
    {
        // The window goes before the Programa it refers to, which the members' destruction only
        // frees after TearDown; QPointer turns null once the window is gone, so a window a test
        // already deleted is not deleted again.
        delete janela.data();
        unsetenv("VK_TESTE_REGISTRO");
        dadosUsuario.reset();
    }

    // Saves through the program's own writer and fails the test on an error, then sets the write
    // time to an hour ago plus the given minutes: 10 gives 50 minutes ago, 50 gives 10 minutes
    // ago, so a larger number is a newer exam.
    void grava(const std::string &paciente, const std::string &nome, const char *olho, int minutos)
    {
        fs::create_directories(exames / paciente);
        const fs::path arquivo = exames / paciente / (nome + ".tpx");
        ASSERT_FALSE(GravaExame(arquivo, exameDe(paciente, olho)));
        fs::last_write_time(arquivo, fs::file_time_type::clock::now() - std::chrono::hours(1) + std::chrono::minutes(minutos));
    }

    void configura(const std::string &opcoes)
    {
        // Each call rewrites the whole settings file, with the given options last under [OPCOES];
        // the folders all point into the temporary installation, and the doctors list holds the
        // doctor written in every exam's header.
        escreve(pasta / "VK7315.INI", "[VK7315]\nTIPO=2\nFATORCORRECAO=0.02\nz0=0\n[DIRETORIOS]\nDIRCT=" +
                                          (pasta / "dados").string() + "\nEXAMES=" + exames.string() +
                                          "\nEXEMPLOS=" + (pasta / "exemplos").string() + "\n[MODULOS]\nDIRMAPAS=" +
                                          modulos.string() + "\n[OPCOES]\n" + opcoes);
        // "Dra. Ana" matches the doctor in exameDe's header, which the selection test reads back
        // in lblNomeMedico.
        escreve(pasta / "Medicos.txt", "Dra. Ana\n");
    }

    TfrmExames *abre()
    {
        // A new Programa on every call, so a second abre in the same test starts a fresh program
        // on the same installation and the same cache folder.
        programa = std::make_unique<Programa>(pasta, ServicosPrograma{regional, tela, barra});
        EXPECT_TRUE(programa->Inicia(nullptr));
        janela = new TfrmExames(*programa);
        BarraMapas barra;
        // Three buttons, one per module action; each shows up as a tool button named "tbMapa_"
        // plus its first text, which is how the map tests click them.
        barra.botoes.push_back({QStringLiteral("Axial"), QStringLiteral("Mapa axial"), 0, AcaoMapa::UmExame});
        barra.botoes.push_back({QStringLiteral("Bivant"), QStringLiteral("Comparação"), 0, AcaoMapa::VariosExames});
        barra.botoes.push_back({QStringLiteral("Falta"), QStringLiteral("Sem arquivo"), 0, AcaoMapa::UmExame});
        janela->MontaBarraMapas(barra);
        // Prepara refusing the settings makes abre return null, as with a missing BLOCPAC; the
        // window then stays unshown.
        if (!janela->Prepara()) return nullptr;
        janela->resize(1000, 700);
        janela->show();
        // The window must be exposed before the tests click at item rectangles, or the mouse
        // events land on nothing.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(janela.data()));
        return janela.data();
    }

    template <typename T> T *controle(const char *nome)
    {
        // Looks controls up by object name; a name with no control records a failure that names
        // it.
        T *c = janela->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_NE(c, nullptr) << nome;
        return c;
    }
    QTreeWidget *arvore() { return controle<QTreeWidget>("trwExplorar"); }
    QListWidget *lista() { return controle<QListWidget>("lswPrincipal"); }
    void clica(const char *nome) { controle<QAbstractButton>(nome)->click(); }

    // Selects an exam as the operator does: its node in the tree, clicked.
    void selecionaExame(const QString &paciente, int indice)
    {
        // Only the tree's roots are searched, so the name must be a patient's. The patient is
        // clicked before its exam because its children are counted only after that click.
        QTreeWidgetItem *no = arvore()->findItems(paciente, Qt::MatchExactly).value(0);
        ASSERT_NE(no, nullptr);
        arvore()->setCurrentItem(no);
        QTest::mouseClick(arvore()->viewport(), Qt::LeftButton, {}, arvore()->visualItemRect(no).center());
        // An ASSERT in this helper only returns from it, so the calling test carries on after a
        // failure here.
        ASSERT_GT(no->childCount(), indice);
        QTreeWidgetItem *exame = no->child(indice);
        arvore()->setCurrentItem(exame);
        QTest::mouseClick(arvore()->viewport(), Qt::LeftButton, {}, arvore()->visualItemRect(exame).center());
    }
    QStringList nomesLista()
    {
        QStringList n;
        for (int i = 0; i < lista()->count(); ++i) n << lista()->item(i)->text();
        return n;
    }
    // The module calls recorded so far, read from the file named in VK_TESTE_REGISTRO.
    QString registroModulos() { return QString::fromStdString(leArquivo(registro)); }

    void salvaCaptura(const char *nome)
    {
        // Screenshots go to the folder given at build time, created if absent.
        fs::create_directories(VK_CAPTURAS);
        janela->grab().save(QString::fromLatin1(VK_CAPTURAS) + "/" + nome + ".png");
    }

    teste::PastaTemporaria temporaria;
    // Initialised from temporaria, which is declared above it; the members are initialised in
    // declaration order, so moving temporaria below would read it unbuilt.
    fs::path pasta = temporaria.pasta;
    fs::path exames = pasta / "exames";
    fs::path modulos = pasta / "modulos";
    std::optional<teste::Variavel> dadosUsuario;
    fs::path registro;
    ArmazemRegionalMemoria regional;
    ServicoTelaMemoria tela;
    ServicoBarraTarefasMemoria barra;
    std::unique_ptr<Programa> programa;
    QPointer<TfrmExames> janela;
    // The tests queue file names in arquivos and answers in respostas before a click, and read
    // what was shown from mensagens and ultimaMensagem.
    DialogosRoteiro dialogos;
};

TEST_F(NavegadorTest, SemBlocPacNaoAbreEDizPorque)
{
    // Settings without BLOCPAC: Prepara refuses them and the message names the missing value as
    // 'nada'.
    configura("CHAVEEXPORTACAO=27\n");
    EXPECT_EQ(abre(), nullptr);
    ASSERT_NE(dialogos.ultimaMensagem(), nullptr);
    EXPECT_TRUE(dialogos.ultimaMensagem()->texto.startsWith(QStringLiteral("'nada' não é um valor inteiro válido")));
}

// A negative BLOCPAC opens the browser, filling the tree as 0 does.
TEST_F(NavegadorTest, BlocPacNegativoAbreComoZero)
{
    configura("BLOCPAC=-3\nCHAVEEXPORTACAO=27\n");
    ASSERT_TRUE(abre());
    // One root only: with a negative block size the tree holds just the first patient its walk
    // reaches.
    EXPECT_EQ(arvore()->topLevelItemCount(), 1);
}

// Patients in the Portuguese order; a patient's exams in the same order in
// the tree and in the list; a double click acts on the exam pointed at.
TEST_F(NavegadorTest, ListaEArvoreNaMesmaOrdemEDuploCliqueCerto)
{
    // João and José differ only after "Jo", so their order shows the Portuguese collation;
    // "antigo" is older than OD_1 and OS_2 but still listed first.
    grava("José Alves", "OD_1", kOlhoDireito, 1);
    grava("João Alves", "OD_1", kOlhoDireito, 2);
    grava("Álvaro Souza", "antigo", kOlhoDireito, 3);
    // A copy of OD_1 with an upper-case extension, so it opens as a right-eye exam.
    escreve(exames / "Álvaro Souza" / "maiusculo.TPX", leArquivo(exames / "Álvaro Souza" / "OD_1.tpx"));
    ASSERT_TRUE(abre());
    QStringList raizes;
    for (int i = 0; i < arvore()->topLevelItemCount(); ++i) raizes << arvore()->topLevelItem(i)->text(0);
    EXPECT_EQ(raizes, (QStringList{"Álvaro Souza", "bruna D'Ávila", "Carla Vazia", "João Alves", "José Alves"}));

    selecionaExame(QStringLiteral("Álvaro Souza"), 0);
    QTreeWidgetItem *paciente = arvore()->currentItem()->parent();
    QStringList filhos;
    for (int i = 0; i < paciente->childCount(); ++i) filhos << paciente->child(i)->text(0);
    // The children come in name order, with case ignored, not in the order of their write times;
    // the list must match them row for row.
    EXPECT_EQ(filhos, (QStringList{"antigo", "maiusculo", "OD_1", "OS_2"}));
    EXPECT_EQ(nomesLista(), filhos);
    for (const QString &nome : {QStringLiteral("OD_1"), QStringLiteral("maiusculo"), QStringLiteral("antigo")}) {
        QListWidgetItem *item = lista()->findItems(nome, Qt::MatchExactly).value(0);
        ASSERT_NE(item, nullptr) << nome.toStdString();
        const QPoint ponto = lista()->visualItemRect(item).center();
        // A single click, then a double click at the same point; after each pair the tree's
        // current node and the list's current row must both name the exam pointed at, not the one
        // selected before.
        QTest::mouseClick(lista()->viewport(), Qt::LeftButton, {}, ponto);
        QTest::mouseDClick(lista()->viewport(), Qt::LeftButton, {}, ponto);
        EXPECT_EQ(arvore()->currentItem()->text(0), nome);
        EXPECT_EQ(lista()->currentItem()->text(), nome);
    }
    // The ".TPX" exam opens like any other.
    EXPECT_EQ(controle<QLabel>("lblOlhoExame")->text(), QString::fromUtf8(kOlhoDireito));
}

// The exams of a patient chosen again are found among its nodes and shown.
TEST_F(NavegadorTest, NoAchadoFicaVisivel)
{
    ASSERT_TRUE(abre());
    selecionaExame(QStringLiteral("Álvaro Souza"), 0);
    QTreeWidgetItem *paciente = arvore()->currentItem()->parent();
    // Collapsed and clicked again: the patient must keep two children, not get its exams added a
    // second time, and come back expanded.
    paciente->setExpanded(false);
    arvore()->setCurrentItem(paciente);
    QTest::mouseClick(arvore()->viewport(), Qt::LeftButton, {}, arvore()->visualItemRect(paciente).center());
    EXPECT_EQ(paciente->childCount(), 2);
    EXPECT_TRUE(paciente->isExpanded());
}

TEST_F(NavegadorTest, SelecionaMostraCabecalhoNotasEMiniatura)
{
    ASSERT_TRUE(abre());
    // Álvaro Souza, bruna D'Ávila and Carla Vazia, with Á sorted among the A's.
    EXPECT_EQ(arvore()->topLevelItemCount(), 3);
    EXPECT_EQ(arvore()->topLevelItem(0)->text(0), QStringLiteral("Álvaro Souza"));  // Portuguese order: Á with A
    // Checked before the selection; the info panel is then expected visible once an exam is
    // chosen.
    controle<QCheckBox>("CheckBox1")->setChecked(true);
    selecionaExame(QStringLiteral("Álvaro Souza"), 1);
    EXPECT_TRUE(controle<QWidget>("pnlInfoExame")->isVisible());
    EXPECT_EQ(nomesLista(), (QStringList{"OD_1", "OS_2"}));
    // Row 1 of the list is OS_2, the same index as the exam clicked in the tree.
    EXPECT_EQ(lista()->currentRow(), 1);
    EXPECT_EQ(controle<QLabel>("lblOlhoExame")->text(), QString::fromUtf8(kOlhoEsquerdo));
    EXPECT_EQ(controle<QLabel>("lblNomeMedico")->text(), QStringLiteral("Dra. Ana"));
    EXPECT_EQ(controle<QPlainTextEdit>("mmDiag")->toPlainText(), QStringLiteral("Diagnóstico antigo"));
    EXPECT_EQ(janela->PacAtual(), QStringLiteral("Álvaro Souza"));
    // The test module recorded the preview call: 320 is the exam's CentroX and 0.02 the
    // FATORCORRECAO from the settings.
    EXPECT_TRUE(registroModulos().contains(QStringLiteral("Visualizar 320 0.02 frontal 0")));
    salvaCaptura("navegador_exame");
}

TEST_F(NavegadorTest, NotaParaEm255ESalvaPeloGravadorAtomico)
{
    ASSERT_TRUE(abre());
    selecionaExame(QStringLiteral("Álvaro Souza"), 0);
    auto *diag = controle<QPlainTextEdit>("mmDiag");
    diag->setPlainText(QString(300, QLatin1Char('d')));
    // 300 characters are typed but the editor keeps only 255, and the saved file holds exactly
    // those 255.
    EXPECT_EQ(diag->toPlainText().size(), 255);
    clica("SpeedButton1");
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Diagnóstico salvo com sucesso!"));
    TExame relido;
    ASSERT_FALSE(LeExame(exames / "Álvaro Souza" / "OD_1.tpx", relido));
    EXPECT_EQ(relido.Cabecalho[kDiagnostico], std::string(255, 'd'));
    // Saving the diagnosis leaves the other header fields as they were.
    EXPECT_EQ(relido.Cabecalho[kObservacoes], "Obs");

    // A read-only exam is not replaced: the file error is shown, the file stays whole.
    const fs::path arquivo = exames / "Álvaro Souza" / "OD_1.tpx";
    const std::string antes = leArquivo(arquivo);
    // Write permission removed: saving the observations must fail with an error icon and leave
    // every byte of the file unchanged.
    fs::permissions(arquivo, fs::perms::owner_read | fs::perms::group_read);
    controle<QPlainTextEdit>("mmObs")->setPlainText(QStringLiteral("nova\nobservação"));
    // SpeedButton4 saves the observations, as SpeedButton1 saves the diagnosis.
    clica("SpeedButton4");
    EXPECT_NE(dialogos.mensagens().last(), QStringLiteral("Observações salvas com sucesso!"));
    EXPECT_EQ(dialogos.ultimaMensagem()->icone, Icone::Erro);
    EXPECT_EQ(leArquivo(arquivo), antes);
}

TEST_F(NavegadorTest, RenomeiaRecusandoNomesQueOArquivoNaoGuarda)
{
    ASSERT_TRUE(abre());
    selecionaExame(QStringLiteral("Álvaro Souza"), 0);
    // The click opens a modal edit window and blocks in its event loop; a zero-delay timer queued
    // beforehand runs inside that loop, types the new name and accepts. An ASSERT in the timer
    // only leaves the lambda.
    const auto renomeia = [&](const QString &novo) {
        QTimer::singleShot(0, [novo] {
            auto *edicao = qobject_cast<TfrmEdicao *>(QApplication::activeModalWidget());
            ASSERT_NE(edicao, nullptr);
            edicao->edtNovoNome()->setText(novo);
            edicao->accept();
        });
        clica("tbEditarExame");
    };
    // An empty name, one that climbs out of the folder and one with a slash are all refused with
    // an "Atenção" warning.
    for (const QString &ruim : {QStringLiteral(""), QStringLiteral("../fora"), QStringLiteral("a/b")}) {
        renomeia(ruim);
        EXPECT_EQ(dialogos.ultimaMensagem()->titulo, QStringLiteral("Atenção")) << ruim.toStdString();
    }
    renomeia(QStringLiteral("OS_2"));
    // A name already used by the patient's other exam is refused, and the file keeps its old name.
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Nome já existente."));
    EXPECT_TRUE(fs::exists(exames / "Álvaro Souza" / "OD_1.tpx"));

    // An apostrophe and an accented letter are kept: the file is renamed on disk and the new name
    // shows in the list.
    renomeia(QStringLiteral("OD_d'Ávila"));
    EXPECT_TRUE(fs::exists(exames / "Álvaro Souza" / "OD_d'Ávila.tpx"));
    EXPECT_FALSE(fs::exists(exames / "Álvaro Souza" / "OD_1.tpx"));
    EXPECT_TRUE(nomesLista().contains(QStringLiteral("OD_d'Ávila")));
}

TEST_F(NavegadorTest, ExcluiExameEAvisaQuandoOArquivoFica)
{
    ASSERT_TRUE(abre());
    selecionaExame(QStringLiteral("Álvaro Souza"), 0);
    // A folder that cannot be written: the file stays, the operator is told, the exam stays listed.
    fs::permissions(exames / "Álvaro Souza", fs::perms::owner_write, fs::perm_options::remove);
    clica("tbExcluirExame");
    fs::permissions(exames / "Álvaro Souza", fs::perms::owner_write, fs::perm_options::add);
    // A user who can write anyway deletes the file, so the exam is only chosen again before the
    // real deletion below.
    if (fs::exists(exames / "Álvaro Souza" / "OD_1.tpx")) {  // root may write anyway
        EXPECT_TRUE(dialogos.mensagens().last().startsWith(QStringLiteral("Não foi possível excluir o exame 'OD_1'")));
        EXPECT_TRUE(nomesLista().contains(QStringLiteral("OD_1")));
    } else {
        selecionaExame(QStringLiteral("Álvaro Souza"), 0);
    }
    selecionaExame(QStringLiteral("Álvaro Souza"), 0);
    const QString nome = lista()->currentItem()->text();
    // No answer is queued, yet the file is expected gone after the confirmation is shown.
    clica("tbExcluirExame");
    EXPECT_TRUE(dialogos.mensagens().contains(QStringLiteral("Confirma a exclusão do exame '%1' ?").arg(nome)));
    EXPECT_FALSE(fs::exists(exames / "Álvaro Souza" / (nome.toStdString() + ".tpx")));
    EXPECT_FALSE(nomesLista().contains(nome));
}

TEST_F(NavegadorTest, BuscaComApostrofoEVerPaciente)
{
    ASSERT_TRUE(abre());
    clica("tbLocPac");
    EXPECT_TRUE(controle<QWidget>("pnlFindPac")->isVisible());
    // rgpPaciente1 is the part-of-name search, where the apostrophe is matched as a character.
    controle<QRadioButton>("rgpPaciente1")->click();
    controle<QLineEdit>("edtFind")->setText(QStringLiteral("d'á"));
    clica("btnLocPac");
    auto *grade = controle<QTableView>("dbGridPacLoc");
    ASSERT_EQ(grade->model()->rowCount(), 1);
    EXPECT_EQ(grade->model()->index(0, 0).data().toString(), QStringLiteral("bruna D'Ávila"));
    salvaCaptura("navegador_busca");
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(grade->model()->index(0, 0)).center());
    // "Ver paciente" closes the search panel, selects the patient's node and lists its only exam.
    clica("btnLocTreeNode");
    EXPECT_FALSE(controle<QWidget>("pnlFindPac")->isVisible());
    EXPECT_EQ(arvore()->currentItem()->text(0), QStringLiteral("bruna D'Ávila"));
    EXPECT_EQ(nomesLista(), QStringList{"OD_3"});

    // The first-name mode positions, it does not filter.
    clica("tbLocPac");
    controle<QLineEdit>("edtFind")->setText(QStringLiteral("C"));
    clica("btnLocPac");
    // All three patients stay in the grid; only the current row moves, to the first name at or
    // after "C".
    EXPECT_EQ(grade->model()->rowCount(), 3);
    EXPECT_EQ(grade->currentIndex().data().toString(), QStringLiteral("Carla Vazia"));
}

// "Localizar" selects a row for real ("Ver paciente" then shows it), and
// the search folds accents and case.
TEST_F(NavegadorTest, LocalizarSelecionaEDobraAcentos)
{
    grava("João Conceição", "OD_1", kOlhoDireito, 1);
    ASSERT_TRUE(abre());
    struct Caso {
        int modo;
        const char *texto;
    };
    // Mode 0 searches by first name, mode 1 by any part of the name; "JOÃO" in upper case with its
    // accent must find the same patient as "joao".
    for (const Caso &c : {Caso{0, "joao"}, Caso{1, "conceicao"}, Caso{1, "JOÃO"}}) {
        clica("tbLocPac");
        controle<QRadioButton>(c.modo == 0 ? "rgpPaciente0" : "rgpPaciente1")->click();
        controle<QLineEdit>("edtFind")->setText(QString::fromUtf8(c.texto));
        clica("btnLocPac");
        // No new message after "Ver paciente" means the search really selected a row; on failure
        // the message that did appear is printed.
        const int antes = static_cast<int>(dialogos.mensagens().size());
        clica("btnLocTreeNode");
        EXPECT_EQ(static_cast<int>(dialogos.mensagens().size()), antes) << c.texto << ": " << dialogos.mensagens().value(antes).toStdString();
        EXPECT_FALSE(controle<QWidget>("pnlFindPac")->isVisible()) << c.texto;
        ASSERT_NE(arvore()->currentItem(), nullptr);
        EXPECT_EQ(arvore()->currentItem()->text(0), QStringLiteral("João Conceição")) << c.texto;
    }
    // Nothing found: nothing chosen, and "Ver paciente" says so.
    clica("tbLocPac");
    controle<QRadioButton>("rgpPaciente1")->click();
    controle<QLineEdit>("edtFind")->setText(QStringLiteral("ninguém"));
    clica("btnLocPac");
    clica("btnLocTreeNode");
    // A search that finds nobody leaves no row selected, so "Ver paciente" asks for a patient
    // instead.
    EXPECT_TRUE(dialogos.mensagens().last().startsWith(QStringLiteral("Por favor, selecione um paciente")));
}

// The browser's search field finds exams by any of their texts and puts
// their patients in the search panel, from where "Ver paciente" opens them.
TEST_F(NavegadorTest, CampoDeBuscaAchaPorDiagnosticoEAbre)
{
    ASSERT_TRUE(abre());
    auto *busca = controle<QLineEdit>("edtBuscaExames");
    busca->setText(QStringLiteral("diagnostico ANTIGO"));
    // Return runs the search over the exams' texts, with accents and case folded.
    QTest::keyClick(busca, Qt::Key_Return);
    auto *grade = controle<QTableView>("dbGridPacLoc");
    EXPECT_TRUE(controle<QWidget>("pnlFindPac")->isVisible());
    // Carla Vazia has no exams, so two of the three patients are found.
    ASSERT_EQ(grade->model()->rowCount(), 2);  // every exam has that diagnosis: both patients with exams
    busca->setText(QStringLiteral("d'avila"));
    QTest::keyClick(busca, Qt::Key_Return);
    ASSERT_EQ(grade->model()->rowCount(), 1);
    clica("btnLocTreeNode");
    EXPECT_EQ(arvore()->currentItem()->text(0), QStringLiteral("bruna D'Ávila"));
    busca->setText(QStringLiteral("ninguém"));
    QTest::keyClick(busca, Qt::Key_Return);
    // A text found in no exam is quoted back in the message.
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Nenhum exame encontrado para \"ninguém\"."));
}

// Back in the browser, it shows what another workstation saved meanwhile,
// keeping the patient and exam on display.
TEST_F(NavegadorTest, VoltarAoNavegadorMostraOQueOutraEstacaoGravou)
{
    ASSERT_TRUE(abre());
    // Exam 1 of Álvaro is OS_2, which must still be on display after the refresh.
    selecionaExame(QStringLiteral("Álvaro Souza"), 1);
    // Two saves as another workstation would make them: a new patient and a third exam for a
    // patient already listed.
    grava("Zuleica Nova", "OD_1", kOlhoDireito, 50);
    grava("Álvaro Souza", "OS_3", kOlhoEsquerdo, 40);
    // The window is activated only after more than two seconds; activation is what brings the
    // browser back.
    QTest::qWait(2100);
    QApplication::setActiveWindow(janela.data());
    QApplication::processEvents();
    // Without a window manager the window cannot become active, so there is nothing to refresh and
    // the test is skipped.
    if (!janela->isActiveWindow()) GTEST_SKIP() << "sem gerenciador que ative a janela";
    EXPECT_FALSE(arvore()->findItems(QStringLiteral("Zuleica Nova"), Qt::MatchExactly).isEmpty());
    ASSERT_NE(arvore()->currentItem(), nullptr);
    EXPECT_EQ(arvore()->currentItem()->text(0), QStringLiteral("OS_2"));
    EXPECT_EQ(nomesLista(), (QStringList{"OD_1", "OS_2", "OS_3"}));
}

// An exam rewritten in place by another workstation leaves its patient's
// folder as it was: the browser opens with what its cache knows and, once
// the check of the exam files finds the change, shows the new header.
TEST_F(NavegadorTest, ExameReescritoNoLugarApareceDepoisDaConferencia)
{
    const auto antes = fs::file_time_type::clock::now() - std::chrono::hours(3);
    // The patient folders and the exams folder get a time three hours back, so no folder's time
    // shows the rewrite done below.
    for (const char *paciente : {"Álvaro Souza", "bruna D'Ávila", "Carla Vazia"}) fs::last_write_time(exames / paciente, antes);
    fs::last_write_time(exames, antes);
    // The first opening fills the cache; the window is then deleted, and the second abre starts a
    // new program on that cache.
    ASSERT_TRUE(abre());
    delete janela.data();
    const auto dataDe = [&](const char *paciente, const char *exame) {
        // janela is read when the lambda runs, so after the second abre it reads the new window's
        // index; an unknown patient or exam gives a null date.
        const IndiceExames &indice = janela->indice();
        const auto p = indice.PacientePorNome(QString::fromUtf8(paciente));
        if (p)
            for (const RegistroExame &e : indice.ExamesDoPaciente(p->Codigo))
                if (e.Nome == QString::fromUtf8(exame)) return e.Data;
        return QDate();
    };
    teste::ReescreveDataNoLugar(exames / "Álvaro Souza" / "OD_1.tpx", "02/02/2024");
    ASSERT_TRUE(abre());
    // Polls the index for up to ten seconds until the check of the exam files picks up the new
    // date.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dataDe("Álvaro Souza", "OD_1") == QDate(2024, 2, 2); }, 10000))
        << dataDe("Álvaro Souza", "OD_1").toString(Qt::ISODate).toStdString();
    // OS_2 was not rewritten and keeps the date exameDe gave it.
    EXPECT_EQ(dataDe("Álvaro Souza", "OS_2"), QDate(2024, 2, 1));
}

// The waiting window gets its bar for a long reading of the index, and
// loses it when hidden (a module call shows it without).
TEST(Aguarde, BarraDeProgressoSoNaLeitura)
{
    TfrmAguarde aguarde(nullptr);
    auto *barra = aguarde.findChild<QProgressBar *>(QStringLiteral("pbAguarde"));
    ASSERT_NE(barra, nullptr);
    // Shown plainly, the window has no bar; progresso(30, 120) brings the bar with value 30 out of
    // 120.
    aguarde.mostra();
    EXPECT_FALSE(barra->isVisible());
    aguarde.progresso(30, 120);
    EXPECT_TRUE(barra->isVisible());
    EXPECT_EQ(barra->value(), 30);
    EXPECT_EQ(barra->maximum(), 120);
    fs::create_directories(VK_CAPTURAS);
    aguarde.grab().save(QString::fromLatin1(VK_CAPTURAS) + "/aguarde_progresso.png");
    aguarde.hide();
    // Hidden and shown again, the bar is gone until the next progresso.
    aguarde.mostra();
    EXPECT_FALSE(barra->isVisible());
}

TEST_F(NavegadorTest, TrocaDePastaRefazOIndice)
{
    ASSERT_TRUE(abre());
    const fs::path outra = pasta / "outra";
    fs::create_directories(outra / "Zeca");
    ASSERT_FALSE(GravaExame(outra / "Zeca" / "OD_9.tpx", exameDe("Zeca", kOlhoDireito)));
    // The queued folder answers the folder dialog that bbtDirPadrao opens.
    dialogos.arquivos.push_back(QString::fromStdString(outra.string()));
    clica("bbtDirPadrao");
    // The index is rebuilt from the new folder alone: only Zeca remains in the tree, and the
    // program's settings now hold the new folder.
    EXPECT_EQ(arvore()->topLevelItemCount(), 1);
    EXPECT_EQ(arvore()->topLevelItem(0)->text(0), QStringLiteral("Zeca"));
    EXPECT_EQ(controle<QLabel>("lblDirExames")->text(), QString::fromStdString(outra.string()));
    EXPECT_EQ(programa->configuracao().Exames, outra.string());
}

TEST_F(NavegadorTest, ExportaComAChaveDaConfiguracaoSemDuplicarExtensao)
{
    ASSERT_TRUE(abre());
    selecionaExame(QStringLiteral("bruna D'Ávila"), 0);
    const fs::path saida = pasta / "saida.exp";
    // The chosen name already ends in ".exp", and the export must not add a second one.
    dialogos.arquivos.push_back(QString::fromStdString(saida.string()));
    clica("tbExportar");
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Arquivo exportado com sucesso."));
    EXPECT_FALSE(fs::exists(pasta / "saida.exp.exp"));
    auto linhas = DivideLinhas(leArquivo(saida));
    // Key 27 is CHAVEEXPORTACAO from the settings; after undoing it the lines can be read.
    EmbaralhaExportacao(linhas, 27);
    ASSERT_EQ(linhas.size(), static_cast<size_t>(kLinhasExame) + 4 * 3 + 1 + 2);
    EXPECT_EQ(DeWindows1252(linhas[0]), "bruna D'Ávila");
    EXPECT_EQ(linhas[kLinhasExame + 1], "43.5");
    EXPECT_EQ(linhas.back(), "1.5");

    dialogos.arquivos.push_back(QString::fromStdString((pasta / "sem_extensao").string()));
    clica("tbExportar");
    // A name without an extension gets ".exp".
    EXPECT_TRUE(fs::exists(pasta / "sem_extensao.exp"));

    // Onto an existing file: asked once; "Não" keeps the file, "Sim" replaces it.
    escreve(saida, "guardado");
    dialogos.arquivos.push_back(QString::fromStdString(saida.string()));
    dialogos.respostas.push_back(Resposta::Nao);
    clica("tbExportar");
    EXPECT_TRUE(dialogos.mensagens().last().contains(QStringLiteral("já existe")));
    EXPECT_EQ(leArquivo(saida), "guardado");
    // "saida" becomes saida.exp, which exists again, so the question is asked once more and the
    // queued "Sim" lets the file be replaced.
    dialogos.arquivos.push_back(QString::fromStdString((pasta / "saida").string()));
    dialogos.respostas.push_back(Resposta::Sim);
    clica("tbExportar");
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Arquivo exportado com sucesso."));
    EXPECT_NE(leArquivo(saida), "guardado");
}

TEST_F(NavegadorTest, BotoesDeMapaChamamOModuloOuDizemPorQueNao)
{
    ASSERT_TRUE(abre());
    clica("tbMapa_Axial");
    // Without a selected exam no module is called and the operator is told why.
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Por favor, selecione um exame para que o mapa possa ser exibido."));
    selecionaExame(QStringLiteral("Álvaro Souza"), 0);
    clica("tbMapa_Axial");
    // The module recorded the exam it got: centre 320 240, the patient's name, and the 43.5, 12.25
    // and 16 that fill exameDe's matrices.
    EXPECT_TRUE(registroModulos().contains(QStringLiteral("ProcessaMapa 320 240 Álvaro Souza 7 43.5 12.25 16")));
    // No "Falta.so" exists among the modules, so the click reports the failed load.
    clica("tbMapa_Falta");
    EXPECT_TRUE(dialogos.mensagens().last().startsWith(QStringLiteral("Não foi possível carregar o módulo de mapas \"Falta\"")));
    clica("tbMapa_Bivant");
    EXPECT_TRUE(registroModulos().contains(QStringLiteral("ProcessaMapas 2")));
    clica("tbNovoExame");
    EXPECT_TRUE(dialogos.mensagens().last().contains(QStringLiteral("assistente")));
}

// The real axial module: its map window opens and the test closes it; a
// module the loader refuses is said plainly.
TEST_F(NavegadorTest, BotaoAxialAbreAJanelaDoModuloReal)
{
    // The real axial module replaces the test copy under the same name.
    fs::copy_file(VK_AXIAL, modulos / "Axial.so", fs::copy_options::overwrite_existing);
    ASSERT_TRUE(abre());
    selecionaExame(QStringLiteral("Álvaro Souza"), 0);
    // Loading and freeing the module once shows whether this machine's loader accepts it, which
    // decides the outcome expected after the click.
    const bool carrega = CarregaMapa(modulos / "Axial.so");
    LiberaMapa();
    bool janelaAberta = false;
    QTimer fecha;
    // The click blocks while the module's modal window runs; every 200 ms the timer closes any
    // modal window other than the browser and notes that it was opened.
    QObject::connect(&fecha, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != janela) {
            janelaAberta = true;
            modal->close();
        }
    });
    fecha.start(200);
    clica("tbMapa_Axial");
    fecha.stop();
    if (carrega) {
        EXPECT_TRUE(janelaAberta);
    } else {
        EXPECT_TRUE(dialogos.mensagens().last().startsWith(QStringLiteral("Não foi possível carregar o módulo de mapas \"Axial\"")));
    }
}

TEST_F(NavegadorTest, PaginaDeExemplos)
{
    ASSERT_TRUE(abre());
    controle<QTabWidget>("pcExames")->setCurrentIndex(1);
    auto *exemplos = controle<QTreeWidget>("trwExplorar2");
    // The examples page has its own tree, and the delete button is off while that page is shown.
    EXPECT_EQ(exemplos->topLevelItemCount(), 3);
    EXPECT_EQ(nomesLista(), (QStringList{"Central", QStringLiteral("Periférico")}));
    EXPECT_FALSE(controle<QWidget>("tbExcluirExame")->isEnabled());
    // Choosing the third item two levels down lists six items, with that item's row current.
    exemplos->setCurrentItem(exemplos->topLevelItem(0)->child(0)->child(2));
    EXPECT_EQ(lista()->count(), 6);
    EXPECT_EQ(lista()->currentRow(), 2);
    controle<QTabWidget>("pcExames")->setCurrentIndex(0);
    EXPECT_TRUE(controle<QWidget>("tbExcluirExame")->isEnabled());
}

// The demo installation the build lays out, looked at without changing it:
// the browser opens on its exams and shows the first exam with its preview.
TEST(NavegadorDemo, AbreNaInstalacaoDeDemonstracao)
{
    // The demo installation lies two folders above the built axial module; the test is skipped
    // when it has no settings file or its exams folder is empty.
    const fs::path demo = fs::path(VK_AXIAL).parent_path().parent_path();
    if (!fs::exists(demo / "VK7315.INI") || fs::is_empty(demo / "exames")) GTEST_SKIP() << "sem instalação de demonstração";
    DialogosRoteiro dialogos;
    ArmazemRegionalMemoria regional;
    ServicoTelaMemoria tela;
    ServicoBarraTarefasMemoria barra;
    Programa programa(demo, ServicosPrograma{regional, tela, barra});
    ASSERT_TRUE(programa.Inicia(nullptr));
    QPointer<TfrmExames> janela = new TfrmExames(programa);
    // The map bar is built from the modules actually found in the demo's modules folder, not from
    // a fixed list.
    janela->MontaBarraMapas(ProcuraModulos(programa.configuracao().DirMapas, &LeInfoModulo));
    ASSERT_TRUE(janela->Prepara());
    janela->resize(1000, 700);
    janela->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela.data()));
    auto *arvore = janela->findChild<QTreeWidget *>(QStringLiteral("trwExplorar"));
    ASSERT_GT(arvore->topLevelItemCount(), 0);
    QTreeWidgetItem *paciente = arvore->topLevelItem(0);
    ASSERT_GT(paciente->childCount(), 0);
    janela->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(true);
    arvore->setCurrentItem(paciente->child(0));
    QTest::mouseClick(arvore->viewport(), Qt::LeftButton, {}, arvore->visualItemRect(paciente->child(0)).center());
    EXPECT_TRUE(janela->findChild<QWidget *>(QStringLiteral("pnlInfoExame"))->isVisible());
    EXPECT_FALSE(janela->findChild<QLabel *>(QStringLiteral("lblOlhoExame"))->text().isEmpty());
    fs::create_directories(VK_CAPTURAS);
    janela->grab().save(QStringLiteral(VK_CAPTURAS "/navegador_demo.png"));
    // The window is deleted before programa, which is declared earlier in this scope and outlives
    // it.
    delete janela.data();
}

}  // namespace
