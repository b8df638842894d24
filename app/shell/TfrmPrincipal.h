// The main window: a full-screen launcher for the exam browser, the doctors
// registry, the calibration, the tools, the help and the About box.
#pragma once

#include "ModulosMapa.h"
#include "Programa.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace vk {

class TBtnImage;
class ImagemClicavel;
class PassosIniciando;

// Where the other windows of the program come in. Each is optional; a
// missing one makes its button do nothing.
struct FormulariosPrincipal {
    // The browser: created at launch and again after it freed itself on
    // closing (it must delete itself on close).
    std::function<QDialog *(QWidget *pai, Programa &programa)> criaNavegador;
    // Shows the discovered modules as the browser's map toolbar.
    std::function<void(QDialog *navegador, const BarraMapas &barra)> montaBarraMapas;
    std::function<void(QWidget *pai, Programa &programa)> abreCadastroMedicos;
    std::function<void(QWidget *pai, Programa &programa)> abreCalibracao;
    std::function<void(QWidget *pai, Programa &programa)> abreFerramentas;
    // The progress box of the start-up discovery (TfrmIniciando by default).
    std::function<PassosIniciando *(QWidget *pai)> criaIniciando;
};

inline constexpr int kContextoPrincipal = 7;

class TfrmPrincipal : public QWidget {
    Q_OBJECT
public:
    // Runs the start-up; check iniciado() before showing the window.
    TfrmPrincipal(Programa &programa, FormulariosPrincipal formularios, LeitorInfo leitor, QWidget *pai = nullptr);
    ~TfrmPrincipal() override;

    bool iniciado() const { return programa_.iniciado(); }
    void mostra();  // full screen

    // The start-up discovery; runs once, at the first activation.
    void DescobreModulos();
    bool modulosDescobertos() const { return descobertos_; }
    QDialog *navegador() const { return navegador_; }
    QWidget *palco() const { return palco_; }

    void abreNavegador();
    void abreSobre();

protected:
    bool event(QEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;
    void resizeEvent(QResizeEvent *evento) override;

private:
    void criaNavegador();
    void montaBarra(const BarraMapas &barra);
    TBtnImage *criaBotao(const char *nome, const QString &legenda, const QRect &posicao);
    void chama(const std::function<void(QWidget *, Programa &)> &abre);

    Programa &programa_;
    FormulariosPrincipal formularios_;
    LeitorInfo leitor_;
    QWidget *palco_;
    QPointer<QDialog> navegador_;
    bool descobertos_ = false;
    bool descobertaPedida_ = false;
};

}  // namespace vk
