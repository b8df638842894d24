// The report's print preview: Qt's preview with "Salvar PDF" on its tool
// bar beside the print button, so the page previewed can be kept as a PDF.
#pragma once

#include <QPrintPreviewDialog>

class QAction;

namespace vk::mapa {

class PreviaRelatorio : public QPrintPreviewDialog {
    Q_OBJECT
public:
    PreviaRelatorio(QPrinter *impressora, QWidget *pai);

    QAction *AcaoSalvarPdf() const { return salvarPdf_; }

signals:
    // The operator pressed "Salvar PDF".
    void salvarPdf();

private:
    QAction *salvarPdf_ = nullptr;
};

}  // namespace vk::mapa
