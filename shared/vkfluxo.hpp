// C++ side of the contract's memory stream: an owner that implements
// VKFluxo over a byte vector, and helpers to read and write any VKFluxo
// (including one that a caller in another language implemented).
#pragma once

#include "vkmodulo.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

class FluxoMemoria {
public:
    FluxoMemoria() noexcept
    {
        fluxo_.Contexto = this;
        fluxo_.Le = &le;
        fluxo_.Escreve = &escreve;
        fluxo_.Posiciona = &posiciona;
        fluxo_.Tamanho = &tamanho;
    }
    explicit FluxoMemoria(std::vector<std::uint8_t> dados) : FluxoMemoria() { dados_ = std::move(dados); }
    FluxoMemoria(const FluxoMemoria &) = delete;
    FluxoMemoria &operator=(const FluxoMemoria &) = delete;

    VKFluxo *fluxo() noexcept { return &fluxo_; }
    const std::vector<std::uint8_t> &dados() const noexcept { return dados_; }
    std::int64_t posicao() const noexcept { return posicao_; }
    std::int64_t tamanho() const noexcept { return static_cast<std::int64_t>(dados_.size()); }
    void limpa() noexcept { dados_.clear(); posicao_ = 0; }
    void rebobina() noexcept { posicao_ = 0; }

private:
    static FluxoMemoria *dono(VKFluxo *f) noexcept { return static_cast<FluxoMemoria *>(f->Contexto); }

    static std::int64_t le(VKFluxo *f, void *destino, std::int64_t n) noexcept
    {
        auto *m = dono(f);
        if (n < 0 || (n > 0 && destino == nullptr)) return -1;
        const std::int64_t resta = std::max<std::int64_t>(0, m->tamanho() - m->posicao_);
        const std::int64_t lidos = std::min(n, resta);
        if (lidos > 0) std::memcpy(destino, m->dados_.data() + m->posicao_, static_cast<size_t>(lidos));
        m->posicao_ += lidos;
        return lidos;
    }

    static std::int64_t escreve(VKFluxo *f, const void *origem, std::int64_t n) noexcept
    {
        auto *m = dono(f);
        if (n < 0 || (n > 0 && origem == nullptr)) return -1;
        if (n > INT64_MAX - m->posicao_) return -1;
        try {
            const auto fim = static_cast<size_t>(m->posicao_ + n);
            if (fim > m->dados_.size()) m->dados_.resize(fim);
            if (n > 0) std::memcpy(m->dados_.data() + m->posicao_, origem, static_cast<size_t>(n));
        } catch (...) {
            return -1;
        }
        m->posicao_ += n;
        return n;
    }

    static std::int64_t posiciona(VKFluxo *f, std::int64_t deslocamento, std::int32_t origem) noexcept
    {
        auto *m = dono(f);
        std::int64_t base = 0;
        switch (origem) {
        case VK_ORIGEM_INICIO: base = 0; break;
        case VK_ORIGEM_ATUAL: base = m->posicao_; break;
        case VK_ORIGEM_FIM: base = m->tamanho(); break;
        default: return -1;
        }
        std::int64_t nova = 0;
        if (__builtin_add_overflow(base, deslocamento, &nova) || nova < 0) return -1;
        m->posicao_ = nova;  // past the end is allowed: a write there pads with zeros
        return nova;
    }

    static std::int64_t tamanho(VKFluxo *f) noexcept { return dono(f)->tamanho(); }

    VKFluxo fluxo_{};
    std::vector<std::uint8_t> dados_;
    std::int64_t posicao_ = 0;
};

// Every byte of the stream from its start; leaves the position at the end.
inline std::vector<std::uint8_t> leTudo(VKFluxo *f)
{
    std::vector<std::uint8_t> bytes;
    if (f == nullptr || f->Posiciona(f, 0, VK_ORIGEM_INICIO) < 0) return bytes;
    const std::int64_t n = f->Tamanho(f);
    if (n <= 0) return bytes;
    bytes.resize(static_cast<size_t>(n));
    const std::int64_t lidos = f->Le(f, bytes.data(), n);
    bytes.resize(static_cast<size_t>(std::max<std::int64_t>(0, lidos)));
    return bytes;
}

inline bool escreveBytes(VKFluxo *f, const void *dados, std::size_t n)
{
    return f != nullptr && f->Escreve(f, dados, static_cast<std::int64_t>(n)) == static_cast<std::int64_t>(n);
}

// Writes each line followed by CR LF at the current position.
inline bool escreveLinhas(VKFluxo *f, const std::vector<std::string> &linhas)
{
    std::string texto;
    for (const auto &l : linhas) {
        texto += l;
        texto += "\r\n";
    }
    return escreveBytes(f, texto.data(), texto.size());
}

// Splits text at CR LF, CR or LF; a last line without an ending counts.
inline std::vector<std::string> divideLinhas(std::string_view texto)
{
    std::vector<std::string> linhas;
    size_t inicio = 0;
    while (inicio < texto.size()) {
        const size_t fim = texto.find_first_of("\r\n", inicio);
        if (fim == std::string_view::npos) {
            linhas.emplace_back(texto.substr(inicio));
            break;
        }
        linhas.emplace_back(texto.substr(inicio, fim - inicio));
        inicio = fim + 1;
        if (texto[fim] == '\r' && inicio < texto.size() && texto[inicio] == '\n') ++inicio;
    }
    return linhas;
}

// The whole stream, rewound first, as text lines.
inline std::vector<std::string> leLinhas(VKFluxo *f)
{
    const auto bytes = leTudo(f);
    return divideLinhas(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
}

}  // namespace vk
