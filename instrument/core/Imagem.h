// A grey-level picture and the BMP streams that carry it across the module
// boundary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vk::instrumento {

struct Imagem {
    int largura = 0;
    int altura = 0;
    std::vector<std::uint8_t> pixels;  // row-major, top row first

    Imagem() = default;
    Imagem(int l, int a, std::uint8_t valor = 0)
        : largura(l), altura(a), pixels(static_cast<size_t>(l) * static_cast<size_t>(a), valor) {}
    std::uint8_t &at(int x, int y) { return pixels[static_cast<size_t>(y) * largura + x]; }
    std::uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * largura + x]; }
};

// 24-bit uncompressed BMP, bottom-up, as Windows writes it.
std::vector<std::uint8_t> CodificaBmp(const Imagem &imagem);

// Reads uncompressed 8-bit (palette), 24-bit and 32-bit BMP into grey
// levels. Any inconsistency (short data, odd header, compression, absurd
// size) gives no picture and a reason in `motivo`.
std::optional<Imagem> DecodificaBmp(const std::uint8_t *dados, size_t tamanho, std::string *motivo = nullptr);

}  // namespace vk::instrumento
