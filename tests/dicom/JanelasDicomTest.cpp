// The browser's DICOM menu driven as the operator drives it (export into a
// folder, the question before replacing, sending with no archive and with
// an archive that is down), and the worklist picker of the wizard.
#include "AcoesDicom.h"
#include "Agendamento.h"
#include "DialogosRoteiro.h"
#include "Exame.h"
#include "Programa.h"
#include "Regional.h"
#include "Sequencias.h"
#include "Tela.h"
#include "TfrmExames.h"
#include "TfrmWorklist.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

namespace {

using namespace vk;
namespace fs = std::filesystem;

// The exam file shared with the exam tests. Each test copies it into its own folder, so none of
// them changes it.
const fs::path kExameFixo = fs::path(VK_FONTE_TESTES) / ".." / "exam" / "dados" / "exame_fixo.tpx";

// Creates the parent folders first, then writes the text byte for byte.
void escreve(const fs::path &arquivo, const std::string &texto)
{
    fs::create_directories(arquivo.parent_path());
    std::ofstream(arquivo, std::ios::binary) << texto;
}

// Each test runs the program on a temporary folder holding one patient folder with one exam. The
// INI is written per test, so its DICOM section can vary.
class NavegadorDicomTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The exam keeps the OS_030425_102030 stem that the exported file names are checked
        // against.
        fs::create_directories(exames / "Fixo de Teste Araújo");
        fs::copy_file(kExameFixo, exames / "Fixo de Teste Araújo" / "OS_030425_102030.tpx");
        fs::create_directories(pasta / "modulos");
        fs::create_directories(saida);
    }
    // The window is deleted here, before the programa member it was built on is destroyed.
    void TearDown() override { delete janela; }

    // Writes the INI with the temporary folders and the given [DICOM] lines, then starts the
    // program with in-memory regional, screen and taskbar services. It waits until the window is
    // exposed so mouse clicks land.
    void abre(const std::string &dicom)
    {
        escreve(pasta / "VK7315.INI", "[VK7315]\nTIPO=2\nFATORCORRECAO=0.02\nz0=0\n[DIRETORIOS]\nDIRCT=" +
                                          (pasta / "dados").string() + "\nEXAMES=" + exames.string() +
                                          "\nEXEMPLOS=" + (pasta / "exemplos").string() + "\n[MODULOS]\nDIRMAPAS=" +
                                          (pasta / "modulos").string() + "\n[OPCOES]\nBLOCPAC=50\n[DICOM]\n" + dicom);
        escreve(pasta / "Medicos.txt", "Dr. Luís\n");
        programa = std::make_unique<Programa>(pasta, ServicosPrograma{regional, tela, barra});
        ASSERT_TRUE(programa->Inicia(nullptr));
        janela = new TfrmExames(*programa);
        ASSERT_TRUE(janela->Prepara());
        janela->resize(1000, 700);
        janela->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(janela));
    }
    // Clicks the patient node, which must then have a child, and then clicks its first child as
    // the exam.
    void selecionaExame()
    {
        auto *arvore = janela->findChild<QTreeWidget *>(QStringLiteral("trwExplorar"));
        ASSERT_NE(arvore, nullptr);
        QTreeWidgetItem *no = arvore->findItems(QStringLiteral("Fixo de Teste Araújo"), Qt::MatchExactly).value(0);
        ASSERT_NE(no, nullptr);
        arvore->setCurrentItem(no);
        QTest::mouseClick(arvore->viewport(), Qt::LeftButton, {}, arvore->visualItemRect(no).center());
        ASSERT_GT(no->childCount(), 0);
        arvore->setCurrentItem(no->child(0));
        QTest::mouseClick(arvore->viewport(), Qt::LeftButton, {}, arvore->visualItemRect(no->child(0)).center());
    }
    // Triggers a DICOM action as its menu would: tbDicom must be visible, and its menu must hold
    // an action with that object name.
    void aciona(const char *acao)
    {
        auto *botao = janela->findChild<QToolButton *>(QStringLiteral("tbDicom"));
        ASSERT_NE(botao, nullptr);
        ASSERT_TRUE(botao->isVisible());
        QAction *a = botao->menu()->findChild<QAction *>(QString::fromLatin1(acao));
        ASSERT_NE(a, nullptr) << acao;
        a->trigger();
    }
    std::vector<fs::path> arquivosSaida() const
    {
        std::vector<fs::path> a;
        for (const auto &e : fs::directory_iterator(saida)) a.push_back(e.path());
        return a;
    }

    // temporaria is declared before the paths built from it, and janela after programa. dialogos
    // answers the window's messages, questions and folder pickers.
    QTemporaryDir temporaria;
    fs::path pasta = fs::path(temporaria.path().toStdString());
    fs::path exames = pasta / "exames";
    fs::path saida = pasta / "saida";
    ArmazemRegionalMemoria regional;
    ServicoTelaMemoria tela;
    ServicoBarraTarefasMemoria barra;
    std::unique_ptr<Programa> programa;
    TfrmExames *janela = nullptr;
    DialogosRoteiro dialogos;
};

