/*
 * Builds the preview dialog and adds the "Salvar PDF" action, which the dialog owns; triggering it
 * emits the salvarPdf signal.
 */
#include "PreviaRelatorio.h"

#include <QAction>
#include <QToolBar>

namespace vk::mapa {

PreviaRelatorio::PreviaRelatorio(QPrinter *impressora, QWidget *pai)
    : QPrintPreviewDialog(impressora, pai)
{
    setObjectName(QStringLiteral("PreviaRelatorio"));
    salvarPdf_ = new QAction(QStringLiteral("Salvar PDF"), this);
    salvarPdf_->setObjectName(QStringLiteral("actSalvarPdf"));
    connect(salvarPdf_, &QAction::triggered, this, &PreviaRelatorio::salvarPdf);
    // Qt's preview keeps its buttons on one tool bar.
    if (auto *barra = findChild<QToolBar *>()) {
        barra->addSeparator();
        barra->addAction(salvarPdf_);
    } else {
        // Without a tool bar the action still belongs to the dialog and stays reachable through
        // AcaoSalvarPdf.
        addAction(salvarPdf_);
    }
}

}  // namespace vk::mapa
