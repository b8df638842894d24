/*
 * Shows I-S, KISA % and CONF % in a black strip, read from a ResultadoIndices the strip holds by
 * reference, so those results must outlive it. Atualiza rewrites the three texts and colours the
 * first two by their screening class. It runs once at construction and again on each show, so
 * values changed after construction appear the next time the strip is shown.
 */
#include "JanelaIndices.h"

#include "FormatoNumero.h"
#include "Fontes.h"
#include "Indices.h"

#include <QHBoxLayout>
#include <QLabel>

namespace vk::mapa {

namespace {

// Alterado is red and Suspeito yellow; Normal leaves the switch and gets green.
QColor CorDaClasse(ClasseIndice c)
{
    switch (c) {
    case ClasseIndice::Alterado: return QColor(255, 0, 0);
    case ClasseIndice::Suspeito: return QColor(255, 255, 0);
    case ClasseIndice::Normal: break;
    }
    return QColor(0, 255, 0);
}

QLabel *Rotulo(QWidget *pai, const QString &texto, const char *nome, bool negrito)
{
    auto *l = new QLabel(texto, pai);
    if (nome) l->setObjectName(QString::fromUtf8(nome));
    QFont f = fonteWindows(QStringLiteral("MS Sans Serif"), 12, negrito);
    // The pixel size fixes the text at 16 pixels, whatever size fonteWindows set.
    f.setPixelSize(16);
    l->setFont(f);
    // White text on the strip's black background; Atualiza replaces this sheet on the value
    // labels.
    l->setStyleSheet(QStringLiteral("color: white"));
    return l;
}

}  // namespace

TfrmIndexes::TfrmIndexes(const ResultadoIndices &indices, QWidget *pai)
    : QWidget(pai), indices_(indices)
{
    setObjectName(QStringLiteral("frmIndexes"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    resize(485, 34);
    auto *linha = new QHBoxLayout(this);
    linha->setContentsMargins(8, 4, 8, 4);
    linha->addWidget(Rotulo(this, QStringLiteral("I-S: "), nullptr, false));
    linha->addWidget(lblIS_ = Rotulo(this, QString(), "lblIS", true));
    linha->addStretch();
    linha->addWidget(Rotulo(this, QStringLiteral("KISA %: "), nullptr, false));
    linha->addWidget(lblKISA_ = Rotulo(this, QString(), "lblKISA", true));
    linha->addStretch();
    linha->addWidget(Rotulo(this, QStringLiteral("CONF %:"), nullptr, false));
    linha->addWidget(lblconf_ = Rotulo(this, QString(), "lblconf", true));
    Atualiza();
}

void TfrmIndexes::Atualiza()
{
    const auto cor = [](QLabel *l, ClasseIndice c) {
        // The sheet replaces the white one that Rotulo set, so only the class colour remains.
        l->setStyleSheet(QStringLiteral("color: %1").arg(CorDaClasse(c).name()));
    };
    lblIS_->setText(QString::fromStdString(FormataFixo(indices_.IS, 2)));
    cor(lblIS_, ClassificaIS(indices_.IS));
    lblKISA_->setText(QString::fromStdString(FormataFixo(indices_.KISA, 2)));
    cor(lblKISA_, ClassificaKISA(indices_.KISA));
    // CONF is printed as a number and has no class, so its label stays white.
    lblconf_->setText(QString::number(indices_.CONF));
}

void TfrmIndexes::showEvent(QShowEvent *evento)
{
    // The values are read again before each show because the referenced results can change while
    // the strip is hidden.
    Atualiza();
    QWidget::showEvent(evento);
}

}  // namespace vk::mapa
