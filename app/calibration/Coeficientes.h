// The calibration's least-squares coefficients: from the four sphere result
// files to "Coef.txt".
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>

namespace vk {

inline constexpr int kEsferasCalibracao = 4;
inline constexpr int kLinhasCoeficientes = 16;

struct ParCoeficientes {
    double a = 0;  // intercept
    double b = 0;  // slope
};
using TabelaCoeficientes = std::array<ParCoeficientes, kLinhasCoeficientes>;

struct ErroCalibracao {
    std::filesystem::path arquivo;
    std::string motivo;
    std::string mensagem() const;  // Portuguese, for the standard error report
};

// Reads "1.txt" ... "4.txt" of `pastaCalibracao` (first value: the sphere's
// reference; then one value per row; "." or "," decimals; values are read
// as whitespace-separated numbers) and fits, per row, y = a + b x through
// the four (row value, reference) points. Rows are those of file 1, at most
// 16; rows that file 1 lacks are written as 0. "Coef.txt" (32 lines, CR LF)
// is replaced whole through a temporary file; on any error it is left as it
// was and the error says why.
std::optional<ErroCalibracao> CalculaCoeficientes(const std::filesystem::path &pastaCalibracao,
                                                  TabelaCoeficientes *resultado = nullptr);

}  // namespace vk
