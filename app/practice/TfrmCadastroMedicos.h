// The doctors registry window: binds the list, the name edit and the four
// buttons to CadastroMedicos.
#pragma once

#include "CadastroMedicos.h"

#include <QDialog>

#include <filesystem>

class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace vk {

class TfrmCadastroMedicos : public QDialog {
    Q_OBJECT
public:
    // `medicos` is the program-wide list; every change is written to `arquivo`.
    TfrmCadastroMedicos(QStringList &medicos, std::filesystem::path arquivo, QWidget *pai = nullptr);

protected:
    void showEvent(QShowEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;

private:
    void FormShow();
    void btnAddClick();
    void btnAlterarClick();
    void btnDelClick();
    void btnAtualizarClick();
    void mostraEstado();
    void preencheLista();
    // The row the operator picked; -1 when no row is selected (the list's
    // current row alone, set when it merely gets the focus, does not count).
    int linhaEscolhida() const;
    void avisa(CadastroMedicos::Aviso aviso);
    QToolButton *botao(const char *nome, const QString &legenda, const QString &simbolo, const QColor &cor);

    std::filesystem::path arquivo_;
    CadastroMedicos cadastro_;
    QListWidget *ListBox1_;
    QLineEdit *edtNomeMed_;
    QToolButton *btnAdd_, *btnAlterar_, *btnDel_, *btnAtualizar_;
};

}  // namespace vk
