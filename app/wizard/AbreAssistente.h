// Opening the wizard from the browser: through the notice when DICAS is 0,
// at once otherwise. What the browser's new-patient and new-exam buttons call.
#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace vk {

class Programa;

// Shows the wizard modally for a new patient or for `paciente`; the patient
// of the exams saved, or nothing when none was saved.
std::optional<QString> AbreAssistente(Programa &programa, QWidget *pai, bool novoPaciente, const QString &paciente);

}  // namespace vk
