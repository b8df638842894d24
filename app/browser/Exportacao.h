// The export file ".exp": the exam's lines in clear, then the calibration
// files in force, all scrambled with the export key (one byte, not the exam
// files' key). The key is a setting, [OPCOES] CHAVEEXPORTACAO of VK7315.INI.
#pragma once

#include <QString>

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vk {

inline constexpr const char *kSecaoChaveExportacao = "OPCOES";
inline constexpr const char *kChaveExportacao = "CHAVEEXPORTACAO";
// The key every installation used before it became a setting: settings files
// without the key keep exporting files their readers can open.
inline constexpr unsigned char kChaveExportacaoPadrao = 27;

// The export key from its setting text (a whole number from 1 to 255); an
// absent or empty setting is the default key. A key is refused when it would
// turn a character of a line (tab, CR, LF or text from 0x20 up) into NUL,
// CR or LF, which would break the lines.
std::optional<unsigned char> LeChaveExportacao(const std::optional<std::string> &texto);

// The lines of a text file (a line ends at CR, LF or CR LF), as bytes.
std::vector<std::string> DivideLinhas(const std::string &bytes);

// The clear lines of the export: the exam file unscrambled, then "#" and the
// lines of "Calibração/1.txt" .. "4.txt", then "#" and "Coef.txt", all from
// the instrument data folder. An error (Portuguese, naming the file) when a
// file is missing or cannot be read: then nothing is written.
std::variant<std::vector<std::string>, QString> MontaExportacao(const std::filesystem::path &arquivoExame,
                                                                const std::filesystem::path &pastaDados);

// Cuts every line to 255 bytes and combines its bytes with the key (its own inverse).
void EmbaralhaExportacao(std::vector<std::string> &linhas, unsigned char chave);

// Writes the (scrambled) lines, CR LF separated, whole or not at all. An
// error text when the file could not be written.
std::optional<QString> GravaExportacao(const std::filesystem::path &arquivo, const std::vector<std::string> &linhas);

}  // namespace vk
