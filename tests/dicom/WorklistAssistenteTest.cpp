// The wizard's "Worklist..." button against a real worklist server: a
// wlmscpfs started here on a free port of 127.0.0.1 with its own database in
// a temporary folder. The operator picks the scheduled patient, the name and
// RG fill in, and the accession number and study UID of that step are in
// every DICOM object written for the exam the wizard saves.
#include "../wizard/Instalacao.h"
#include "Agendamento.h"
#include "ConfiguracaoDicom.h"
#include "DialogosRoteiro.h"
#include "Exame.h"
#include "ExportacaoDicom.h"
#include "TextoDicom.h"
#include "TfrmWizard.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

namespace {

using namespace vk;
namespace fs = std::filesystem;
// Folder of the test modules, given by the build.
const fs::path kModulos = VK_MODULOS_TESTE_DIR;

// A port of 127.0.0.1 free a moment ago; with `conecta`, whether something
// answers on it.
int PortaLivre()
{
    // Binding port 0 lets the kernel choose a free port, which getsockname reads back. The socket
    // is then closed, so another process may take the port before the server binds it. Returns 0
    // if socket or bind fails.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int porta = 0;
    if (bind(s, reinterpret_cast<sockaddr *>(&endereco), sizeof endereco) == 0) {
        socklen_t tamanho = sizeof endereco;
        getsockname(s, reinterpret_cast<sockaddr *>(&endereco), &tamanho);
        porta = ntohs(endereco.sin_port);
    }
    close(s);
    return porta;
}

bool Atende(int porta)
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    endereco.sin_port = htons(static_cast<uint16_t>(porta));
    const bool ok = connect(s, reinterpret_cast<sockaddr *>(&endereco), sizeof endereco) == 0;
    close(s);
    return ok;
}

// One scheduled step as wlmscpfs keeps it, in dump2dcm's text form (Latin-1).
std::string PassoAgendado(const char *acesso, const char *estacao, const char *nome, const char *uidEstudo)
{
    // Standard DICOM tags: character set, accession number, patient name, a patient ID that is the
    // same for every step, study UID, procedure description (one Latin-1 byte) and "RP" plus the
    // accession number. A sequence follows with one item: modality, station AE title, date, time,
    // description and "SPS" plus the accession number. Patient names reach this function already
    // in Latin-1 bytes.
    return std::string("(0008,0005) CS [ISO_IR 100]\n(0008,0050) SH [") + acesso + "]\n(0010,0010) PN [" + nome +
           "]\n(0010,0020) LO [98.765.432-1]\n(0020,000d) UI [" + uidEstudo +
           "]\n(0032,1060) LO [Topografia de c\xf3rnea]\n(0040,1001) SH [RP" + acesso +
           "]\n(0040,0100) SQ (Sequence with undefined length)\n(fffe,e000) na (Item with undefined length)\n"
           "(0008,0060) CS [OPM]\n(0040,0001) AE [" + estacao +
           "]\n(0040,0002) DA [20250403]\n(0040,0003) TM [102000]\n(0040,0007) LO [Topografia]\n"
           "(0040,0009) SH [SPS" + acesso +
           "]\n(fffe,e00d) na (ItemDelimitationItem)\n(fffe,e0dd) na (SequenceDelimitationItem)\n";
}

