// The waiting window shown around every module call of the browser.
#pragma once

#include <QWidget>

class QProgressBar;

namespace vk {

class TfrmAguarde : public QWidget {
    Q_OBJECT
public:
    explicit TfrmAguarde(QWidget *pai);
    void mostra();  // shown and painted at once, before a blocking call
    // The bar of a long task (shown from the first call until hidden).
    void progresso(int feito, int total);

protected:
    void hideEvent(QHideEvent *evento) override;

private:
    QProgressBar *barra_ = nullptr;
};

// Shows the waiting window for its lifetime.
class Aguarde {
public:
    explicit Aguarde(TfrmAguarde *janela) : janela_(janela) { janela_->mostra(); }
    ~Aguarde() { janela_->hide(); }
    Aguarde(const Aguarde &) = delete;
    Aguarde &operator=(const Aguarde &) = delete;

private:
    TfrmAguarde *janela_;
};

}  // namespace vk
