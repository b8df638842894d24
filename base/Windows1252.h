// Windows-1252 <-> UTF-8 at the file boundary. The program works in UTF-8;
// exam and export files hold Windows-1252, and settings and list files
// written by the program on Windows do too.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vk {

// Fails (no value) when the text holds a character Windows-1252 cannot
// represent, or a control character other than tab and line breaks,
// naming it in `caractere`.
std::optional<std::string> ParaWindows1252(const std::string &utf8, std::string *caractere = nullptr);
// Every byte has a character, so the way back gives the same bytes.
std::string DeWindows1252(const std::string &bytes);

// Whether the bytes are well-formed UTF-8 (plain ASCII is).
bool Utf8Valido(std::string_view bytes);

// Text files that may come from either system: read as UTF-8 when they are
// valid UTF-8, otherwise as Windows-1252, and written back in the same.
enum class Codificacao { Utf8, Windows1252 };
Codificacao DetectaCodificacao(std::string_view bytes);
std::string ParaUtf8(const std::string &bytes, Codificacao codificacao);
// Nothing when the text cannot be written in that encoding.
std::optional<std::string> DeUtf8(const std::string &utf8, Codificacao codificacao, std::string *caractere = nullptr);

}  // namespace vk
