/*
 * Lists the patients a worklist query returns in a read-only six-column table and hands back the
 * one the operator picks. EscolheDaWorklist reads the DICOM configuration from the program's ini,
 * runs the query under a wait cursor, and reports a failure or an empty list before it opens the
 * dialog modally. escolhido only gives a patient after the dialog was accepted. GuardaAgendamento
 * runs after a save and stores the picked scheduling data beside the exam file.
 */
#include "TfrmWorklist.h"

#include "Agendamento.h"
#include "Dialogos.h"
#include "Programa.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vk {

namespace {

const QString kTitulo = QStringLiteral("Worklist");

QString Texto(const std::string &s) { return QString::fromStdString(s); }

// "20250403" -> "03/04/2025", "102000" -> "10:20"; anything else as it came.
QString Data(const std::string &d)
{
    // Only the length is checked, so any eight-character text is reordered this way.
    return d.size() == 8 ? Texto(d.substr(6, 2) + "/" + d.substr(4, 2) + "/" + d.substr(0, 4)) : Texto(d);
}

// Characters after the first four, such as the seconds in "102000", are dropped; text shorter than
// four characters is shown unchanged.
QString Hora(const std::string &h) { return h.size() >= 4 ? Texto(h.substr(0, 2) + ":" + h.substr(2, 2)) : Texto(h); }

}  // namespace

TfrmWorklist::TfrmWorklist(std::vector<dicom::PacienteAgendado> pacientes, QWidget *pai)
    : QDialog(pai), pacientes_(std::move(pacientes))
{
    setObjectName(QStringLiteral("frmWorklist"));
    setWindowTitle(QStringLiteral("Pacientes agendados"));
    resize(600, 300);
    // The row count comes from the list, and the six columns must match both the headers and the
    // six cells the loop below fills per row.
    grade_ = new QTableWidget(static_cast<int>(pacientes_.size()), 6, this);
    grade_->setObjectName(QStringLiteral("grdWorklist"));
    grade_->setHorizontalHeaderLabels({QStringLiteral("Paciente"), QStringLiteral("RG"), QStringLiteral("Data"),
                                       QStringLiteral("Hora"), QStringLiteral("Procedimento"), QStringLiteral("Acesso")});
    grade_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade_->setSelectionMode(QAbstractItemView::SingleSelection);
    grade_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade_->verticalHeader()->hide();
    grade_->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < static_cast<int>(pacientes_.size()); ++i) {
        const auto &p = pacientes_[static_cast<std::size_t>(i)];
        const QString celulas[] = {Texto(p.Nome), Texto(p.Id), Data(p.DataAgendada), Hora(p.HoraAgendada),
                                   Texto(p.Descricao), Texto(p.agendamento.NumeroAcesso)};
        for (int c = 0; c < 6; ++c) grade_->setItem(i, c, new QTableWidgetItem(celulas[c]));
    }
    grade_->resizeColumnsToContents();
    // The first row is selected in advance, so Ok without a click picks the first patient
    // (currentRow is 0).
    if (!pacientes_.empty()) grade_->selectRow(0);
    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    botoes->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOk"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grade_);
    layout->addWidget(botoes);
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double-click accepts with the clicked row current, so escolhido returns that row.
    connect(grade_, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
}

std::optional<dicom::PacienteAgendado> TfrmWorklist::escolhido() const
{
    const int linha = grade_->currentRow();
    // An empty table leaves currentRow at -1, which the range check turns into nothing, as it does
    // for a cancelled dialog.
    if (result() != QDialog::Accepted || linha < 0 || linha >= static_cast<int>(pacientes_.size())) return std::nullopt;
    return pacientes_[static_cast<std::size_t>(linha)];
}

std::optional<dicom::PacienteAgendado> EscolheDaWorklist(QWidget *pai, const Programa &programa)
{
    const ArquivoIni *ini = programa.ini();
    // Without an ini the query runs with a default-built configuration.
    const auto configuracao = ini ? dicom::LeConfiguracaoDicom(*ini) : dicom::ConfiguracaoDicom{};
    // The cursor is restored before any message box opens, so the messages never show the wait
    // cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto resultado = dicom::ConsultaWorklist(configuracao);
    QApplication::restoreOverrideCursor();
    if (!resultado.erro.empty()) {
        dialogos().mensagem(pai, Texto(resultado.erro), kTitulo, Icone::Erro);
        return std::nullopt;
    }
    if (resultado.pacientes.empty()) {
        // The message names the station's AE title, so the operator can see which station the
        // query was made for.
        dialogos().mensagem(pai, QStringLiteral("Não há pacientes agendados para esta estação (%1).")
                                     .arg(Texto(configuracao.AETitulo)),
                            kTitulo, Icone::Informacao);
        return std::nullopt;
    }
    TfrmWorklist janela(resultado.pacientes, pai);
    janela.exec();
    // Cancel or Escape leaves the result rejected, so nothing is returned.
    return janela.escolhido();
}

void GuardaAgendamento(QWidget *pai, const std::optional<dicom::PacienteAgendado> &escolhido, const QString &nome,
                       const QString &rg, const QString &arquivoExame)
{
    // The comparison is exact, so any edit to the name or the RG after the pick skips the write
    // without a message.
    if (!escolhido || Texto(escolhido->Nome) != nome || Texto(escolhido->Id) != rg) return;
    // Only a failure to write brings a warning; the exam file itself is already saved.
    if (const auto erro = dicom::GravaAgendamento(arquivoExame.toStdString(), escolhido->agendamento))
        dialogos().mensagem(pai,
                            QStringLiteral("O exame foi gravado, mas o número de acesso da worklist não pôde ser "
                                           "guardado ao lado dele: %1")
                                .arg(Texto(*erro)),
                            kTitulo, Icone::Atencao);
}

}  // namespace vk
