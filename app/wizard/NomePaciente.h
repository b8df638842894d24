// The patient name becomes the patient's folder under the exams folder and
// line 0 of every exam file: what it may hold, and the names the save
// dialog proposes.
#pragma once

#include "PassosOlho.h"

#include <QDateTime>
#include <QString>

#include <filesystem>
#include <optional>

namespace vk {

// Why a name cannot be a patient's folder and exam header, in Portuguese,
// ready for a message box; nothing when it can. Refused: path separators,
// "..", the characters Windows forbids in file names, control characters,
// invisible format characters (the text direction marks among them), a
// leading or trailing blank, characters the exam file (Windows-1252)
// cannot hold, and names too long for a folder or an exam line.
std::optional<QString> ProblemaNomePaciente(const QString &nome);

// The patient's folder: exams folder + name (the name already checked).
std::filesystem::path PastaPaciente(const std::filesystem::path &pastaExames, const QString &nome);

// "OD_" or "OS_" + ddmmyy + "_" + hhnnss, without extension.
QString NomeProposto(Olho olho, const QDateTime &momento);

// "Olho Direito" or "Olho Esquerdo".
QString TextoOlho(Olho olho);

}  // namespace vk
