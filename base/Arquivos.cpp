#include "Arquivos.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vk {

namespace fs = std::filesystem;

namespace {

using Tipo = FalhaArquivo::Tipo;

FalhaArquivo falha(Tipo tipo, std::string motivo) { return FalhaArquivo{tipo, std::move(motivo)}; }

std::string sistema(int erro) { return std::strerror(erro); }

FalhaArquivo falhaDoStat(int erro)
{
    if (erro == ENOENT || erro == ENOTDIR) return falha(Tipo::Inexistente, "o arquivo não existe");
    return falha(Tipo::Leitura, "o arquivo não pôde ser aberto: " + sistema(erro));
}

std::optional<FalhaArquivo> exigeRegular(const struct stat &info)
{
    if (S_ISREG(info.st_mode)) return std::nullopt;
    if (S_ISDIR(info.st_mode)) return falha(Tipo::NaoRegular, "é uma pasta, não um arquivo");
    return falha(Tipo::NaoRegular, "não é um arquivo comum");
}

class Descritor {
public:
    explicit Descritor(int fd = -1) : fd_(fd) {}
    ~Descritor()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    Descritor(const Descritor &) = delete;
    Descritor &operator=(const Descritor &) = delete;
    int fd() const { return fd_; }
    // Closes now, reporting the error a delayed write may only show here.
    bool fecha()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

// Temporary files are short hidden names of their own shape, so that a
// name near the file system's limit still has room for its temporary, and
// so that the leftovers of a killed save can be recognised and swept. The
// digits of a temporary's name are a signature of the file itself (its
// device and inode): a file someone else named in that shape, or a copy of
// a leftover, does not carry its own signature and is never swept.
constexpr std::string_view kPrefixoTemporario = ".vk";
constexpr std::string_view kSufixoTemporario = ".tmp";
constexpr size_t kDigitosTemporario = 16;
constexpr auto kIdadeSobra = std::chrono::hours(1);

std::uint64_t mistura(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

std::string nomeComDigitos(std::uint64_t valor)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string nome(kPrefixoTemporario);
    for (size_t i = 0; i < kDigitosTemporario; ++i, valor >>= 4) nome += kHex[valor & 0xF];
    nome += kSufixoTemporario;
    return nome;
}

std::string nomeAssinado(const struct stat &info)
{
    return nomeComDigitos(mistura(static_cast<std::uint64_t>(info.st_dev) ^
                                  mistura(static_cast<std::uint64_t>(info.st_ino) ^ 0x564B37333135ull)));
}

// A save killed between the creation of its temporary and the rename leaves
// the temporary behind; one that old belongs to no save still running.
void varreSobras(const fs::path &pasta)
{
    std::error_code erro;
    const auto agora = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(pasta, erro), fim; !erro && it != fim; it.increment(erro)) {
        const std::string nome = it->path().filename().string();
        if (!nome.starts_with(kPrefixoTemporario) || !nome.ends_with(kSufixoTemporario)) continue;
        struct stat info {};
        if (::lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (nome != nomeAssinado(info)) continue;
        std::error_code e;
        const auto quando = it->last_write_time(e);
        if (!e && agora - quando > kIdadeSobra) fs::remove(it->path(), e);
    }
}

std::string novoNomeAleatorio()
{
    static thread_local std::mt19937_64 gerador{std::random_device{}()};
    return nomeComDigitos(gerador());
}

constexpr int kMaxLinks = 40;

// The file a write to `arquivo` lands in: through every symbolic link.
std::optional<fs::path> alvoReal(fs::path arquivo, std::optional<FalhaArquivo> &problema)
{
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat info {};
        if (::lstat(arquivo.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return arquivo;
        std::error_code erro;
        const fs::path destino = fs::read_symlink(arquivo, erro);
        if (erro) {
            problema = falha(Tipo::Gravacao, "o atalho não pôde ser lido: " + erro.message());
            return std::nullopt;
        }
        arquivo = destino.is_absolute() ? destino : arquivo.parent_path() / destino;
    }
    problema = falha(Tipo::Gravacao, "atalhos demais em sequência");
    return std::nullopt;
}

std::optional<FalhaArquivo> gravaTudo(int fd, std::string_view bytes)
{
    size_t escritos = 0;
    while (escritos < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + escritos, bytes.size() - escritos);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return falha(Tipo::Gravacao, "falha ao gravar: " + sistema(n < 0 ? errno : ENOSPC));
        escritos += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) return falha(Tipo::Gravacao, "falha ao gravar: " + sistema(errno));
    return std::nullopt;
}

// The temporary file, named in the folder. Where the file system allows, the
// content is written into an unnamed file first and named only when complete,
// so that a save killed while writing leaves nothing behind.
struct Temporario {
    fs::path caminho;
    std::optional<FalhaArquivo> problema;
};

Temporario criaEGrava(const fs::path &pasta, std::string_view bytes, const struct stat *original)
{
    auto ajusta = [&](int fd) {
        if (!original) return;
        // Best effort for the owner (only root or the owner may); the mode always.
        if (::fchown(fd, original->st_uid, original->st_gid) != 0) {
        }
        ::fchmod(fd, original->st_mode & 07777);
    };

    Descritor anonimo(::open(pasta.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    struct stat infoAnonimo {};
    if (anonimo.fd() >= 0 && ::fstat(anonimo.fd(), &infoAnonimo) == 0) {
        ajusta(anonimo.fd());
        if (auto f = gravaTudo(anonimo.fd(), bytes)) return {{}, f};
        const std::string proc = "/proc/self/fd/" + std::to_string(anonimo.fd());
        fs::path caminho = pasta / nomeAssinado(infoAnonimo);
        if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, caminho.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            if (!anonimo.fecha()) {
                ::unlink(caminho.c_str());
                return {{}, falha(Tipo::Gravacao, "falha ao gravar: " + sistema(errno))};
            }
            return {caminho, std::nullopt};
        }
        // No /proc, no linking here, or a file of someone else's with that
        // name: fall back to a named temporary.
    }

    for (int tentativa = 0; tentativa < 8; ++tentativa) {
        const fs::path provisorio = pasta / novoNomeAleatorio();
        Descritor fd(::open(provisorio.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
        if (fd.fd() < 0) {
            if (errno == EEXIST) continue;
            return {{}, falha(Tipo::Gravacao, "não foi possível criar o arquivo temporário: " + sistema(errno))};
        }
        // Signed at once, before any byte is written: only a kill in
        // between leaves an empty file, unsigned and so never swept. Where
        // the file system cannot rename without replacing, the temporary
        // keeps its first name (it works the same, it is only never swept).
        fs::path caminho = provisorio;
        struct stat info {};
        if (::fstat(fd.fd(), &info) == 0) {
            const fs::path assinado = pasta / nomeAssinado(info);
            if (::renameat2(AT_FDCWD, provisorio.c_str(), AT_FDCWD, assinado.c_str(), RENAME_NOREPLACE) == 0)
                caminho = assinado;
        }
        ajusta(fd.fd());
        auto f = gravaTudo(fd.fd(), bytes);
        if (!f && !fd.fecha()) f = falha(Tipo::Gravacao, "falha ao gravar: " + sistema(errno));
        if (f) {
            ::unlink(caminho.c_str());
            return {{}, f};
        }
        return {caminho, std::nullopt};
    }
    return {{}, falha(Tipo::Gravacao, "não foi possível criar o arquivo temporário")};
}

void sincronizaPasta(const fs::path &pasta)
{
    Descritor fd(::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.fd() >= 0) ::fsync(fd.fd());
}

}  // namespace

std::optional<FalhaArquivo> VerificaArquivoRegular(const fs::path &arquivo)
{
    struct stat info {};
    if (::stat(arquivo.c_str(), &info) != 0) return falhaDoStat(errno);
    return exigeRegular(info);
}

std::optional<FalhaArquivo> LeArquivo(const fs::path &arquivo, std::size_t limite, std::string &bytes)
{
    bytes.clear();
    if (auto f = VerificaArquivoRegular(arquivo)) return f;
    // Non-blocking, so that a FIFO swapped in after the check cannot hang us.
    Descritor fd(::open(arquivo.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.fd() < 0) return falhaDoStat(errno);
    struct stat info {};
    if (::fstat(fd.fd(), &info) != 0) return falha(Tipo::Leitura, "falha de leitura: " + sistema(errno));
    if (auto f = exigeRegular(info)) return f;
    auto grande = [&] {
        return falha(Tipo::GrandeDemais,
                     "o arquivo é grande demais (o limite é " + std::to_string(limite) + " bytes)");
    };
    if (static_cast<std::uintmax_t>(info.st_size) > limite) return grande();

    bytes.resize(static_cast<size_t>(info.st_size));
    size_t lidos = 0;
    // The file may grow while it is read: never past the limit.
    for (;;) {
        if (lidos == bytes.size()) {
            if (bytes.size() > limite) {
                bytes.clear();
                return grande();
            }
            bytes.resize(std::min(limite + 1, std::max<size_t>(bytes.size() * 2, 4096)));
        }
        const ssize_t n = ::read(fd.fd(), bytes.data() + lidos, bytes.size() - lidos);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            bytes.clear();
            return falha(Tipo::Leitura, "falha de leitura: " + sistema(errno));
        }
        if (n == 0) break;
        lidos += static_cast<size_t>(n);
    }
    bytes.resize(lidos);
    if (lidos > limite) {
        bytes.clear();
        return grande();
    }
    return std::nullopt;
}

std::optional<FalhaArquivo> SubstituiArquivo(const fs::path &arquivo, std::string_view bytes)
{
    std::optional<FalhaArquivo> problema;
    const auto alvo = alvoReal(arquivo, problema);
    if (!alvo) return problema;
    const fs::path pasta = alvo->has_parent_path() ? alvo->parent_path() : fs::path(".");

    struct stat info {};
    const bool existe = ::stat(alvo->c_str(), &info) == 0;
    if (!existe && errno != ENOENT) return falha(Tipo::Gravacao, "o arquivo não pôde ser aberto: " + sistema(errno));
    if (existe) {
        if (auto f = exigeRegular(info)) return f;
        if ((info.st_mode & 0222) == 0 || ::access(alvo->c_str(), W_OK) != 0)
            return falha(Tipo::SomenteLeitura, "o arquivo é somente leitura");
    }
    struct stat infoPasta {};
    if (::stat(pasta.c_str(), &infoPasta) != 0 || !S_ISDIR(infoPasta.st_mode))
        return falha(Tipo::PastaInexistente, "a pasta " + NomeParaMensagem(pasta) + " não existe");

    varreSobras(pasta);
    Temporario temporario = criaEGrava(pasta, bytes, existe ? &info : nullptr);
    if (temporario.problema) return temporario.problema;
    if (::rename(temporario.caminho.c_str(), alvo->c_str()) != 0) {
        const int erro = errno;
        ::unlink(temporario.caminho.c_str());
        return falha(Tipo::Gravacao, "não foi possível substituir o arquivo: " + sistema(erro));
    }
    sincronizaPasta(pasta);

    std::string conferido;
    if (LeArquivo(*alvo, bytes.size(), conferido) || conferido != bytes)
        return falha(Tipo::Gravacao, "o arquivo gravado não confere com o conteúdo");
    return std::nullopt;
}

std::string TextoParaMensagem(std::string_view texto)
{
    std::string limpo;
    limpo.reserve(texto.size());
    for (size_t i = 0; i < texto.size(); ++i) {
        const auto u = static_cast<unsigned char>(texto[i]);
        // C0 controls, DEL, and the C1 controls as UTF-8 (C2 80..C2 9F).
        if (u < 0x20 || u == 0x7F) {
            limpo += '?';
        } else if (u == 0xC2 && i + 1 < texto.size() && static_cast<unsigned char>(texto[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(texto[i + 1]) <= 0x9F) {
            limpo += '?';
            ++i;
        } else {
            limpo += texto[i];
        }
    }
    return limpo;
}

std::string NomeParaMensagem(const fs::path &arquivo) { return TextoParaMensagem(arquivo.string()); }

std::string ExtensaoMinuscula(const fs::path &arquivo)
{
    std::string extensao = arquivo.extension().string();
    for (char &c : extensao)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return extensao;
}

bool TemExtensao(const fs::path &arquivo, std::string_view extensao) { return ExtensaoMinuscula(arquivo) == extensao; }

std::optional<std::string> NomeTemporarioDe(const fs::path &arquivo)
{
    struct stat info {};
    if (::lstat(arquivo.c_str(), &info) != 0) return std::nullopt;
    return nomeAssinado(info);
}

}  // namespace vk
