/*
 * Reads a whole file into memory only after checking, through the open descriptor, that it is a
 * regular file no larger than the given bound; each failure returns nothing and, when asked for, a
 * reason. A small guard closes the descriptor on every return path, and a helper both stores the
 * reason and yields the empty result, so each check is a single return.
 */
#include "ArquivoRegular.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vk::instrumento {

namespace {

// Closes the descriptor on every way out.
class Descritor {
public:
    // A negative fd, as from a failed open, is kept as is and never closed.
    explicit Descritor(int fd) : fd_(fd) {}
    ~Descritor()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    // Copying is deleted so that two guards can never close the same descriptor twice.
    Descritor(const Descritor &) = delete;
    Descritor &operator=(const Descritor &) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

std::optional<std::vector<std::uint8_t>> Falha(std::string *motivo, std::string texto)
{
    // With a null motivo the reason is simply dropped and only the empty result remains.
    if (motivo) *motivo = std::move(texto);
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> LeArquivoRegular(const std::filesystem::path &arquivo,
                                                          std::uintmax_t tamanhoMaximo, std::string *motivo)
{
    // Non-blocking: opening a FIFO for reading would otherwise wait for a
    // writer before the type could be checked.
    const Descritor f(::open(arquivo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (f.fd() < 0) {
        // errno is read straight after the failed open, before any other call can overwrite it.
        if (errno == ENOENT) return Falha(motivo, "arquivo inexistente");
        return Falha(motivo, std::string("não foi possível abrir (") + std::strerror(errno) + ")");
    }
    struct stat info {};
    // fstat on the descriptor checks the very file that was opened, not whatever the path names a
    // moment later.
    if (::fstat(f.fd(), &info) != 0) return Falha(motivo, "não foi possível examinar o arquivo");
    if (S_ISDIR(info.st_mode)) return Falha(motivo, "é uma pasta, não um arquivo");
    if (!S_ISREG(info.st_mode)) return Falha(motivo, "não é um arquivo comum");
    const auto tamanho = static_cast<std::uintmax_t>(info.st_size);
    // The size is checked before the buffer is allocated, so an oversized file never costs its
    // size in memory.
    if (tamanho > tamanhoMaximo)
        return Falha(motivo, "maior que o limite de " + std::to_string(tamanhoMaximo) + " bytes");
    std::vector<std::uint8_t> dados(static_cast<size_t>(tamanho));
    size_t lidos = 0;
    // read may return fewer bytes than asked, so the loop keeps going until the buffer is full; an
    // interrupted read (EINTR) is simply retried.
    while (lidos < dados.size()) {
        const ssize_t n = ::read(f.fd(), dados.data() + lidos, dados.size() - lidos);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Falha(motivo, std::string("erro de leitura (") + std::strerror(errno) + ")");
        if (n == 0) break;  // shrank while read: what is there
        lidos += static_cast<size_t>(n);
    }
    // Trims the buffer to what was actually read: a 1000-byte file cut to 600 bytes during the
    // read returns 600 bytes.
    dados.resize(lidos);
    return dados;
}

}  // namespace vk::instrumento
