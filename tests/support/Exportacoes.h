// What a module file exports, read from its dynamic symbol table (ELF), as
// any host loading it would see it: tests compare it with the exact
// extern "C" names of the module contract.
#pragma once

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace teste {

// The defined functions and data that leave the file (global or weak, not
// hidden); nullopt when the file is not a 64-bit ELF shared object.
inline std::optional<std::set<std::string>> Exportacoes(const std::filesystem::path &arquivo)
{
    std::ifstream entrada(arquivo, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(entrada), {}};
    const auto cabe = [&](std::uint64_t inicio, std::uint64_t tamanho) {
        return inicio <= bytes.size() && tamanho <= bytes.size() - inicio;
    };
    Elf64_Ehdr cabecalho;
    if (!cabe(0, sizeof cabecalho)) return std::nullopt;
    std::memcpy(&cabecalho, bytes.data(), sizeof cabecalho);
    if (std::memcmp(cabecalho.e_ident, ELFMAG, SELFMAG) != 0 || cabecalho.e_ident[EI_CLASS] != ELFCLASS64 ||
        cabecalho.e_type != ET_DYN || cabecalho.e_shentsize != sizeof(Elf64_Shdr) ||
        !cabe(cabecalho.e_shoff, std::uint64_t(cabecalho.e_shnum) * sizeof(Elf64_Shdr)))
        return std::nullopt;
    const auto secao = [&](unsigned i) {
        Elf64_Shdr s;
        std::memcpy(&s, bytes.data() + cabecalho.e_shoff + i * sizeof s, sizeof s);
        return s;
    };
    for (unsigned i = 0; i < cabecalho.e_shnum; ++i) {
        const Elf64_Shdr simbolos = secao(i);
        if (simbolos.sh_type != SHT_DYNSYM) continue;
        if (simbolos.sh_link >= cabecalho.e_shnum || simbolos.sh_entsize != sizeof(Elf64_Sym) ||
            !cabe(simbolos.sh_offset, simbolos.sh_size))
            return std::nullopt;
        const Elf64_Shdr textos = secao(simbolos.sh_link);
        if (!cabe(textos.sh_offset, textos.sh_size)) return std::nullopt;
        std::set<std::string> nomes;
        for (std::uint64_t j = 0; j < simbolos.sh_size / sizeof(Elf64_Sym); ++j) {
            Elf64_Sym s;
            std::memcpy(&s, bytes.data() + simbolos.sh_offset + j * sizeof s, sizeof s);
            const int ligacao = ELF64_ST_BIND(s.st_info), tipo = ELF64_ST_TYPE(s.st_info);
            const int visibilidade = ELF64_ST_VISIBILITY(s.st_other);
            // Linker marks such as _edata and _end have no type: not exports.
            const bool entrada = tipo == STT_FUNC || tipo == STT_OBJECT || tipo == STT_GNU_IFUNC || tipo == STT_TLS;
            if (s.st_shndx == SHN_UNDEF || !entrada || s.st_name >= textos.sh_size ||
                (ligacao != STB_GLOBAL && ligacao != STB_WEAK && ligacao != STB_GNU_UNIQUE) ||
                (visibilidade != STV_DEFAULT && visibilidade != STV_PROTECTED))
                continue;
            const char *nome = bytes.data() + textos.sh_offset + s.st_name;
            nomes.insert(std::string(nome, strnlen(nome, textos.sh_size - s.st_name)));
        }
        return nomes;
    }
    return std::set<std::string>{};
}

// The plain C names among the exports (no C++ mangling).
inline std::set<std::string> NomesC(const std::set<std::string> &exportadas)
{
    std::set<std::string> c;
    for (const auto &nome : exportadas)
        if (nome.rfind("_Z", 0) != 0) c.insert(nome);
    return c;
}

// Exported C++ names that involve this project's namespace: a second module
// loaded beside this one could bind to them instead of its own copy.
inline std::set<std::string> NomesDoProjeto(const std::set<std::string> &exportadas)
{
    std::set<std::string> nossos;
    for (const auto &nome : exportadas) {
        if (nome.rfind("_Z", 0) != 0) continue;
        int estado = 0;
        char *legivel = abi::__cxa_demangle(nome.c_str(), nullptr, nullptr, &estado);
        const std::string texto = estado == 0 && legivel ? legivel : nome;
        std::free(legivel);
        if (texto.find("vk::") != std::string::npos) nossos.insert(texto);
    }
    return nossos;
}

// The file an address lies in, so that a name found by dlsym is known to
// come from the module itself and not from a library it depends on.
inline std::filesystem::path ArquivoDe(const void *endereco)
{
    Dl_info info{};
    if (endereco == nullptr || dladdr(endereco, &info) == 0 || info.dli_fname == nullptr) return {};
    std::error_code erro;
    const auto canonico = std::filesystem::canonical(info.dli_fname, erro);
    return erro ? std::filesystem::path(info.dli_fname) : canonico;
}

}  // namespace teste
