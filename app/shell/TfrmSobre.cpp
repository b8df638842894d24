#include "TfrmSobre.h"

#include "Arte.h"
#include "Fontes.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vk {

namespace {

// Every value label gets an object name, so it can be found with findChild, and mouse-selectable
// text, so the operator can copy a description or a version.
QLabel *rotulo(const QString &nome, const QString &texto, QWidget *pai)
{
    auto *l = new QLabel(texto, pai);
    l->setObjectName(nome);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// Lines 0 and 1 of a module's information; a line the module did not write
// stays "- - -".
QString linha(const std::optional<QStringList> &info, int i)
{
    // Example: a module that wrote only one line gives a list of size 1, so linha(info, 0) returns
    // that line and linha(info, 1) returns kSemInformacao. An empty optional gives kSemInformacao
    // for both lines.
    if (!info || info->size() <= i) return kSemInformacao;
    return info->at(i);
}

// Two-row grid with the captions in column 0 and the values in column 1. The stretch on column 1
// gives any extra width to the values, and addWidget moves valor0 and valor1 from their first
// parent into the box.
QGroupBox *grupo(const QString &titulo, const QString &legenda0, QLabel *valor0, const QString &legenda1,
                 QLabel *valor1, QWidget *pai)
{
    auto *caixa = new QGroupBox(titulo, pai);
    auto *layout = new QGridLayout(caixa);
    layout->addWidget(new QLabel(legenda0, caixa), 0, 0);
    layout->addWidget(valor0, 0, 1);
    layout->addWidget(new QLabel(legenda1, caixa), 1, 0);
    layout->addWidget(valor1, 1, 1);
    layout->setColumnStretch(1, 1);
    return caixa;
}

}  // namespace

TfrmSobre::TfrmSobre(const std::optional<QStringList> &infoProcessamento,
                     const std::optional<QStringList> &infoDigitalizacao, QWidget *pai)
    : QDialog(pai)
{
    setObjectName(QStringLiteral("frmSobre"));
    setWindowTitle(QStringLiteral("Sobre o Topógrafo de Córnea ..."));
    // Qt deletes the dialog once it closes, so it has to be created with new and its pointer not
    // used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(fonteWindows(QStringLiteral("MS Sans Serif"), 9));

    auto *emblema = new QLabel(this);
    emblema->setPixmap(QPixmap::fromImage(arte::Emblema(72)));
    // Top alignment keeps the emblem level with the title when the header column is taller than
    // the image.
    emblema->setAlignment(Qt::AlignTop);

    auto *titulo = new QLabel(QStringLiteral("Topógrafo de Córnea"), this);
    titulo->setFont(fonteWindows(QStringLiteral("Verdana"), 15, true));
    titulo->setStyleSheet(QStringLiteral("color: rgb(31, 64, 104);"));
    auto *versao = new QHBoxLayout;
    versao->addWidget(new QLabel(QStringLiteral("Versão:"), this));
    versao->addWidget(rotulo(QStringLiteral("lblversao"), kVersaoPrograma, this));
    versao->addStretch();
    auto *fabricante = new QLabel(QStringLiteral("VK Óptica · Instrumentos oftálmicos\n%1").arg(arte::kEnderecoFabricante), this);
    fabricante->setStyleSheet(QStringLiteral("color: rgb(80, 80, 88);"));

    auto *cabecalho = new QVBoxLayout;
    cabecalho->addWidget(titulo);
    cabecalho->addLayout(versao);
    cabecalho->addWidget(fabricante);
    auto *topo = new QHBoxLayout;
    topo->addWidget(emblema);
    topo->addSpacing(8);
    topo->addLayout(cabecalho, 1);

    // The value labels are made with the dialog as parent and then placed in the group's grid,
    // which reparents them into the group box.
    auto *processamento =
        grupo(QStringLiteral("  Processamento de Imagem  "), QStringLiteral("Descrição:"),
              rotulo(QStringLiteral("lblProcDesc"), linha(infoProcessamento, 0), this), QStringLiteral("Versão:"),
              rotulo(QStringLiteral("lblProcVersao"), linha(infoProcessamento, 1), this), this);
    auto *digitalizacao =
        grupo(QStringLiteral("  Digitalização  "), QStringLiteral("Placa:"),
              rotulo(QStringLiteral("lblDigitNome"), linha(infoDigitalizacao, 0), this), QStringLiteral("Versão:"),
              rotulo(QStringLiteral("lblDigitVersao"), linha(infoDigitalizacao, 1), this), this);

    auto *fechar = new QPushButton(QStringLiteral("Fechar"), this);
    fechar->setObjectName(QStringLiteral("btnFechar"));
    fechar->setDefault(true);
    // Being the default button, Fechar also answers Enter. Accepting closes the dialog, which then
    // deletes itself.
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    auto *rodape = new QHBoxLayout;
    rodape->addStretch();
    rodape->addWidget(fechar);

    // Stacks the header, the two module groups and the button row. The minimum width keeps long
    // module descriptions from being squeezed.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(10);
    layout->addLayout(topo);
    layout->addWidget(processamento);
    layout->addWidget(digitalizacao);
    layout->addLayout(rodape);
    setMinimumWidth(440);
}

}  // namespace vk
