#include "Dialogos.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QUrl>

namespace vk {

namespace {

// Nenhum, and any value without a case, gives a box with no icon.
QMessageBox::Icon iconeQt(Icone icone)
{
    switch (icone) {
    case Icone::Informacao: return QMessageBox::Information;
    case Icone::Pergunta: return QMessageBox::Question;
    case Icone::Atencao: return QMessageBox::Warning;
    case Icone::Erro: return QMessageBox::Critical;
    case Icone::Nenhum: break;
    }
    return QMessageBox::NoIcon;
}

ServicoDialogos *instalado = nullptr;

}  // namespace

// Blocks until the box closes; the buttons present depend only on the Botoes set, and the clicked
// one is compared by pointer to give the answer.
Resposta DialogosQt::mensagem(QWidget *pai, const QString &texto, const QString &titulo, Icone icone, Botoes botoes)
{
    QMessageBox caixa(iconeQt(icone), titulo, texto, QMessageBox::NoButton, pai);
    // Portuguese captions whatever translations are installed.
    auto *ok = botoes == Botoes::Ok || botoes == Botoes::OkCancelar ? caixa.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole) : nullptr;
    auto *sim = botoes == Botoes::SimNao || botoes == Botoes::SimNaoCancelar || botoes == Botoes::SimNaoPadraoNao
                    ? caixa.addButton(QStringLiteral("&Sim"), QMessageBox::YesRole) : nullptr;
    auto *nao = sim != nullptr ? caixa.addButton(QStringLiteral("&Não"), QMessageBox::NoRole) : nullptr;
    auto *cancelar = botoes == Botoes::OkCancelar || botoes == Botoes::SimNaoCancelar
                         ? caixa.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole)
                         : nullptr;
    // Default button: OK when present, Não for SimNaoPadraoNao, otherwise Sim.
    caixa.setDefaultButton(ok != nullptr ? ok : (botoes == Botoes::SimNaoPadraoNao ? nao : sim));
    // Escape is tied to a button only when Cancelar exists.
    if (cancelar != nullptr) caixa.setEscapeButton(cancelar);
    caixa.exec();
    const auto *escolhido = caixa.clickedButton();
    // A box closed without a click answers Cancelar if that button exists, else Não if it exists,
    // else Ok; e.g. SimNao closed from the title bar gives Nao.
    if (escolhido == nullptr) return cancelar != nullptr ? Resposta::Cancelar : (nao != nullptr ? Resposta::Nao : Resposta::Ok);
    if (escolhido == ok) return Resposta::Ok;
    if (escolhido == sim) return Resposta::Sim;
    if (escolhido == nao) return Resposta::Nao;
    // The only button left is Cancelar.
    return Resposta::Cancelar;
}

std::optional<QString> DialogosQt::abreArquivo(QWidget *pai, const QString &titulo, const QString &pasta,
                                               const FiltroArquivos &filtro)
{
    // pasta is the starting folder and the filter text is in Qt's "Name (*.ext);;..." form.
    QFileDialog dialogo(pai, titulo, pasta, filtro.filtro);
    dialogo.setAcceptMode(QFileDialog::AcceptOpen);
    dialogo.setFileMode(QFileDialog::ExistingFile);
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return std::nullopt;
    return dialogo.selectedFiles().first();
}

std::optional<QString> DialogosQt::salvaArquivo(QWidget *pai, const QString &titulo, const QString &sugestao,
                                                const FiltroArquivos &filtro)
{
    QFileDialog dialogo(pai, titulo, sugestao, filtro.filtro);
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setFileMode(QFileDialog::AnyFile);
    // The program asks before replacing a file itself, through this service
    // (after the extension is settled), so the question comes once.
    dialogo.setOption(QFileDialog::DontConfirmOverwrite);
    // With extensaoPadrao "tpx", a typed name "exame" comes back as "exame.tpx".
    if (!filtro.extensaoPadrao.isEmpty()) dialogo.setDefaultSuffix(filtro.extensaoPadrao);
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return std::nullopt;
    return dialogo.selectedFiles().first();
}

std::optional<QString> DialogosQt::escolhePasta(QWidget *pai, const QString &titulo, const QString &pasta)
{
    // getExistingDirectory returns an empty string when the operator cancels.
    const QString escolhida = QFileDialog::getExistingDirectory(pai, titulo, pasta);
    if (escolhida.isEmpty()) return std::nullopt;
    return escolhida;
}

std::optional<QString> DialogosQt::abreImagem(QWidget *pai, const QString &titulo, const QString &pasta)
{
    // Opening needs no default extension, so extensaoPadrao is left empty.
    return abreArquivo(pai, titulo, pasta,
                       {QStringLiteral("Imagens (*.bmp *.jpg *.jpeg *.png *.ico *.gif);;Bitmaps (*.bmp);;"
                                       "JPEG (*.jpg *.jpeg);;Ícones (*.ico);;"
                                       "Metarquivos do Windows, não suportados (*.emf *.wmf);;Todos os arquivos (*)"),
                        {}});
}

bool DialogosQt::imprime(QWidget *pai, QPrinter &impressora, const std::function<void(QPrinter &)> &desenha)
{
    QPrintDialog dialogo(&impressora, pai);
    // desenha runs only after the operator accepts the print dialog.
    if (dialogo.exec() != QDialog::Accepted) return false;
    desenha(impressora);
    return true;
}

void DialogosQt::visualizaImpressao(QWidget *pai, QPrinter &impressora, const std::function<void(QPrinter &)> &desenha)
{
    QPrintPreviewDialog previa(&impressora, pai);
    // paintRequested may fire more than once as the preview refreshes; capturing desenha by
    // reference holds because exec() blocks until the preview closes.
    QObject::connect(&previa, &QPrintPreviewDialog::paintRequested, &previa, [&desenha](QPrinter *p) { desenha(*p); });
    previa.exec();
}

bool DialogosQt::abreEndereco(const QUrl &endereco)
{
    return QDesktopServices::openUrl(endereco);
}

ServicoDialogos &dialogos()
{
    // Built on the first call to dialogos(), even when another service is installed.
    static DialogosQt reais;
    return instalado != nullptr ? *instalado : reais;
}

void instalaDialogos(ServicoDialogos *servico)
{
    // Not owned; nullptr goes back to the real dialogs.
    instalado = servico;
}

}  // namespace vk
