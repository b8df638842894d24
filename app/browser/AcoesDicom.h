// The browser's DICOM button, beside "Exportar": its menu writes the
// selected exam's DICOM objects into a folder or sends them to the
// clinic's archive ([DICOM] of VK7315.INI). The work is app/dicom's; this
// binds it to the menu, the progress window and the messages.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

class QToolButton;
class QWidget;

namespace vk {

class Programa;

// `exameSelecionado` gives the selected exam's file, or nothing after
// telling the operator to select one.
using ExameSelecionado = std::function<std::optional<std::filesystem::path>()>;

QToolButton *CriaBotaoDicom(QWidget *pai, const Programa &programa, ExameSelecionado exameSelecionado);

// The two actions, for the menu and for tests.
void ExportaDicom(QWidget *pai, const Programa &programa, const std::filesystem::path &exame);
void EnviaAoPacs(QWidget *pai, const Programa &programa, const std::filesystem::path &exame);

// The worklist data kept beside an exam follows it when it is renamed
// (`para` the new file) and goes with it when it is deleted (`para` empty).
void MoveAgendamento(const std::filesystem::path &de, const std::filesystem::path &para);

}  // namespace vk
