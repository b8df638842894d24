/*
 * A top-level help window: a QTextBrowser under a toolbar with contents, back, forward and close
 * actions. mostraPagina records which page Conteúdo returns to and then shows the requested page.
 * The browser's history signals switch the back and forward actions on and off. The widget deletes
 * itself when it closes.
 */
#include "JanelaAjuda.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

namespace vk {

// The Qt::Window flag makes it a separate window even when it has a parent.
JanelaAjuda::JanelaAjuda(QWidget *pai) : QWidget(pai, Qt::Window), texto_(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("JanelaAjuda"));
    setWindowTitle(QStringLiteral("Ajuda - Topógrafo de Córnea"));
    // Closing by Fechar, by Escape or by the window frame destroys the object, so pointers to it
    // or to navegador() must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(640, 520);

    auto *barra = new QToolBar(this);
    barra->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *conteudo = barra->addAction(QStringLiteral("Conteúdo"));
    auto *voltar = barra->addAction(QStringLiteral("Voltar"));
    auto *avancar = barra->addAction(QStringLiteral("Avançar"));
    auto *fechar = barra->addAction(QStringLiteral("Fechar"));
    // These stay disabled until the browser reports history, through the connections at the end of
    // the constructor.
    voltar->setEnabled(false);
    avancar->setEnabled(false);

    texto_->setObjectName(QStringLiteral("txtAjuda"));
    texto_->setOpenLinks(true);
    // Links with non-local schemes are handed to the desktop instead of replacing the page in the
    // browser.
    texto_->setOpenExternalLinks(true);
    texto_->document()->setDocumentMargin(14);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(barra);
    layout->addWidget(texto_);

    // Reads conteudo_ when triggered, so the action shows whatever contents page mostraPagina last
    // stored; before that call the URL is empty.
    connect(conteudo, &QAction::triggered, this, [this] { texto_->setSource(conteudo_); });
    connect(voltar, &QAction::triggered, texto_, &QTextBrowser::backward);
    connect(avancar, &QAction::triggered, texto_, &QTextBrowser::forward);
    connect(fechar, &QAction::triggered, this, &QWidget::close);
    connect(texto_, &QTextBrowser::backwardAvailable, voltar, &QAction::setEnabled);
    connect(texto_, &QTextBrowser::forwardAvailable, avancar, &QAction::setEnabled);
}

void JanelaAjuda::mostraPagina(const QUrl &pagina, const QUrl &conteudo)
{
    // Stored before the page is shown, so Conteúdo already works from the first page.
    conteudo_ = conteudo;
    texto_->setSource(pagina);
}

// Escape closes the help as it closes the program's dialogs.
void JanelaAjuda::keyPressEvent(QKeyEvent *evento)
{
    // Only a bare Escape closes the window; Escape with any modifier goes on to the base handler.
    if (evento->key() == Qt::Key_Escape && evento->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(evento);
}

QUrl JanelaAjuda::paginaAtual() const
{
    // Follows every navigation by links and history, not only the pages given to mostraPagina.
    return texto_->source();
}

}  // namespace vk