TEST_F(NavegadorDicomTest, ExportaParaUmaPastaEPerguntaAntesDeSubstituir)
{
    // With no exam selected, the export refuses and asks for one.
    abre("");
    aciona("actExportarDicom");
    ASSERT_NE(dialogos.ultimaMensagem(), nullptr);
    EXPECT_TRUE(dialogos.ultimaMensagem()->texto.contains(QStringLiteral("selecione o exame")));

    selecionaExame();
    // The queued folder answers the export's folder picker.
    dialogos.arquivos.push_back(QString::fromStdString(saida.string()));
    aciona("actExportarDicom");
    ASSERT_NE(dialogos.ultimaMensagem(), nullptr);
    EXPECT_TRUE(dialogos.ultimaMensagem()->texto.contains(QStringLiteral("arquivos DICOM gravados")))
        << dialogos.ultimaMensagem()->texto.toStdString();
    const auto gravados = arquivosSaida();
    // At least three files are written, the report and the map among them, each named after the
    // exam file.
    ASSERT_GE(gravados.size(), 3u);
    EXPECT_TRUE(fs::exists(saida / "OS_030425_102030_relatorio.dcm"));
    EXPECT_TRUE(fs::exists(saida / "OS_030425_102030_mapa.dcm"));

    // Again into the same folder: asked first; "Não" leaves the files as they were.
    const auto antes = fs::last_write_time(saida / "OS_030425_102030_mapa.dcm");
    // The map file's write time, taken just before this, shows whether this second export touched
    // it.
    dialogos.arquivos.push_back(QString::fromStdString(saida.string()));
    // Nao answers the question about replacing files that already exist.
    dialogos.respostas.push_back(Resposta::Nao);
    aciona("actExportarDicom");
    ASSERT_NE(dialogos.ultimaMensagem(), nullptr);
    EXPECT_EQ(dialogos.ultimaMensagem()->icone, Icone::Pergunta);
    EXPECT_TRUE(dialogos.ultimaMensagem()->texto.contains(QStringLiteral("já existem")));
    EXPECT_EQ(fs::last_write_time(saida / "OS_030425_102030_mapa.dcm"), antes);
}

TEST_F(NavegadorDicomTest, EnviarSemPacsConfiguradoDizOQueFalta)
{
    // With an empty DICOM section, the send names the three keys it lacks.
    abre("");
    selecionaExame();
    aciona("actEnviarPacs");
    ASSERT_NE(dialogos.ultimaMensagem(), nullptr);
    EXPECT_TRUE(dialogos.ultimaMensagem()->texto.contains(QStringLiteral("AEPACS, HOSTPACS e PORTAPACS")));
}

TEST_F(NavegadorDicomTest, PacsForaDoArDizConexaoRecusadaENadaMuda)
{
    // A port that was free a moment ago: nothing listens on it.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr *>(&endereco), sizeof endereco), 0);
    socklen_t tamanho = sizeof endereco;
    getsockname(s, reinterpret_cast<sockaddr *>(&endereco), &tamanho);
    const int porta = ntohs(endereco.sin_port);
    close(s);
    abre("AEPACS=PACS\nHOSTPACS=127.0.0.1\nPORTAPACS=" + std::to_string(porta) + "\nTEMPOLIMITE=5\n");
    selecionaExame();
    const fs::path exame = exames / "Fixo de Teste Araújo" / "OS_030425_102030.tpx";
    // The exam's bytes are kept so that the failed send can be seen to leave the file unchanged.
    std::ifstream f(exame, std::ios::binary);
    const std::string bytesAntes{std::istreambuf_iterator<char>(f), {}};
    // The send must show an error icon, name the refused connection and say that nothing was sent.
    aciona("actEnviarPacs");
    ASSERT_NE(dialogos.ultimaMensagem(), nullptr);
    EXPECT_EQ(dialogos.ultimaMensagem()->icone, Icone::Erro);
    EXPECT_TRUE(dialogos.ultimaMensagem()->texto.contains(QStringLiteral("conexão recusada")))
        << dialogos.ultimaMensagem()->texto.toStdString();
    EXPECT_TRUE(dialogos.ultimaMensagem()->texto.contains(QStringLiteral("Nenhum objeto foi enviado")));
    std::ifstream g(exame, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(g), {}), bytesAntes);
}

