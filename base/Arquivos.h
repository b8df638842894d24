// Files that come from outside: read only when they are regular files of a
// bounded size, and replaced whole or not at all.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vk {

// What went wrong with a file, and why in Portuguese ("o arquivo não
// existe", "não é um arquivo comum", ...), ready to follow a file name.
struct FalhaArquivo {
    enum class Tipo {
        Inexistente,
        NaoRegular,     // a folder, device, FIFO or socket
        GrandeDemais,
        SomenteLeitura,
        PastaInexistente,
        Leitura,
        Gravacao,
    };
    Tipo tipo;
    std::string motivo;
};

// Bounds on what the program reads, far above any file it writes itself.
inline constexpr std::size_t kLimiteArquivoTexto = 1u << 20;    // exam, settings, lists, calibration
inline constexpr std::size_t kLimiteImagem = 64u << 20;          // BMP pictures

// Succeeds only for an existing regular file (a link to one counts). Opening
// a FIFO or a device could block or never end: they are refused unopened.
std::optional<FalhaArquivo> VerificaArquivoRegular(const std::filesystem::path &arquivo);

// The whole file into `bytes`, when it is a regular file of at most `limite` bytes.
std::optional<FalhaArquivo> LeArquivo(const std::filesystem::path &arquivo, std::size_t limite, std::string &bytes);

// Replaces the file with `bytes` through a temporary file in its folder and a
// rename, so that a failure at any point leaves the old file as it was.
// - An existing file keeps its permissions (and owner, where allowed).
// - A read-only file is not replaced, nor anything that is not a regular file.
// - A symbolic link is written through: its target gets the new content.
// - The folder must exist: no folder is ever created here.
// Success means the file now holds exactly `bytes`.
std::optional<FalhaArquivo> SubstituiArquivo(const std::filesystem::path &arquivo, std::string_view bytes);

// The name `arquivo` would carry as one of the writer's own temporaries in
// its folder (each temporary's name is a signature of the file itself, so
// that only the writer's leftovers are ever swept); nothing when it is gone.
std::optional<std::string> NomeTemporarioDe(const std::filesystem::path &arquivo);

// The file name's extension (".pdf") in lower case: extensions name a kind
// of file whatever their letter case ("x.Pdf" is a PDF).
std::string ExtensaoMinuscula(const std::filesystem::path &arquivo);
// Whether the extension is `extensao` (given in lower case, with its dot),
// whatever the letter case of the file name.
bool TemExtensao(const std::filesystem::path &arquivo, std::string_view extensao);

// A file name fit to be shown in a message: control characters become "?".
std::string NomeParaMensagem(const std::filesystem::path &arquivo);
std::string TextoParaMensagem(std::string_view texto);

}  // namespace vk
