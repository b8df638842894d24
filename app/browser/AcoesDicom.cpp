/*
 * Connects the browser's DICOM button and the map window's DICOM actions to the dicom module. Both
 * actions first build the exam's objects from the program's [DICOM] settings, correction factor
 * and CT folder. They then either write the objects as files into a chosen folder or send them to
 * the configured PACS behind a cancellable progress window. Each failure ends in a message box for
 * the operator. MoveAgendamento keeps the worklist file beside an exam in step when the exam is
 * renamed or deleted.
 */
#include "AcoesDicom.h"

#include "ConfiguracaoDicom.h"
#include "Dialogos.h"
#include "Agendamento.h"
#include "EnvioPacs.h"
#include "ExportacaoDicom.h"
#include "Programa.h"

#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QProgressDialog>
#include <QStyle>
#include <QToolButton>

namespace vk {

namespace {

const QString kTituloExportacao = QStringLiteral("Exportação DICOM");
const QString kTituloEnvio = QStringLiteral("Enviar ao PACS");

QString Texto(const std::string &s) { return QString::fromStdString(s); }

// Without an INI file the default-constructed settings are used.
dicom::ConfiguracaoDicom ConfiguracaoDoPrograma(const Programa &programa)
{
    const ArquivoIni *ini = programa.ini();
    return ini ? dicom::LeConfiguracaoDicom(*ini) : dicom::ConfiguracaoDicom{};
}

// The objects of the exam, built as the map window computes it; nothing
// after saying why they cannot be.
std::optional<std::vector<dicom::ObjetoDicom>> Objetos(QWidget *pai, const Programa &programa,
                                                      const std::filesystem::path &exame, const QString &titulo)
{
    const auto opcoes = dicom::OpcoesDaConfiguracao(ConfiguracaoDoPrograma(programa), programa.configuracao().FatorCorrecao,
                                                    programa.configuracao().DirCT);
    // The wait cursor covers only the build, and is restored before any message box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto montados = dicom::MontaObjetosArquivo(exame, opcoes);
    QApplication::restoreOverrideCursor();
    if (const auto *erro = std::get_if<std::string>(&montados)) {
        dialogos().mensagem(pai, Texto(*erro), titulo, Icone::Erro);
        return std::nullopt;
    }
    return std::get<std::vector<dicom::ObjetoDicom>>(std::move(montados));
}

}  // namespace

QToolButton *CriaBotaoDicom(QWidget *pai, const Programa &programa, ExameSelecionado exameSelecionado)
{
    auto *botao = new QToolButton(pai);
    botao->setObjectName(QStringLiteral("tbDicom"));
    botao->setText(QStringLiteral("DICOM"));
    botao->setToolTip(QStringLiteral("Exportar o exame em DICOM ou enviá-lo ao PACS"));
    botao->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    botao->setIcon(pai->style()->standardIcon(QStyle::SP_DriveNetIcon));
    botao->setIconSize(QSize(24, 24));
    botao->setAutoRaise(true);
    botao->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(botao);
    menu->setObjectName(QStringLiteral("mnuDicom"));
    auto *exportar = menu->addAction(QStringLiteral("Exportar DICOM..."));
    exportar->setObjectName(QStringLiteral("actExportarDicom"));
    auto *enviar = menu->addAction(kTituloEnvio);
    enviar->setObjectName(QStringLiteral("actEnviarPacs"));
    botao->setMenu(menu);
    // The lambdas hold `programa` by reference, so it must outlive the button. The exam is asked
    // for only when an action fires, and nothing happens when none comes back.
    QObject::connect(exportar, &QAction::triggered, botao, [pai, &programa, exameSelecionado] {
        if (const auto exame = exameSelecionado()) ExportaDicom(pai, programa, *exame);
    });
    QObject::connect(enviar, &QAction::triggered, botao, [pai, &programa, exameSelecionado] {
        if (const auto exame = exameSelecionado()) EnviaAoPacs(pai, programa, *exame);
    });
    return botao;
}

void ExportaDicom(QWidget *pai, const Programa &programa, const std::filesystem::path &exame)
{
    // The folder is chosen before the objects are built, so cancelling the dialog costs no work.
    const auto pasta = dialogos().escolhePasta(pai, QStringLiteral("Pasta dos arquivos DICOM"), QString());
    if (!pasta) return;
    const auto objetos = Objetos(pai, programa, exame, kTituloExportacao);
    if (!objetos) return;
    const std::filesystem::path destino = pasta->toStdString();
    bool existe = false;
    // Each object's file name is checked in the destination. Once one exists, the short-circuit
    // skips the remaining checks, and a single question covers them all.
    for (const auto &o : *objetos) existe = existe || QFileInfo::exists(Texto((destino / dicom::NomeArquivoObjeto(exame, o)).string()));
    if (existe && dialogos().mensagem(pai,
                                      QStringLiteral("Os arquivos DICOM deste exame já existem em \"%1\". Deseja "
                                                     "substituí-los?")
                                          .arg(*pasta),
                                      kTituloExportacao, Icone::Pergunta, Botoes::SimNao) != Resposta::Sim)
        return;
    // The count in the final message is the number of paths GravaObjetos reports as written.
    const auto gravados = dicom::GravaObjetos(*objetos, exame, destino);
    if (const auto *erro = std::get_if<std::string>(&gravados)) {
        dialogos().mensagem(pai, Texto(*erro), kTituloExportacao, Icone::Erro);
        return;
    }
    dialogos().mensagem(pai,
                        QStringLiteral("%1 arquivos DICOM gravados em \"%2\".")
                            .arg(std::get<std::vector<std::filesystem::path>>(gravados).size())
                            .arg(*pasta),
                        kTituloExportacao, Icone::Informacao);
}

void MoveAgendamento(const std::filesystem::path &de, const std::filesystem::path &para)
{
    const auto origem = dicom::ArquivoAgendamento(de);
    std::error_code e;
    // symlink_status makes even a dangling link count as present; with no worklist file there is
    // nothing to do. Errors from remove or rename stay in e and are not reported.
    if (!std::filesystem::exists(std::filesystem::symlink_status(origem, e))) return;
    if (para.empty()) std::filesystem::remove(origem, e);
    else std::filesystem::rename(origem, dicom::ArquivoAgendamento(para), e);
}

void EnviaAoPacs(QWidget *pai, const Programa &programa, const std::filesystem::path &exame)
{
    const auto configuracao = ConfiguracaoDoPrograma(programa);
    if (!configuracao.Pacs.configurado()) {
        // Without a PACS, EnviaAoPacs is called with no objects only to get the explanation text
        // it puts in erro.
        dialogos().mensagem(pai, Texto(dicom::EnviaAoPacs({}, configuracao).erro), kTituloEnvio, Icone::Informacao);
        return;
    }
    const auto objetos = Objetos(pai, programa, exame, kTituloEnvio);
    if (!objetos) return;
    // The bar's range starts at the object count; the callback may replace it with the n it
    // receives.
    QProgressDialog progresso(QStringLiteral("Enviando o exame ao PACS %1...").arg(Texto(configuracao.Pacs.AETitulo)),
                              QStringLiteral("Cancelar"), 0, static_cast<int>(objetos->size()), pai);
    progresso.setObjectName(QStringLiteral("dlgEnvioPacs"));
    progresso.setWindowTitle(kTituloEnvio);
    // Window-modal with no minimum duration, the dialog blocks the parent and shows at once.
    progresso.setWindowModality(Qt::WindowModal);
    progresso.setMinimumDuration(0);
    progresso.setValue(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto resultado = dicom::EnviaAoPacs(*objetos, configuracao, [&progresso](int i, int n) {
        progresso.setMaximum(n);
        progresso.setValue(i);
        // processEvents lets the dialog repaint and receive the Cancelar click during the send;
        // the callback returns false once it was pressed.
        QApplication::processEvents();
        return !progresso.wasCanceled();
    });
    QApplication::restoreOverrideCursor();
    progresso.close();
    // Anything short of everything sent is shown with the error icon.
    dialogos().mensagem(pai, Texto(resultado.mensagem()), kTituloEnvio,
                        resultado.tudoEnviado() ? Icone::Informacao : Icone::Erro);
}

}  // namespace vk
