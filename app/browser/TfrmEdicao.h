// The rename dialog of an exam: the current name and the new one.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace vk {

class TfrmEdicao : public QDialog {
    Q_OBJECT
public:
    TfrmEdicao(const QString &nomeAtual, QWidget *pai);
    QString novoNome() const;
    QLineEdit *edtNovoNome() const { return edtNovoNome_; }

private:
    QLabel *lblNomeAtual_;
    QLineEdit *edtNovoNome_;
};

}  // namespace vk
