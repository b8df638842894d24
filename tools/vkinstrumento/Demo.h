// The demo installation's instrument data: calibration, the 30 example
// exams and a few patients, all made by the virtual instrument.
#pragma once

#include "Modulos.h"

#include <filesystem>
#include <optional>
#include <string>

namespace vk::ferramenta {

struct PastasDemo {
    std::filesystem::path dados;     // instrument data folder (DIRCT)
    std::filesystem::path exemplos;  // EXEMPLOS
    std::filesystem::path exames;    // EXAMES
};

// An error message, or nothing when everything was written.
std::optional<std::string> GeraDemo(Captura &captura, Processamento &processamento, const PastasDemo &pastas,
                                    double fator);

}  // namespace vk::ferramenta
