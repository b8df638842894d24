// Numbers as text in files, settings and command lines: the whole text must
// be the number (blanks around it and a leading "+" allowed), whatever the
// process locale says.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vk {

enum class Separador {
    Ponto,           // "1.05" only: the program's own files
    PontoOuVirgula,  // "1.05" or "1,05": what an operator types
};

std::optional<int32_t> LeInteiro(std::string_view texto);
// Only finite values: "inf" and "nan" are not numbers here.
std::optional<double> LeReal(std::string_view texto, Separador separador = Separador::Ponto);

}  // namespace vk
