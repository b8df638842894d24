// What a new exam of an existing patient takes from the patient's last
// exam: the RG and the responsible doctor.
#pragma once

#include <QDateTime>
#include <QString>

#include <filesystem>
#include <optional>

namespace vk {

struct DadosUltimoExame {
    std::filesystem::path arquivo;
    QDateTime momento;  // the header's date and time (the file's, when unreadable)
    QString rg, medico;
};

// The exam (".tpx" or ".ort", any case) of the patient's folder with the
// latest date and time in its header; files that cannot be read are passed
// over. Nothing when the folder holds no readable exam.
std::optional<DadosUltimoExame> UltimoExame(const std::filesystem::path &pastaPaciente);

}  // namespace vk