TEST_F(NavegadorDicomTest, ODadoDaWorklistVaiEmboraComOExameExcluido)
{
    const fs::path exame = exames / "Fixo de Teste Araújo" / "OS_030425_102030.tpx";
    // A worklist record is saved beside the exam before the browser opens.
    ASSERT_FALSE(dicom::GravaAgendamento(exame, {"ACC9", "1.2.3.9", "RP9"}));
    abre("");
    selecionaExame();
    // Sim answers the delete confirmation.
    dialogos.respostas.push_back(Resposta::Sim);
    auto *excluir = janela->findChild<QToolButton *>(QStringLiteral("tbExcluirExame"));
    ASSERT_NE(excluir, nullptr);
    excluir->click();
    // Deleting the exam also removes its worklist file.
    EXPECT_FALSE(fs::exists(exame));
    EXPECT_FALSE(fs::exists(dicom::ArquivoAgendamento(exame)));
}

// The map window opened from the browser offers the same DICOM actions on
// its exam, with the program's own work (the axial map's window and a
// surface map's); a map opened without an exam file behind it (the
// wizard's preview) offers none, even though the module stays loaded from
// the browser's call.
TEST_F(NavegadorDicomTest, AJanelaDoMapaExportaOExameQueMostra)
{
    // Both map modules are copied into the modules folder under the names their buttons use, each
    // as a one-exam action.
    const struct {
        const char *arquivo;
        QString nome;
    } modulos[] = {{VK_AXIAL, QStringLiteral("Axial")}, {VK_ELEVACAO, QStringLiteral("Elevacao")}};
    BarraMapas barra;
    for (const auto &m : modulos) {
        fs::copy_file(m.arquivo, pasta / "modulos" / (m.nome.toStdString() + ".so"));
        barra.botoes.push_back({m.nome, m.nome, 0, AcaoMapa::UmExame});
    }
    abre("");
    janela->MontaBarraMapas(barra);
    selecionaExame();

    // What the operator finds in the map window's DICOM menu, and the
    // export run from there.
    struct Visto {
        bool janela = false;
        bool menuDicom = false;
    };
    // Opening a map waits on a modal window, so a timer armed first inspects it. Once per call it
    // notes whether mnuDicom exists, exports through it into saida if asked, and closes the window
    // so abreMapa returns.
    const auto abreMapaEOlha = [&](const std::function<void()> &abreMapa, bool exporta) {
        Visto visto;
        QTimer olha;
        QObject::connect(&olha, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            // Ticks with no modal window, with the browser itself, or with a window already
            // handled are skipped.
            if (!modal || modal == janela || visto.janela) return;
            visto.janela = true;
            QMenu *dicom = modal->findChild<QMenu *>(QStringLiteral("mnuDicom"));
            visto.menuDicom = dicom != nullptr;
            if (dicom && exporta) {
                dialogos.arquivos.push_back(QString::fromStdString(saida.string()));
                dicom->findChild<QAction *>(QStringLiteral("actExportarDicom"))->trigger();
            }
            modal->close();
        });
        olha.start(100);
        abreMapa();
        olha.stop();
        return visto;
    };

    TExame exame;
    // The same exam read into memory for the map opened with no file behind it; LeExame returns a
    // false value on success.
    ASSERT_FALSE(LeExame(exames / "Fixo de Teste Araújo" / "OS_030425_102030.tpx", exame));
    for (const auto &m : modulos) {
        SCOPED_TRACE(m.nome.toStdString());
        // The output folder is emptied for each module, so the file checks see only this module's
        // export.
        fs::remove_all(saida);
        fs::create_directories(saida);
        const Visto doNavegador = abreMapaEOlha(
            [&] {
                auto *botao = janela->findChild<QAbstractButton *>(QStringLiteral("tbMapa_") + m.nome);
                ASSERT_NE(botao, nullptr);
                botao->click();
            },
            true);
        ASSERT_TRUE(doNavegador.janela);
        EXPECT_TRUE(doNavegador.menuDicom);
        ASSERT_NE(dialogos.ultimaMensagem(), nullptr);
        EXPECT_TRUE(dialogos.ultimaMensagem()->texto.contains(QStringLiteral("arquivos DICOM gravados")))
            << dialogos.ultimaMensagem()->texto.toStdString();
        EXPECT_TRUE(fs::exists(saida / "OS_030425_102030_relatorio.dcm"));
        EXPECT_TRUE(fs::exists(saida / "OS_030425_102030_mapa.dcm"));

        const Visto semArquivo = abreMapaEOlha(
            [&] {
                // AbreMapa is called directly with the in-memory exam and null handles, so the
                // window has no exam file to export.
                EXPECT_TRUE(AbreMapa(pasta / "modulos" / (m.nome.toStdString() + ".so"), static_cast<VKHandle>(nullptr),
                                     nullptr, nullptr, exame, programa->paramMapa()));
            },
            false);
        EXPECT_TRUE(semArquivo.janela);
        EXPECT_FALSE(semArquivo.menuDicom);
    }
}

