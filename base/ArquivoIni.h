// Settings files as operators know them from Windows: sections and keys are
// found whatever their letter case, a value is the text after "=" as it
// stands (a path with a comma is a path, not a list), and writing one key
// keeps every other line as it was. A section or key written twice counts
// at its first place, for reading and for writing. Values are UTF-8 text;
// a file that is not valid UTF-8 (written by the program on Windows) is
// read as Windows-1252 and written back in it. Only a regular file of a
// bounded size is read, and a file that could not be read is never
// replaced by a write.
#pragma once

#include "Arquivos.h"
#include "Windows1252.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace vk {

class ArquivoIni {
public:
    explicit ArquivoIni(std::filesystem::path arquivo);
    ~ArquivoIni();
    ArquivoIni(const ArquivoIni &) = delete;
    ArquivoIni &operator=(const ArquivoIni &) = delete;

    const std::filesystem::path &arquivo() const { return arquivo_; }
    bool existe() const;
    // Why the file on disk could not be read (too large, not permitted, not
    // a regular file); nothing when it was read or does not exist. A file
    // that could not be read reads as empty.
    std::optional<FalhaArquivo> falha() const;
    // The encoding of the file as last read (UTF-8 for a new file).
    Codificacao codificacao() const;

    // The value as written, or nothing when the section or key is absent.
    std::optional<std::string> le(const std::string &secao, const std::string &chave) const;
    std::string leTexto(const std::string &secao, const std::string &chave, const std::string &padrao = {}) const;
    // A value that is absent or is not a whole number (in full) reads as the default.
    int leInteiro(const std::string &secao, const std::string &chave, int padrao = 0) const;
    // Decimal with "." only: "1,05" is not a number and reads as the default.
    double leReal(const std::string &secao, const std::string &chave, double padrao = 0) const;

    // Writes the key at once into the file (created when missing). The file
    // is replaced through a temporary file in the same folder, so a failure
    // leaves the old one intact. False when the file could not be written,
    // or when the value cannot be written in the file's encoding.
    bool escreve(const std::string &secao, const std::string &chave, const std::string &valor)
    {
        return !escreveValor(secao, chave, valor);
    }
    bool escreveInteiro(const std::string &secao, const std::string &chave, int valor);
    // The same write, saying why (in Portuguese) when the key could not be
    // written; nothing when it was.
    std::optional<FalhaArquivo> escreveValor(const std::string &secao, const std::string &chave,
                                             const std::string &valor);

private:
    struct Dados;
    void recarrega() const;

    std::filesystem::path arquivo_;
    std::unique_ptr<Dados> dados_;
};

}  // namespace vk
