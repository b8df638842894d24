// Reading a file whose name comes from outside (the command line, the
// settings): only a regular file, and no more than a named bound, so that a
// folder, a device such as /dev/zero or a FIFO ends in a reason instead of
// an endless read or a blocked open.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vk::instrumento {

// A 640 x 480 capture is about 1 MB as a 32-bit BMP: anything past this is
// not a capture.
inline constexpr std::uintmax_t kTamanhoMaximoImagem = 32u << 20;
// Settings and calibration texts are a few hundred bytes.
inline constexpr std::uintmax_t kTamanhoMaximoTexto = 1u << 20;

// The whole file, or nothing and the reason in Portuguese ("é uma pasta",
// "não é um arquivo comum", "maior que ... bytes", ...).
std::optional<std::vector<std::uint8_t>> LeArquivoRegular(const std::filesystem::path &arquivo,
                                                          std::uintmax_t tamanhoMaximo, std::string *motivo = nullptr);

}  // namespace vk::instrumento
