// Picking the patient of a new exam from the modality worklist: the wizard's
// "Worklist..." button asks the server of [DICOM] (app/dicom does the
// query), this dialog lists the scheduled patients, and the one picked
// fills the wizard's name and RG. Its accession number and study UID are
// kept beside the exams saved for that patient, for their DICOM objects.
#pragma once

#include "ConsultaWorklist.h"

#include <QDialog>
#include <QString>

#include <filesystem>
#include <optional>
#include <vector>

class QTableWidget;

namespace vk {

class Programa;

class TfrmWorklist : public QDialog {
    Q_OBJECT
public:
    TfrmWorklist(std::vector<dicom::PacienteAgendado> pacientes, QWidget *pai = nullptr);
    // The patient picked when the dialog was accepted.
    std::optional<dicom::PacienteAgendado> escolhido() const;

private:
    std::vector<dicom::PacienteAgendado> pacientes_;
    QTableWidget *grade_ = nullptr;
};

// Queries the worklist and lets the operator pick; nothing when the query
// failed (after saying why), the list was empty or the operator cancelled.
std::optional<dicom::PacienteAgendado> EscolheDaWorklist(QWidget *pai, const Programa &programa);

// After an exam was saved: keeps the picked step beside it when the exam
// is still for the picked patient (name and RG unchanged); says so when
// the file could not be written (the exam itself is saved).
void GuardaAgendamento(QWidget *pai, const std::optional<dicom::PacienteAgendado> &escolhido, const QString &nome,
                       const QString &rg, const QString &arquivoExame);

}  // namespace vk
