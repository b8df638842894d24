/*
 * Builds the exam rename dialog: a label with the current name, a line edit filled with that name,
 * and OK and Cancel buttons wired to accept and reject. The edit's text is fully selected, so
 * typing replaces it. novoNome returns the text exactly as typed; checking it is left to the
 * caller.
 */
#include "TfrmEdicao.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vk {

TfrmEdicao::TfrmEdicao(const QString &nomeAtual, QWidget *pai)
    : QDialog(pai), lblNomeAtual_(new QLabel(nomeAtual, this)), edtNovoNome_(new QLineEdit(this))
{
    setObjectName(QStringLiteral("frmEdicao"));
    setWindowTitle(QStringLiteral("Edição do Nome do Exame"));
    setFixedSize(432, 100);
    lblNomeAtual_->setObjectName(QStringLiteral("lblNomeAtual"));
    edtNovoNome_->setObjectName(QStringLiteral("edtNovoNome"));
    edtNovoNome_->setText(nomeAtual);
    edtNovoNome_->selectAll();
    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    // As the default button, OK is pressed by Return in the line edit, which accepts the dialog.
    ok->setDefault(true);
    auto *cancela = new QPushButton(QStringLiteral("Cancela&r"), this);
    cancela->setObjectName(QStringLiteral("btnCancelar"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancela, &QPushButton::clicked, this, &QDialog::reject);

    auto *grade = new QGridLayout(this);
    grade->addWidget(new QLabel(QStringLiteral("Nome atual:"), this), 0, 0);
    grade->addWidget(lblNomeAtual_, 0, 1);
    grade->addWidget(new QLabel(QStringLiteral("Novo nome:"), this), 1, 0);
    grade->addWidget(edtNovoNome_, 1, 1);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(ok);
    botoes->addWidget(cancela);
    grade->addLayout(botoes, 2, 0, 1, 2);
}

QString TfrmEdicao::novoNome() const { return edtNovoNome_->text(); }

}  // namespace vk
