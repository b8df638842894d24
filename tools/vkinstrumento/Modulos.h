// The instrument modules loaded by path, as the program loads them.
#pragma once

#include "vkmodulo.h"

#include <cstdint>
#include <string>

namespace vk::ferramenta {

typedef int32_t (*TDigitalizarModelo)(const char *Superficie, VKFluxo *ImagemFrontal, VKFluxo *ImagemLateral,
                                      uint32_t Semente);

// One shared library and its entries; unloaded when it goes away.
class Biblioteca {
public:
    explicit Biblioteca(const std::string &caminho);
    ~Biblioteca();
    Biblioteca(const Biblioteca &) = delete;
    Biblioteca &operator=(const Biblioteca &) = delete;

    bool carregada() const { return handle_ != nullptr; }
    const std::string &erro() const { return erro_; }
    template <class F> F entrada(const char *nome) const { return reinterpret_cast<F>(procura(nome)); }

private:
    void *procura(const char *nome) const;
    void *handle_ = nullptr;
    std::string erro_;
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
    explicit Processamento(const std::string &caminho);
    bool pronto() const { return processaImagem != nullptr && processaEsfera != nullptr; }
};

}  // namespace vk::ferramenta
