/*
 * Builds the small frameless waiting window: a raised panel with an icon, the text "Aguarde..."
 * and a hidden progress bar. progresso grows the window to fit the bar on its first call, and
 * hideEvent shrinks it back, so each showing starts without a bar. mostra centres the window on
 * its screen and paints it at once.
 */
#include "TfrmAguarde.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <QScreen>
#include <QStyle>

namespace vk {

// A tool window of the browser rather than one on top of everything: the
// modal map window the module opens then covers it.
TfrmAguarde::TfrmAguarde(QWidget *pai) : QWidget(pai, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmAguarde"));
    setFixedSize(191, 62);
    auto *painel = new QFrame(this);
    painel->setObjectName(QStringLiteral("Panel1"));
    painel->setFrameShape(QFrame::Panel);
    painel->setFrameShadow(QFrame::Raised);
    painel->setGeometry(0, 0, 191, 62);
    auto *coluna = new QVBoxLayout(painel);
    auto *layout = new QHBoxLayout;
    coluna->addLayout(layout);
    auto *figura = new QLabel(painel);
    figura->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(24, 24));
    auto *texto = new QLabel(QStringLiteral("Aguarde..."), painel);
    QFont fonte(QStringLiteral("Arial"));
    fonte.setPixelSize(15);
    texto->setFont(fonte);
    layout->addWidget(figura);
    layout->addWidget(texto, 1);
    barra_ = new QProgressBar(painel);
    barra_->setObjectName(QStringLiteral("pbAguarde"));
    barra_->setTextVisible(false);
    barra_->setFixedHeight(10);
    barra_->setVisible(false);
    coluna->addWidget(barra_);
}

void TfrmAguarde::progresso(int feito, int total)
{
    if (!barra_->isVisible()) {
        setFixedSize(191, 80);
        // The panel is placed by fixed geometry rather than by a layout of the window, so it is
        // resized along with the window; it is found by its object name.
        findChild<QFrame *>(QStringLiteral("Panel1"))->setGeometry(0, 0, 191, 80);
        barra_->setVisible(true);
    }
    // A total of 0 still gives a range of at least 0..1, so the bar never gets an empty range.
    barra_->setRange(0, std::max(total, 1));
    barra_->setValue(feito);
    repaint();
    // Events are processed with user input left out, so the window paints during the blocking work
    // while the operator cannot act on the browser.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmAguarde::hideEvent(QHideEvent *evento)
{
    if (barra_->isVisible()) {
        barra_->setVisible(false);
        setFixedSize(191, 62);
        findChild<QFrame *>(QStringLiteral("Panel1"))->setGeometry(0, 0, 191, 62);
    }
    QWidget::hideEvent(evento);
}

void TfrmAguarde::mostra()
{
    if (const QScreen *tela = screen()) move(tela->geometry().center() - rect().center());
    show();
    raise();
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace vk
