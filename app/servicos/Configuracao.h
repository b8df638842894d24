// The program-wide settings read once at start from "VK7315.INI", and the
// doctors list "Medicos.txt".
#pragma once

#include "ArquivoIni.h"
#include "vkmodulo.h"

#include <QDateTime>
#include <QStringList>

#include <filesystem>
#include <optional>
#include <string>

namespace vk {

inline constexpr const char *kArquivoConfiguracao = "VK7315.INI";
inline constexpr const char *kArquivoMedicos = "Medicos.txt";

struct Configuracao {
    int Tipo = 0;
    double FatorCorrecao = 0;
    double Z0 = 0;
    std::string DirCT;
    std::string Exames;
    std::string Exemplos;
    std::string Digitalizacao;
    std::string Processamento;
    std::string DirMapas;
    // Absent or not a date and time in the program's patterns: no date.
    std::optional<QDateTime> UltimaCalib;
    TParamMapa ParamMapa{};
};

// Reads the keys in the order the program always has; absent or malformed
// numbers take 0. A relative folder or module path is taken from the folder
// of the settings file (the program's folder), never from the current
// working folder.
Configuracao LeConfiguracao(const ArquivoIni &ini);

// `caminho` taken from `pasta` when it is relative; empty stays empty.
std::string CaminhoDoPrograma(const std::filesystem::path &pasta, const std::string &caminho);

// The last calibration as the calibration dialog shows it; empty without one.
QString TextoUltimaCalibracao(const Configuracao &configuracao);

// One doctor per line: UTF-8, or Windows-1252 when the file is not valid
// UTF-8 (a list from a Windows installation). Nothing when the file cannot
// be read (or is not a regular file of a sensible size), with the reason in
// `motivo` (Portuguese) when given.
std::optional<QStringList> LeMedicos(const std::filesystem::path &arquivo, std::string *motivo = nullptr);

}  // namespace vk
