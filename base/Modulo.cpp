#include "Modulo.h"

#include "Arquivos.h"
#include "vkmodulo.h"

#include <dlfcn.h>

#include <utility>

namespace vk {

Modulo::~Modulo() { Fecha(); }

Modulo::Modulo(Modulo &&outro) noexcept : biblioteca_(std::exchange(outro.biblioteca_, nullptr)) {}

Modulo &Modulo::operator=(Modulo &&outro) noexcept
{
    if (this != &outro) {
        Fecha();
        biblioteca_ = std::exchange(outro.biblioteca_, nullptr);
    }
    return *this;
}

void Modulo::Fecha()
{
    if (biblioteca_ != nullptr) ::dlclose(std::exchange(biblioteca_, nullptr));
}

void *Modulo::Entrada(const char *nome) const
{
    return biblioteca_ != nullptr ? ::dlsym(biblioteca_, nome) : nullptr;
}

Modulo Modulo::Abre(const std::filesystem::path &caminho, std::string *motivo)
{
    auto recusa = [&](std::string texto) {
        if (motivo) *motivo = std::move(texto);
        return Modulo();
    };
    if (caminho.empty()) return recusa("nenhum módulo configurado");
    if (auto falha = VerificaArquivoRegular(caminho)) return recusa(falha->motivo);
    // A name without a folder would send dlopen through the system's
    // library folders; the configured path always names a file.
    const std::filesystem::path arquivo = caminho.has_parent_path() ? caminho : std::filesystem::path(".") / caminho;
    void *biblioteca = ::dlopen(arquivo.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (biblioteca == nullptr) {
        const char *erro = ::dlerror();
        return recusa("a biblioteca não pôde ser carregada" + (erro ? ": " + TextoParaMensagem(erro) : std::string()));
    }
    Modulo modulo(biblioteca);
    // A module may say which contract it speaks; one we do not know is refused.
    if (auto versao = modulo.Entrada<TVKVersaoContrato>("VKVersaoContrato")) {
        int32_t v = -1;
        try {
            v = versao();
        } catch (...) {
        }
        if (v != VK_VERSAO_CONTRATO)
            return recusa("o módulo fala a versão " + std::to_string(v) + " do contrato; esta é a versão " +
                          std::to_string(VK_VERSAO_CONTRATO));
    }
    if (motivo) motivo->clear();
    return modulo;
}

void MantemModuloCarregado(const void *enderecoNoModulo)
{
    Dl_info info{};
    if (::dladdr(enderecoNoModulo, &info) != 0 && info.dli_fname != nullptr)
        ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace vk
