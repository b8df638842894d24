#include "TfrmAguarde.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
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
    auto *layout = new QHBoxLayout(painel);
    auto *figura = new QLabel(painel);
    figura->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(24, 24));
    auto *texto = new QLabel(QStringLiteral("Aguarde..."), painel);
    QFont fonte(QStringLiteral("Arial"));
    fonte.setPixelSize(15);
    texto->setFont(fonte);
    layout->addWidget(figura);
    layout->addWidget(texto, 1);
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
