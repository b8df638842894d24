// Where the map window proposes to save its reports as PDF: the folder in
// [DIRETORIOS] RELATORIOS of the program's settings file, which the last
// save into another folder rewrites; the operator's documents folder while
// none was set (never the program's own folder).
#pragma once

#include <QString>

#include <filesystem>

namespace vk::mapa {

inline constexpr const char *kArquivoConfiguracaoPdf = "VK7315.INI";

QString PastaDosPdfs(const std::filesystem::path &configuracao);
void LembraPastaDosPdfs(const std::filesystem::path &configuracao, const QString &pasta);

}  // namespace vk::mapa
