// An exams folder built in a temporary folder, with files whose last-write
// times the test chooses.
#pragma once

#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace teste {

namespace fs = std::filesystem;

inline void escreve(const fs::path &arquivo, const std::string &texto)
{
    fs::create_directories(arquivo.parent_path());
    std::ofstream(arquivo, std::ios::binary) << texto;
}

// A file whose last write was `minutos` minutes after a fixed moment.
inline void arquivoEm(const fs::path &arquivo, int minutos, const std::string &texto = "x")
{
    escreve(arquivo, texto);
    const auto base = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
    fs::last_write_time(arquivo, base + std::chrono::minutes(minutos));
}

struct PastaTemporaria {
    QTemporaryDir temporaria;
    fs::path pasta = fs::path(temporaria.path().toStdString());
};

}  // namespace teste
