/*
 * Builds the doctors registry dialog and passes each button, key and show event to a
 * CadastroMedicos object, which holds the editing state and writes the list through the callback
 * given to it at construction. After each action, mostraEstado copies the enabled flags and the
 * delete button's caption from cadastro_.controles(), and preencheLista reloads the rows from
 * cadastro_.medicos(). The row chosen through linhaEscolhida is the index passed to Altera,
 * Atualiza, PedeExclusao and Exclui. Warnings returned by those calls go through avisa, which
 * shows a write failure as an error that names the file.
 */
#include "TfrmCadastroMedicos.h"

#include "Ajuda.h"
#include "Arquivos.h"
#include "Dialogos.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace vk {

namespace {

// Draws the symbol as bold 22-pixel text centred on a transparent 28 x 28 pixmap. That is the icon
// size botao sets, so the glyph is shown unscaled.
QIcon iconeSimbolo(const QString &simbolo, const QColor &cor)
{
    QPixmap figura(28, 28);
    figura.fill(Qt::transparent);
    QPainter p(&figura);
    p.setRenderHint(QPainter::Antialiasing);
    QFont fonte = p.font();
    fonte.setPixelSize(22);
    fonte.setBold(true);
    p.setFont(fonte);
    p.setPen(cor);
    p.drawText(figura.rect(), Qt::AlignCenter, simbolo);
    return QIcon(figura);
}

}  // namespace

// arquivo_ is declared before cadastro_, so it is already set when cadastro_ is built. The lambda
// reads arquivo_ each time it is called, so every save goes to the path this dialog was given.
TfrmCadastroMedicos::TfrmCadastroMedicos(QStringList &medicos, std::filesystem::path arquivo, QWidget *pai)
    : QDialog(pai),
      arquivo_(std::move(arquivo)),
      cadastro_(medicos, [this](const QStringList &lista) { return GravaMedicos(arquivo_, lista); })
{
    setObjectName(QStringLiteral("frmCadastroMedicos"));
    setWindowTitle(QStringLiteral("Médicos"));
    setAttribute(Qt::WA_DeleteOnClose);
    defineContextoAjuda(this, kContextoMedicos);

    ListBox1_ = new QListWidget(this);
    ListBox1_->setObjectName(QStringLiteral("ListBox1"));
    ListBox1_->setSelectionMode(QAbstractItemView::SingleSelection);
    auto *rotulo = new QLabel(QStringLiteral("Nome:"), this);
    edtNomeMed_ = new QLineEdit(this);
    edtNomeMed_->setObjectName(QStringLiteral("edtNomeMed"));
    edtNomeMed_->setEnabled(false);
    rotulo->setBuddy(edtNomeMed_);
    // Enter in the name confirms it, as "Atualizar" does.
    connect(edtNomeMed_, &QLineEdit::returnPressed, this, [this] {
        // In the resting state there is no edit to confirm, so Enter does nothing there.
        if (cadastro_.estado() != EstadoCadastro::Repouso) btnAtualizarClick();
    });

    btnAdd_ = botao("btnAdd", QStringLiteral("Adicionar"), QStringLiteral("+"), QColor(0, 128, 0));
    btnAlterar_ = botao("btnAlterar", QStringLiteral("Alterar"), QStringLiteral("✎"), QColor(0, 0, 160));
    btnDel_ = botao("btnDel", QStringLiteral("Excluir"), QStringLiteral("✕"), QColor(176, 0, 0));
    btnAtualizar_ = botao("btnAtualizar", QStringLiteral("Atualizar"), QStringLiteral("✓"), QColor(0, 128, 0));
    btnAtualizar_->setEnabled(false);
    connect(btnAdd_, &QToolButton::clicked, this, &TfrmCadastroMedicos::btnAddClick);
    connect(btnAlterar_, &QToolButton::clicked, this, &TfrmCadastroMedicos::btnAlterarClick);
    connect(btnDel_, &QToolButton::clicked, this, &TfrmCadastroMedicos::btnDelClick);
    connect(btnAtualizar_, &QToolButton::clicked, this, &TfrmCadastroMedicos::btnAtualizarClick);

    auto *Button1 = new QPushButton(QStringLiteral("Fechar"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Not a default button: Enter in the name must never close the dialog.
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);
    auto *SpeedButton3 = new QToolButton(this);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setText(QStringLiteral("?"));
    SpeedButton3->setToolTip(QStringLiteral("Ajuda"));
    SpeedButton3->setAutoRaise(true);
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { pressionaF1(this); });

    auto *nome = new QHBoxLayout;
    nome->addWidget(rotulo);
    nome->addWidget(edtNomeMed_, 1);
    auto *botoes = new QHBoxLayout;
    for (QToolButton *b : {btnAdd_, btnAlterar_, btnDel_, btnAtualizar_}) botoes->addWidget(b);
    botoes->addStretch(1);
    auto *rodape = new QHBoxLayout;
    rodape->addWidget(SpeedButton3);
    rodape->addStretch(1);
    rodape->addWidget(Button1);
    auto *tudo = new QVBoxLayout(this);
    tudo->addWidget(ListBox1_, 1);
    tudo->addLayout(nome);
    tudo->addLayout(botoes);
    tudo->addLayout(rodape);
    resize(380, 360);
}

