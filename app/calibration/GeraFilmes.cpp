// Lays out the calibrator movies of an installation: vkfilmes FOLDER
// writes the six "cbr_mov*.dat" files into FOLDER (created when missing).
#include "FilmesCalibrador.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "uso: vkfilmes PASTA\n");
        return 2;
    }
    const std::filesystem::path pasta(argv[1]);
    std::error_code erro;
    std::filesystem::create_directories(pasta, erro);
    if (auto falha = vk::GravaFilmesCalibrador(pasta)) {
        std::fprintf(stderr, "vkfilmes: %s\n", falha->c_str());
        return 1;
    }
    return 0;
}