// The worklist server of the test, stopped with it.
class ServidorWorklist {
public:
    explicit ServidorWorklist(const fs::path &pasta) : pasta_(pasta) {}
    ~ServidorWorklist()
    {
        // The server is killed when the test ends, even after a failed assertion, and given up to
        // 5 s to exit so no process outlives the test.
        if (processo_.state() != QProcess::NotRunning) {
            processo_.kill();
            processo_.waitForFinished(5000);
        }
    }
    // Empty when it answers on `porta`; otherwise why not.
    std::string inicia(const std::vector<std::string> &passos)
    {
        // wlmscpfs takes its database folder with -dfp and looks in a subfolder named after the
        // worklist AE title; here that is WORKLIST, the AEWORKLIST the test writes to the INI. The
        // folder holds a lockfile and the .wl files.
        const fs::path base = pasta_ / "wl" / "WORKLIST";
        fs::create_directories(base);
        teste::escreve(base / "lockfile", "");
        for (std::size_t i = 0; i < passos.size(); ++i) {
            // Each step is written as dump2dcm text, then turned into "<i>.wl" in the AE folder.
            const fs::path texto = pasta_ / ("passo" + std::to_string(i) + ".txt");
            teste::escreve(texto, passos[i]);
            QProcess dump;
            dump.start(QStringLiteral("dump2dcm"), {QStringLiteral("-q"), QString::fromStdString(texto.string()),
                                                    QString::fromStdString((base / (std::to_string(i) + ".wl")).string())});
            // dump2dcm gets 20 s; a timeout or a non-zero exit stops the start.
            if (!dump.waitForFinished(20000) || dump.exitCode() != 0) return "dump2dcm falhou";
        }
        // The port is picked only once the database is ready, which keeps short the gap between
        // freeing it and the server taking it.
        porta = PortaLivre();
        if (porta == 0) return "sem porta livre";
        // Merged channels, so the readAll below gives both output streams when the server exits
        // early.
        processo_.setProcessChannelMode(QProcess::MergedChannels);
        processo_.start(QStringLiteral("wlmscpfs"), {QStringLiteral("-dfp"), QString::fromStdString((pasta_ / "wl").string()),
                                                     QStringLiteral("-dhl"), QString::number(porta)});
        if (!processo_.waitForStarted(10000)) return "o wlmscpfs não iniciou";
        QElapsedTimer relogio;
        relogio.start();
        // Polls every 200 ms for up to 20 s. qWait keeps the Qt event loop running, and an early
        // exit of the server is reported with its output instead of waiting out the time.
        while (relogio.elapsed() < 20000) {
            if (Atende(porta)) return {};
            if (processo_.state() == QProcess::NotRunning)
                return "o wlmscpfs terminou: " + processo_.readAll().toStdString();
            QTest::qWait(200);
        }
        return "o wlmscpfs não atendeu na porta " + std::to_string(porta);
    }
    // Public so the test can write it to the INI; 0 until inicia chooses a port.
    int porta = 0;

private:
    fs::path pasta_;
    QProcess processo_;
};

