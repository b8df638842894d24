/*
 * Chooses the data folder and fills it on first start. PastaDeDados takes the program's folder
 * whenever VK7315.INI exists beside it, else the first absolute path among the environment
 * variables, else the program's folder again. PreparaPastaDeDados then creates the chosen folder,
 * copies in the defaults it lacks and makes the exams subfolder.
 */
#include "PastaDados.h"

#include <cstdlib>
#include <system_error>

namespace vk {

namespace fs = std::filesystem;

namespace {

std::string Variavel(const char *nome)
{
    const char *valor = std::getenv(nome);
    // An unset variable gives an empty path, which is not absolute, so PastaDeDados skips it just
    // as it skips a relative one.
    return valor ? std::string(valor) : std::string();
}

}  // namespace

bool DadosNaPastaDoPrograma(const fs::path &pastaPrograma)
{
    std::error_code erro;
    // With the error_code form, a folder that cannot be examined counts as having no INI instead
    // of throwing.
    return fs::exists(pastaPrograma / "VK7315.INI", erro);
}

fs::path PastaDeDados(const fs::path &pastaPrograma)
{
    if (DadosNaPastaDoPrograma(pastaPrograma)) return pastaPrograma;
    // Relative values are ignored, as the XDG rules ask: they would depend
    // on the folder the program was started from.
    if (const fs::path escolhida = Variavel(kVariavelPastaDados); escolhida.is_absolute()) return escolhida;
    if (const fs::path xdg = Variavel("XDG_DATA_HOME"); xdg.is_absolute()) return xdg / "VK7315";
    if (const fs::path casa = Variavel("HOME"); casa.is_absolute()) return casa / ".local" / "share" / "VK7315";
    return pastaPrograma;
}

std::optional<std::string> PreparaPastaDeDados(const fs::path &destino, const fs::path &modelo)
{
    std::error_code erro;
    fs::create_directories(destino, erro);
    if (erro) return "não foi possível criar a pasta \"" + destino.string() + "\": " + erro.message();
    if (fs::is_directory(modelo, erro)) {
        for (auto i = fs::recursive_directory_iterator(modelo, erro); !erro && i != fs::recursive_directory_iterator();
             i.increment(erro)) {
            const fs::path alvo = destino / fs::relative(i->path(), modelo);
            // symlink_status makes even a dangling link at the target count as present, so nothing
            // already there is overwritten.
            if (fs::exists(fs::symlink_status(alvo))) continue;
            if (i->is_directory()) {
                fs::create_directories(alvo, erro);
            } else if (fs::copy_file(i->path(), alvo, erro)) {
                // The defaults are shipped read-only; the user's copy is the user's to change.
                fs::permissions(alvo, fs::perms::owner_write, fs::perm_options::add, erro);
            }
        }
        if (erro)
            return "não foi possível copiar a configuração inicial de \"" + modelo.string() + "\" para \"" +
                   destino.string() + "\": " + erro.message();
    }
    // Created even when there is no model folder, so the exams folder exists after any successful
    // call.
    fs::create_directories(destino / "exames", erro);
    if (erro) return "não foi possível criar a pasta \"" + (destino / "exames").string() + "\": " + erro.message();
    return std::nullopt;
}

}  // namespace vk
