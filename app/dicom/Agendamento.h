// What a worklist said about an exam (accession number, scheduled study)
// lives beside the exam file, in "<exam file>.agendamento": the exam file
// keeps its layout, and an exam without it is simply not scheduled.
#pragma once

#include "IdentidadeDicom.h"

#include <filesystem>
#include <optional>
#include <string>

namespace vk::dicom {

std::filesystem::path ArquivoAgendamento(const std::filesystem::path &arquivoExame);

// Empty values when the exam has no scheduling file.
DadosAgendamento LeAgendamento(const std::filesystem::path &arquivoExame);

// Writes the scheduling file of the exam (replaced whole or not at all);
// the reason when it could not be written.
std::optional<std::string> GravaAgendamento(const std::filesystem::path &arquivoExame, const DadosAgendamento &dados);

}  // namespace vk::dicom
