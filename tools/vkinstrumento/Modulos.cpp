#include "Modulos.h"

#include <dlfcn.h>

namespace vk::ferramenta {

Biblioteca::Biblioteca(const std::string &caminho)
{
    handle_ = dlopen(caminho.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char *e = dlerror();
        erro_ = e ? e : ("não foi possível carregar " + caminho);
    }
}

Biblioteca::~Biblioteca()
{
    if (handle_ != nullptr) dlclose(handle_);
}

void *Biblioteca::procura(const char *nome) const { return handle_ ? dlsym(handle_, nome) : nullptr; }

Captura::Captura(const std::string &caminho) : biblioteca(caminho)
{
    digitalizarModelo = biblioteca.entrada<TDigitalizarModelo>("DigitalizarModelo");
}

Processamento::Processamento(const std::string &caminho) : biblioteca(caminho)
{
    processaImagem = biblioteca.entrada<TProcessaImagem>("ProcessaImagem");
    processaEsfera = biblioteca.entrada<TProcessaEsfera>("ProcessaEsfera");
}

}  // namespace vk::ferramenta
