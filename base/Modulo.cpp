#include "Modulo.h"

#include "Arquivos.h"
#include "vkmodulo.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace vk {

namespace {

// The entries of the module contract. A library that exports none of them
// is no module, whatever its name: it is refused before it is opened, so
// none of its code (initialisers included) ever runs in the process.
constexpr std::string_view kEntradasContrato[] = {"Digitalizar", "ProcessaImagem", "ProcessaEsfera",
                                                  "ProcessaMapa", "Visualizar", "InfoMapa",
                                                  "Info", "Wizard", "ProcessaMapas"};

#if defined(__x86_64__)
constexpr std::uint16_t kMaquina = EM_X86_64;
#elif defined(__aarch64__)
constexpr std::uint16_t kMaquina = EM_AARCH64;
#else
#error "the module check needs this machine's ELF number"
#endif
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the module check reads little-endian ELF");

// Bounds on what is read of a library's tables, far above any real one.
constexpr std::uint64_t kMaxSecoes = 1u << 16;
constexpr std::uint64_t kMaxTabela = 64u << 20;

class ArquivoElf {
public:
    explicit ArquivoElf(const std::filesystem::path &caminho)
        : fd_(::open(caminho.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC))
    {
    }
    ~ArquivoElf()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    ArquivoElf(const ArquivoElf &) = delete;
    ArquivoElf &operator=(const ArquivoElf &) = delete;

    // Why the file cannot be examined, or nothing.
    std::optional<std::string> abre()
    {
        if (fd_ < 0) return "o arquivo não pôde ser aberto: " + std::string(std::strerror(errno));
        struct stat info {};
        if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return "não é um arquivo comum";
        tamanho_ = static_cast<std::uint64_t>(info.st_size);
        return std::nullopt;
    }

    // `n` bytes from `posicao`, all inside the file.
    bool le(std::uint64_t posicao, void *destino, std::uint64_t n) const
    {
        if (posicao > tamanho_ || n > tamanho_ - posicao) return false;
        auto *p = static_cast<char *>(destino);
        while (n > 0) {
            const ssize_t lidos = ::pread(fd_, p, n, static_cast<off_t>(posicao));
            if (lidos < 0 && errno == EINTR) continue;
            if (lidos <= 0) return false;
            p += lidos;
            posicao += static_cast<std::uint64_t>(lidos);
            n -= static_cast<std::uint64_t>(lidos);
        }
        return true;
    }

private:
    int fd_;
    std::uint64_t tamanho_ = 0;
};

// The contract entries the library at `caminho` exports, read from its
// dynamic symbol table without loading it; the reason when it is not a
// shared library of this system that can be examined.
std::optional<std::string> entradasExportadas(const std::filesystem::path &caminho, std::vector<std::string> &nomes)
{
    nomes.clear();
    ArquivoElf elf(caminho);
    if (auto falha = elf.abre()) return falha;
    const std::string estranho = "não é uma biblioteca deste sistema";
    Elf64_Ehdr cabecalho{};
    if (!elf.le(0, &cabecalho, sizeof cabecalho) || std::memcmp(cabecalho.e_ident, ELFMAG, SELFMAG) != 0)
        return estranho;
    if (cabecalho.e_ident[EI_CLASS] != ELFCLASS64 || cabecalho.e_ident[EI_DATA] != ELFDATA2LSB ||
        cabecalho.e_type != ET_DYN || cabecalho.e_machine != kMaquina)
        return estranho;
    if (cabecalho.e_shoff == 0 || cabecalho.e_shentsize != sizeof(Elf64_Shdr)) return estranho;
    std::uint64_t numeroSecoes = cabecalho.e_shnum;
    if (numeroSecoes == 0) {  // more sections than the header's field holds
        Elf64_Shdr primeira{};
        if (!elf.le(cabecalho.e_shoff, &primeira, sizeof primeira)) return estranho;
        numeroSecoes = primeira.sh_size;
    }
    if (numeroSecoes == 0 || numeroSecoes > kMaxSecoes) return estranho;
    std::vector<Elf64_Shdr> secoes(numeroSecoes);
    if (!elf.le(cabecalho.e_shoff, secoes.data(), numeroSecoes * sizeof(Elf64_Shdr))) return estranho;

    const Elf64_Shdr *simbolos = nullptr;
    for (const auto &s : secoes)
        if (s.sh_type == SHT_DYNSYM) simbolos = &s;
    const std::string semTabela = "a biblioteca não tem tabela de símbolos dinâmicos";
    if (!simbolos || simbolos->sh_entsize != sizeof(Elf64_Sym) || simbolos->sh_link >= numeroSecoes) return semTabela;
    const Elf64_Shdr &textos = secoes[simbolos->sh_link];
    if (textos.sh_type != SHT_STRTAB || textos.sh_size > kMaxTabela || simbolos->sh_size > kMaxTabela) return semTabela;

    std::string nomesTabela(textos.sh_size, '\0');
    std::vector<Elf64_Sym> tabela(simbolos->sh_size / sizeof(Elf64_Sym));
    if (!elf.le(textos.sh_offset, nomesTabela.data(), nomesTabela.size()) ||
        !elf.le(simbolos->sh_offset, tabela.data(), tabela.size() * sizeof(Elf64_Sym)))
        return semTabela;
    for (const Elf64_Sym &simbolo : tabela) {
        const unsigned ligacao = ELF64_ST_BIND(simbolo.st_info), tipo = ELF64_ST_TYPE(simbolo.st_info);
        const unsigned visibilidade = ELF64_ST_VISIBILITY(simbolo.st_other);
        if (simbolo.st_shndx == SHN_UNDEF || (ligacao != STB_GLOBAL && ligacao != STB_WEAK) ||
            (tipo != STT_FUNC && tipo != STT_GNU_IFUNC) ||
            (visibilidade != STV_DEFAULT && visibilidade != STV_PROTECTED) || simbolo.st_name >= nomesTabela.size())
            continue;
        const char *inicio = nomesTabela.data() + simbolo.st_name;
        const std::string_view nome(inicio, ::strnlen(inicio, nomesTabela.size() - simbolo.st_name));
        for (const auto &entrada : kEntradasContrato)
            if (nome == entrada) nomes.emplace_back(nome);
    }
    return std::nullopt;
}

}  // namespace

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
    // Only a library that exports the contract's entries is ever opened:
    // opening runs its initialisers, and a foreign library's may do anything.
    std::vector<std::string> entradas;
    if (auto falha = entradasExportadas(caminho, entradas)) return recusa(*falha);
    if (entradas.empty()) return recusa("a biblioteca não exporta nenhuma entrada de módulo: não é um módulo");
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