TEST(WorklistAssistente, OPacienteAgendadoPreencheOAssistenteESeuAgendamentoVaiParaOsObjetos)
{
    teste::Instalacao inst;
    DialogosRoteiro dialogos;
    // The map test module is installed under the name Axial.
    fs::copy_file(kModulos / ("mapa_ok" VK_SUFIXO_MODULO), inst.modulos / ("Axial" VK_SUFIXO_MODULO));
    // Points VK_TESTE_REGISTRO at a file in the installation folder; it is removed only after the
    // window is destroyed.
    setenv("VK_TESTE_REGISTRO", (inst.pasta / "registro.txt").c_str(), 1);
    inst.configura(kModulos / ("captura_ok" VK_SUFIXO_MODULO), kModulos / ("proc_ok" VK_SUFIXO_MODULO), 0.02, 0);

    ServidorWorklist servidor(inst.pasta);
    // Two steps, and only the first has the station VK7315, the AE title written to the INI below,
    // so the picker must list only that one. Names are passed in Latin-1 bytes, as "family^given".
    const std::string falha =
        servidor.inicia({PassoAgendado("ACC0001", "VK7315", "Ara\xfajo^Concei\xe7\xe3o", "1.2.826.0.1.3680043.10.999.7.1"),
                         PassoAgendado("ACC0002", "OUTRA", "Silva^Jos\xe9", "1.2.826.0.1.3680043.10.999.7.2")});
    ASSERT_EQ(falha, "");
    {
        // Opened in append mode, so what configura wrote stays and the [DICOM] section is added
        // after it, with the chosen port and a time limit of 10.
        std::ofstream ini(inst.pasta / "VK7315.INI", std::ios::binary | std::ios::app);
        ini << "[DICOM]\nAETITULO=VK7315\nAEWORKLIST=WORKLIST\nHOSTWORKLIST=127.0.0.1\nPORTAWORKLIST="
            << servidor.porta << "\nTEMPOLIMITE=10\n";
    }

    // The window is built only after the INI is complete, so it reads the worklist settings.
    auto janela = std::make_unique<TfrmWizard>(inst.inicia(), true, QString());
    janela->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela.get()));

    // The picker lists only our station's step; the operator takes it.
    QStringList listados;
    QTimer operador;
    // The picker is modal and click() does not return while it is open. Every 100 ms this timer
    // acts as the operator inside the picker's event loop: it ignores any dialog not named
    // frmWorklist, records the first column of every row, selects row 0 and clicks OK.
    QObject::connect(&operador, &QTimer::timeout, [&] {
        auto *lista = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!lista || lista->objectName() != QStringLiteral("frmWorklist")) return;
        auto *grade = lista->findChild<QTableWidget *>(QStringLiteral("grdWorklist"));
        for (int i = 0; i < grade->rowCount(); ++i) listados << grade->item(i, 0)->text();
        grade->selectRow(0);
        lista->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    operador.start(100);
    janela->findChild<QPushButton *>(QStringLiteral("btnWorklist"))->click();
    // Stopped as soon as the button returns, so later dialogs are left alone.
    operador.stop();
    // The single entry is the first step's patient, shown as given name then family name with
    // Latin-1 decoded. On failure the messages of the scripted dialogs are printed.
    ASSERT_EQ(listados, QStringList{QStringLiteral("Conceição Araújo")}) << dialogos.mensagens().join('\n').toStdString();
    EXPECT_EQ(janela->findChild<QLineEdit *>(QStringLiteral("edtNovoPac"))->text(), QStringLiteral("Conceição Araújo"));
    EXPECT_EQ(janela->findChild<QLineEdit *>(QStringLiteral("edtRG"))->text(), QStringLiteral("98.765.432-1"));

    // Capture, rings and map of the right eye, then its save.
    janela->findChild<QComboBox *>(QStringLiteral("cbResp"))->setCurrentIndex(0);
    auto *executar = janela->findChild<QPushButton *>(QStringLiteral("btnExecutarD"));
    // Three clicks run capture, rings and map; a fourth saves.
    for (int i = 0; i < 3; ++i) executar->click();
    const fs::path exame = inst.exames / "Conceição Araújo" / "OD_1.tpx";
    // The scripted save dialog answers with this path, in a folder named after the patient as the
    // wizard shows the name.
    dialogos.arquivos = {QString::fromStdString(exame.string())};
    executar->click();
    ASSERT_TRUE(janela->salvou()) << dialogos.mensagens().join('\n').toStdString();
    // The window is destroyed while VK_TESTE_REGISTRO is still set, and only then is the variable
    // removed.
    janela.reset();
    unsetenv("VK_TESTE_REGISTRO");

    // The objects written for that exam carry the scheduled step.
    const fs::path saida = inst.pasta / "dicom";
    fs::create_directories(saida);
    // Writes the objects into saida and returns their paths, or an error text that is printed on
    // failure.
    const auto gravados = dicom::GravaObjetosExame(exame, saida, {});
    ASSERT_TRUE(std::holds_alternative<std::vector<fs::path>>(gravados)) << std::get<std::string>(gravados);
    const auto &arquivos = std::get<std::vector<fs::path>>(gravados);
    // The report and the map (the test's ring module gives no keratometry).
    ASSERT_GE(arquivos.size(), 2u);
    for (const auto &arquivo : arquivos) {
        DcmFileFormat ff;
        ASSERT_TRUE(ff.loadFile(arquivo.c_str()).good()) << arquivo;
        // Each file carries the first step's accession number and study UID, and the patient ID
        // that filled the RG field.
        EXPECT_EQ(TextoDicom(*ff.getDataset(), DCM_AccessionNumber), "ACC0001") << arquivo;
        EXPECT_EQ(TextoDicom(*ff.getDataset(), DCM_StudyInstanceUID), "1.2.826.0.1.3680043.10.999.7.1") << arquivo;
        EXPECT_EQ(TextoDicom(*ff.getDataset(), DCM_PatientID), "98.765.432-1") << arquivo;
    }
}

}  // namespace
