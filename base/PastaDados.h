// Where an installation keeps what the operator changes: the settings
// (VK7315.INI), the doctors list, the calibration, the levels file and the
// exams. The program and the modules ask the same question here, so they
// always agree on the answer.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vk {

inline constexpr const char *kVariavelPastaDados = "VK7315_DADOS";

// The program's own folder when a VK7315.INI sits beside the executable (the
// demo installation the build lays out, a copied installation). Otherwise a
// folder of the user's: VK7315_DADOS when set (a folder the clinic shares
// between workstations), else $XDG_DATA_HOME/VK7315, else
// ~/.local/share/VK7315. The folder is named, not created.
std::filesystem::path PastaDeDados(const std::filesystem::path &pastaPrograma);

// Whether `PastaDeDados(pastaPrograma)` is the program's own folder.
bool DadosNaPastaDoPrograma(const std::filesystem::path &pastaPrograma);

// The first start in a user's folder: every file of `modelo` (the defaults
// an installed package ships read-only) that `destino` lacks is copied, and
// the exams folder is created; nothing present is replaced. The reason in
// Portuguese when the folder cannot be made.
std::optional<std::string> PreparaPastaDeDados(const std::filesystem::path &destino,
                                               const std::filesystem::path &modelo);

}  // namespace vk