// Makes one of the four action buttons: the caption sits under a coloured symbol icon, with a
// minimum width so the buttons line up.
QToolButton *TfrmCadastroMedicos::botao(const char *nome, const QString &legenda, const QString &simbolo,
                                        const QColor &cor)
{
    auto *b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(legenda);
    b->setIcon(iconeSimbolo(simbolo, cor));
    b->setIconSize(QSize(28, 28));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setMinimumWidth(72);
    return b;
}

void TfrmCadastroMedicos::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Only a show requested by the program reloads the list and resets the state. A spontaneous
    // show, such as the window system restoring a minimized dialog, keeps an edit that is in
    // progress.
    if (!evento->spontaneous()) FormShow();
}

void TfrmCadastroMedicos::keyPressEvent(QKeyEvent *evento)
{
    // Escape while a name is being edited cancels the edit, as "Cancelar"
    // does, and leaves the dialog open.
    if (evento->key() == Qt::Key_Escape && cadastro_.estado() != EstadoCadastro::Repouso) {
        cadastro_.Repousa();
        mostraEstado();
        evento->accept();
        return;
    }
    // Any other key, including Escape in the resting state, gets QDialog's handling, where Escape
    // closes the dialog.
    QDialog::keyPressEvent(evento);
}

int TfrmCadastroMedicos::linhaEscolhida() const
{
    const auto escolhidos = ListBox1_->selectedItems();
    // With SingleSelection there is at most one selected item, so the first one is the choice.
    return escolhidos.isEmpty() ? -1 : ListBox1_->row(escolhidos.first());
}

void TfrmCadastroMedicos::FormShow()
{
    // Each time the dialog is opened it starts in the resting state, with the rows read again from
    // the shared list.
    cadastro_.Repousa();
    preencheLista();
    mostraEstado();
}

void TfrmCadastroMedicos::preencheLista()
{
    ListBox1_->clear();
    ListBox1_->addItems(cadastro_.medicos());
}

void TfrmCadastroMedicos::mostraEstado()
{
    const ControlesCadastro c = cadastro_.controles();
    btnAdd_->setEnabled(c.adicionar);
    btnAlterar_->setEnabled(c.alterar);
    btnDel_->setEnabled(c.excluir);
    btnDel_->setText(c.legendaExcluir);
    btnAtualizar_->setEnabled(c.atualizar);
    edtNomeMed_->setEnabled(c.edicao);
    // Leaving edit mode also empties the name field, so an abandoned name is not shown again by
    // the next Add.
    if (!c.edicao) edtNomeMed_->clear();
}

void TfrmCadastroMedicos::avisa(CadastroMedicos::Aviso aviso)
{
    using Aviso = CadastroMedicos::Aviso;
    // Nothing to report, for example after a successful update.
    if (aviso == Aviso::Nenhum) return;
    if (aviso == Aviso::FalhaGravacao) {
        dialogos().mensagem(this,
                            QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2.")
                                .arg(QDir::toNativeSeparators(QString::fromStdString(NomeParaMensagem(arquivo_))),
                                     cadastro_.falhaGravacao()),
                            QStringLiteral("VK7315"), Icone::Erro);
        return;
    }
    dialogos().mensagem(this, CadastroMedicos::texto(aviso), QStringLiteral("Informação"), Icone::Informacao);
}

void TfrmCadastroMedicos::btnAddClick()
{
    cadastro_.Adiciona();
    mostraEstado();
    edtNomeMed_->setFocus();
}

void TfrmCadastroMedicos::btnAlterarClick()
{
    QString nome;
    const auto aviso = cadastro_.Altera(linhaEscolhida(), nome);
    // A refused change, such as one with no row selected, shows its warning and leaves the
    // controls as they were.
    if (aviso != CadastroMedicos::Aviso::Nenhum) return avisa(aviso);
    mostraEstado();
    edtNomeMed_->setText(nome);
    edtNomeMed_->setFocus();
}

void TfrmCadastroMedicos::btnAtualizarClick()
{
    const auto aviso = cadastro_.Atualiza(linhaEscolhida(), edtNomeMed_->text());
    // The list is refreshed only when the update brought the registry back to rest. Otherwise the
    // edit stays open so the name can be corrected, and the warning is still shown below.
    if (cadastro_.estado() == EstadoCadastro::Repouso) {
        preencheLista();
        mostraEstado();
    }
    avisa(aviso);
}

void TfrmCadastroMedicos::btnDelClick()
{
    // While a name is being edited, this button acts as cancel; its caption then comes from
    // legendaExcluir.
    if (cadastro_.botaoExcluiCancela()) {
        cadastro_.Repousa();
        mostraEstado();
        return;
    }
    const int linha = linhaEscolhida();
    QString nome;
    if (const auto aviso = cadastro_.PedeExclusao(linha, nome); aviso != CadastroMedicos::Aviso::Nenhum)
        return avisa(aviso);
    // The default answer is No, so pressing Enter on the question keeps the doctor.
    if (dialogos().mensagem(this, QStringLiteral("Deseja excluir o médico %1?").arg(nome), QStringLiteral("Informação"),
                            Icone::Pergunta, Botoes::SimNaoPadraoNao) != Resposta::Sim)
        return;
    // The row captured before the question is the one deleted, and the list is reloaded even when
    // the save reports a failure.
    const auto aviso = cadastro_.Exclui(linha);
    preencheLista();
    avisa(aviso);
}

}  // namespace vk
