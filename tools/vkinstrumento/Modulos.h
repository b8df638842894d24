// The instrument modules loaded by path, as the program loads them.
#pragma once

#include "Modulo.h"
#include "vkmodulo.h"

#include <cstdint>
#include <string>

namespace vk::ferramenta {

typedef int32_t (*TDigitalizarModelo)(const char *Superficie, VKFluxo *ImagemFrontal, VKFluxo *ImagemLateral,
                                      uint32_t Semente);

// One shared library, opened through the program's loader, and its
// entries; unloaded when it goes away.
class Biblioteca {
public:
    explicit Biblioteca(const std::string &caminho);

    bool carregada() const { return static_cast<bool>(modulo_); }
    const std::string &erro() const { return erro_; }
    template <class F> F entrada(const char *nome) const { return reinterpret_cast<F>(procura(nome)); }

private:
    void *procura(const char *nome) const;
    std::string erro_;
    Modulo modulo_;
};

struct Captura {
    Biblioteca biblioteca;
    TDigitalizarModelo digitalizarModelo = nullptr;
    explicit Captura(const std::string &caminho);
    bool pronta() const { return digitalizarModelo != nullptr; }
};

struct Processamento {
    Biblioteca biblioteca;
    TProcessaImagem processaImagem = nullptr;
    TProcessaEsfera processaEsfera = nullptr;
    TMotivoProcessamento motivoProcessamento = nullptr;  // optional
    explicit Processamento(const std::string &caminho);
    bool pronto() const { return processaImagem != nullptr && processaEsfera != nullptr; }
};

}  // namespace vk::ferramenta
