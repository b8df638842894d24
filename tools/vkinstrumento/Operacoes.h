// What the tool does with the modules: render a model, process a picture,
// calibrate with the four spheres.
#pragma once

#include "Modulos.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vk::ferramenta {

using Bytes = std::vector<std::uint8_t>;

struct Aneis {
    double CentroX = 0, CentroY = 0;
    TMatrizAngAnel MatAnel1{}, MatAnel2{};
    TMatrizAng MatAng{};
    TPupila Pupila{};
};

// The calibrator's spheres, in the order of their result files.
inline const char *const kRaiosEsferas[4] = {"7,73", "8,05", "8,34", "8,91"};

std::optional<std::string> Renderiza(Captura &captura, const std::string &superficie, std::uint32_t semente,
                                     Bytes &frontal, Bytes *lateral);

// Null when the module refuses the picture.
// `motivo`, when given, receives the module's word on the call: why it
// failed, or a warning about the reading (empty when it has none).
std::unique_ptr<Aneis> Processa(Processamento &processamento, const Bytes &frontal, double fator,
                                std::string *motivo = nullptr);

// The sphere's result text, or nothing when the module refuses it.
std::optional<std::string> ProcessaEsfera(Processamento &processamento, const Bytes &frontal,
                                          const std::string &raio, double fator);

// Renders and processes the four spheres, writes "Calibração/1.txt" ...
// "4.txt" and "Coef.txt" under `pastaDados`. An error message, or nothing.
std::optional<std::string> Calibra(Captura &captura, Processamento &processamento,
                                   const std::filesystem::path &pastaDados, double fator);

// Writes the file whole or not at all, through the program's one writer;
// why it could not (Portuguese), or nothing.
std::optional<std::string> GravaArquivo(const std::filesystem::path &arquivo, const void *dados, size_t n);
// A picture file: a regular file no larger than a capture can be; the
// reason in `motivo` otherwise.
std::optional<Bytes> LeArquivo(const std::filesystem::path &arquivo, std::string *motivo = nullptr);

}  // namespace vk::ferramenta
