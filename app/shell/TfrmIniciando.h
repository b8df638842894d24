// The start-up progress box: "locating" and "starting" the installed
// modules, each with its check mark, over a progress bar.
#pragma once

#include "DescobertaInicial.h"

#include <QDialog>

class QLabel;
class QProgressBar;

namespace vk {

class TfrmIniciando : public QDialog, public PassosIniciando {
    Q_OBJECT
public:
    explicit TfrmIniciando(QWidget *pai = nullptr);

    void mostra() override;
    void marcaPasso(int passo) override;
    void progresso(int valor) override;
    void espera(std::chrono::milliseconds tempo) override;
    void fecha() override;

private:
    QLabel *imgStep3_;
    QLabel *imgStep4_;
    QProgressBar *pbProgress_;
};

}  // namespace vk
