// What the processing module does, without the module boundary: ring
// detection turned into the exam's matrices, and the calibration sphere's
// result text.
#pragma once

#include "Deteccao.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vk::instrumento {

inline constexpr int kLinhasCalibracao = 16;

// The per-ring correction of the calibration: power = a + b * physical
// power. Row r (0..15) corrects ring r, delivered as point r + 1.
struct Coeficientes {
    std::array<double, kLinhasCalibracao> a{};
    std::array<double, kLinhasCalibracao> b{};
    std::array<bool, kLinhasCalibracao> valida{};
};

// Reads "Coef.txt" (32 numbers, "." or "," decimals). A row whose pair is
// not finite or whose slope is not positive stays uncorrected; a file that
// cannot be read gives no coefficients at all.
std::optional<Coeficientes> LeCoeficientes(const std::filesystem::path &arquivo);

// The instrument data folder: $VK_DADOS_INSTRUMENTO when set, otherwise
// [DIRETORIOS] DIRCT of "VK7315.INI" beside the running program.
std::optional<std::filesystem::path> PastaDadosInstrumento();

// "Calibração/Coef.txt" of the data folder, when there is one.
std::optional<Coeficientes> CalibracaoInstalada();

struct Resultado {
    double centroX = 0;
    double centroY = 0;
    double matAnel1[kMeridianos][kPontosAnel] = {};  // D
    double matAnel2[kMeridianos][kPontosAnel] = {};  // px
    std::int32_t matAng[kMeridianos] = {};
    std::int32_t pupila[4] = {};
    // What the operator should know about a reading that succeeded (a
    // sector that could not be read); empty when nothing.
    std::string aviso;
};

// Detection and power, as the exam's matrices (point 0 the centre, points
// 1..16 the rings; see Geometria.h). `fator` (mm per px) rescales
// distances when it differs from the instrument's own scale; 0 means the
// instrument's.
// Points whose power cannot be read end their meridian. Null on failure.
std::unique_ptr<Resultado> ProcessaFrontal(const Imagem &imagem, double fator, const Coeficientes *calibracao,
                                         std::string *motivo = nullptr);

// What a reading says of the sectors it could not read: runs of 3 or more
// meridians whose last ring reaches less than half the median reach, where
// and how far they were read, the widest three by name and the rest
// counted; empty when every sector was read.
std::string SetoresNaoLidos(const Resultado &r, double mmPorPixel);

// The physical power of every ring row of a sphere (median over the
// meridians), the sphere's reference power first: the lines of a sphere
// result file, CR LF terminated, "." decimals.
std::optional<std::string> TextoEsfera(const Imagem &imagem, double raioMm, double fator, std::string *motivo = nullptr);

// "7,73" or "7.73" as a radius in mm; no value for anything else.
std::optional<double> InterpretaRaio(const std::string &texto);

// Decodes a BMP and checks it is a 640 x 480 picture.
std::optional<Imagem> ImagemDeBmp(const std::vector<std::uint8_t> &bmp, std::string *motivo = nullptr);

}  // namespace vk::instrumento