TEST(Worklist, ODadoDaWorklistSegueOExameRenomeado)
{
    QTemporaryDir pasta;
    const fs::path de = fs::path(pasta.path().toStdString()) / "OD_1.tpx";
    const fs::path para = fs::path(pasta.path().toStdString()) / "Antes da cirurgia.tpx";
    ASSERT_FALSE(dicom::GravaAgendamento(de, {"ACC9", "1.2.3.9", "RP9"}));
    // Renaming the exam carries its worklist record to the new name and leaves none beside the old
    // one.
    MoveAgendamento(de, para);
    EXPECT_FALSE(fs::exists(dicom::ArquivoAgendamento(de)));
    EXPECT_EQ(dicom::LeAgendamento(para).NumeroAcesso, "ACC9");
    MoveAgendamento(de, para);  // nothing beside the old name: nothing happens
    EXPECT_EQ(dicom::LeAgendamento(para).NumeroAcesso, "ACC9");
}

// Two scheduled patients; the second has an accented name, an RG with a dot and a YYYYMMDD
// scheduled date.
std::vector<dicom::PacienteAgendado> Agendados()
{
    std::vector<dicom::PacienteAgendado> p(2);
    p[0].Nome = "Ana Lima";
    p[0].Id = "1";
    p[0].agendamento = {"ACC1", "1.2.3.1", "RP1"};
    p[1].Nome = "Conceição Araújo";
    p[1].Id = "98.765";
    p[1].DataAgendada = "20250403";
    p[1].agendamento = {"ACC2", "1.2.3.2", "RP2"};
    return p;
}

TEST(Worklist, OPacienteEscolhidoNaGradeEOQueVolta)
{
    TfrmWorklist janela(Agendados());
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    auto *grade = janela.findChild<QTableWidget *>(QStringLiteral("grdWorklist"));
    ASSERT_NE(grade, nullptr);
    EXPECT_EQ(grade->item(1, 0)->text(), QStringLiteral("Conceição Araújo"));
    // The grid shows the scheduled date as day/month/year: 20250403 becomes 03/04/2025.
    EXPECT_EQ(grade->item(1, 2)->text(), QStringLiteral("03/04/2025"));
    grade->selectRow(1);
    janela.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    // OK returns the selected row's patient, while the rejected window below returns none.
    const auto escolhido = janela.escolhido();
    ASSERT_TRUE(escolhido);
    EXPECT_EQ(escolhido->agendamento.NumeroAcesso, "ACC2");

    TfrmWorklist cancelada(Agendados());
    cancelada.show();
    cancelada.reject();
    EXPECT_FALSE(cancelada.escolhido());
}

TEST(Worklist, OAgendamentoSoFicaComOExameDoPacienteEscolhido)
{
    QTemporaryDir pasta;
    const fs::path exame = fs::path(pasta.path().toStdString()) / "OD_1.tpx";
    // The chosen patient is the second one, with RG 98.765.
    const auto escolhido = std::optional(Agendados()[1]);
    // Name or RG changed after the pick: not that patient's exam.
    GuardaAgendamento(nullptr, escolhido, QStringLiteral("Outro Nome"), QStringLiteral("98.765"),
                      QString::fromStdString(exame.string()));
    // The right name with another RG writes nothing either.
    GuardaAgendamento(nullptr, escolhido, QStringLiteral("Conceição Araújo"), QStringLiteral("1"),
                      QString::fromStdString(exame.string()));
    EXPECT_FALSE(fs::exists(dicom::ArquivoAgendamento(exame)));
    // Only a matching name and RG write the record, with all three worklist fields.
    GuardaAgendamento(nullptr, escolhido, QStringLiteral("Conceição Araújo"), QStringLiteral("98.765"),
                      QString::fromStdString(exame.string()));
    const auto lido = dicom::LeAgendamento(exame);
    EXPECT_EQ(lido.NumeroAcesso, "ACC2");
    EXPECT_EQ(lido.UidEstudo, "1.2.3.2");
    EXPECT_EQ(lido.IdProcedimento, "RP2");
}

}  // namespace
