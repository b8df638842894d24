/*
 * A fixed-size dialog that implements PassosIniciando for DescobertaInicial. It shows two rows,
 * each a hidden check mark beside its text, above a progress bar. Its caller runs on the GUI
 * thread without returning to the event loop, so each override forces painting at once.
 * WA_DeleteOnClose makes fecha delete the dialog, so nothing may touch it afterwards.
 */
#include "TfrmIniciando.h"

#include "Arte.h"
#include "Fontes.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

namespace vk {

TfrmIniciando::TfrmIniciando(QWidget *pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      imgStep3_(new QLabel(this)),
      imgStep4_(new QLabel(this)),
      pbProgress_(new QProgressBar(this))
{
    setObjectName(QStringLiteral("frmIniciando"));
    setWindowTitle(QStringLiteral("Iniciando . . ."));
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, QColor::fromRgb(arte::kCinzaFundo));
    setPalette(paleta);
    setFixedSize(380, 116);

    // One pixmap is shared by both check marks.
    const QPixmap verificado = QPixmap::fromImage(arte::Verificado(18));
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setHorizontalSpacing(10);
    layout->setVerticalSpacing(8);
    const QString linhas[2] = {QStringLiteral("Localizando os módulos instalados."),
                               QStringLiteral("Iniciando os módulos instalados.")};
    QLabel *marcas[2] = {imgStep3_, imgStep4_};
    for (int i = 0; i < 2; ++i) {
        marcas[i]->setObjectName(i == 0 ? QStringLiteral("ImgStep3") : QStringLiteral("ImgStep4"));
        marcas[i]->setPixmap(verificado);
        marcas[i]->setFixedSize(18, 18);
        // Keeps its place while hidden, so the text does not jump.
        QSizePolicy politica = marcas[i]->sizePolicy();
        politica.setRetainSizeWhenHidden(true);
        marcas[i]->setSizePolicy(politica);
        marcas[i]->hide();
        auto *texto = new QLabel(linhas[i], this);
        texto->setFont(fonteWindows(QStringLiteral("Verdana"), 9.5));
        texto->setStyleSheet(QStringLiteral("color: rgb(0, 0, 160);"));
        layout->addWidget(marcas[i], i, 0);
        layout->addWidget(texto, i, 1);
    }
    pbProgress_->setObjectName(QStringLiteral("PBProgress"));
    pbProgress_->setRange(0, 100);
    pbProgress_->setValue(0);
    pbProgress_->setTextVisible(false);
    pbProgress_->setFixedHeight(16);
    // The empty stretching row 2 pushes the progress bar to the bottom.
    layout->setRowStretch(2, 1);
    layout->addWidget(pbProgress_, 3, 0, 1, 2);
}

void TfrmIniciando::mostra()
{
    // Centres the box on its screen before showing it.
    if (QScreen *tela = screen()) move(tela->geometry().center() - rect().center());
    show();
    raise();
    // Lets the box paint before the blocking work starts, while clicks and keys wait.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmIniciando::marcaPasso(int passo)
{
    (passo == 1 ? imgStep3_ : imgStep4_)->show();
    // repaint rather than update: no event loop runs between the steps to paint later.
    repaint();
}

void TfrmIniciando::progresso(int valor)
{
    pbProgress_->setValue(valor);
    pbProgress_->repaint();
}

// The box stays on screen for a moment so the operator can read it; the
// window system keeps painting meanwhile.
void TfrmIniciando::espera(std::chrono::milliseconds tempo)
{
    QEventLoop laco;
    QTimer::singleShot(tempo, &laco, &QEventLoop::quit);
    // A local loop, so the box keeps painting; user input waits until the timer ends it.
    laco.exec(QEventLoop::ExcludeUserInputEvents);
}

void TfrmIniciando::fecha()
{
    // With WA_DeleteOnClose this also deletes the dialog.
    close();
}

}  // namespace vk
