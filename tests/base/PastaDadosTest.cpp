// Where the operator's files live: beside a program that has its settings
// there, otherwise in the user's folder; and the first start that fills
// that folder from the installation's defaults without replacing anything.
#include "Ambiente.h"
#include "PastaDados.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

namespace {

namespace fs = std::filesystem;

// Creates the missing parent folders first, so any nested path under the temporary folder can be
// written in one call.
void escreve(const fs::path &arquivo, const std::string &texto)
{
    fs::create_directories(arquivo.parent_path());
    // Binary mode keeps the bytes as given; the unnamed stream is closed at the end of this
    // statement, before the code under test reads the file.
    std::ofstream(arquivo, std::ios::binary) << texto;
}

// Reads a file back whole, byte for byte, for comparison with what was written.
std::string le(const fs::path &arquivo)
{
    std::ifstream f(arquivo, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

using teste::Variavel;

TEST(PastaDados, ProgramaComConfiguracaoAoLadoOuPastaDoUsuario)
{
    QTemporaryDir temporaria;
    const fs::path raiz = temporaria.path().toStdString();
    const fs::path demo = raiz / "demo";
    const fs::path instalado = raiz / "usr" / "lib" / "vk7315";
    escreve(demo / "VK7315.INI", "[VK7315]\n");
    fs::create_directories(instalado);
    struct Caso {
        const char *nome;
        fs::path programa;
        std::optional<std::string> dados, xdg, casa;
        fs::path esperada;
    };
    const std::string r = raiz.string();
    // Only the demo folder has a VK7315.INI beside the program, and it wins over every variable;
    // for the installed folder an absolute kVariavelPastaDados comes first, a relative one is
    // passed over, then XDG_DATA_HOME/VK7315, then HOME/.local/share/VK7315 when XDG_DATA_HOME is
    // empty, and with neither the program's own folder.
    const Caso casos[] = {
        {"demo, mesmo com as variáveis", demo, r + "/clinica", r + "/xdg", r + "/casa", demo},
        {"pasta compartilhada da clínica", instalado, r + "/clinica", r + "/xdg", r + "/casa", raiz / "clinica"},
        {"pasta relativa é ignorada", instalado, "clinica", r + "/xdg", r + "/casa", raiz / "xdg" / "VK7315"},
        {"XDG_DATA_HOME", instalado, std::nullopt, r + "/xdg", r + "/casa", raiz / "xdg" / "VK7315"},
        {"XDG_DATA_HOME vazio", instalado, std::nullopt, "", r + "/casa", raiz / "casa" / ".local/share/VK7315"},
        {"sem HOME", instalado, std::nullopt, std::nullopt, std::nullopt, instalado},
    };
    for (const auto &c : casos) {
        // Each variable gets the row's value, nullopt included, while these objects live.
        Variavel dados(vk::kVariavelPastaDados, c.dados), xdg("XDG_DATA_HOME", c.xdg), casa("HOME", c.casa);
        EXPECT_EQ(vk::PastaDeDados(c.programa), c.esperada) << c.nome;
        EXPECT_EQ(vk::DadosNaPastaDoPrograma(c.programa), c.programa == demo) << c.nome;
    }
}

TEST(PastaDados, PrimeiroInicioCopiaOQueFaltaSemSubstituirNada)
{
    QTemporaryDir temporaria;
    const fs::path raiz = temporaria.path().toStdString();
    const fs::path modelo = raiz / "padrao";
    const fs::path usuario = raiz / "casa" / "VK7315";
    escreve(modelo / "VK7315.INI", "padrão");
    escreve(modelo / "Medicos.txt", "Dra. Ana\n");
    escreve(modelo / "dados" / "imgs" / "cbr_mov1.dat", "filme");
    // The model's settings file is read-only, so the owner_write check below shows the copy gets
    // write permission.
    fs::permissions(modelo / "VK7315.INI", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    // An empty optional means the folder was prepared; the nested dados/imgs file and an empty
    // exames folder must then be there.
    ASSERT_EQ(vk::PreparaPastaDeDados(usuario, modelo), std::nullopt);
    EXPECT_EQ(le(usuario / "VK7315.INI"), "padrão");
    EXPECT_EQ(le(usuario / "dados" / "imgs" / "cbr_mov1.dat"), "filme");
    EXPECT_TRUE(fs::is_directory(usuario / "exames"));
    EXPECT_NE(fs::status(usuario / "VK7315.INI").permissions() & fs::perms::owner_write, fs::perms::none);

    // What the operator changed stays; what went missing comes back.
    escreve(usuario / "Medicos.txt", "Dr. Luís\n");
    fs::remove(usuario / "dados" / "imgs" / "cbr_mov1.dat");
    // A second run must leave the edited Medicos.txt alone and put the removed file back.
    ASSERT_EQ(vk::PreparaPastaDeDados(usuario, modelo), std::nullopt);
    EXPECT_EQ(le(usuario / "Medicos.txt"), "Dr. Luís\n");
    EXPECT_EQ(le(usuario / "dados" / "imgs" / "cbr_mov1.dat"), "filme");

    // A folder that cannot be made is said, with its name.
    escreve(raiz / "arquivo", "");
    // A regular file named arquivo stands where a folder must be made, so preparation fails and
    // its message must carry the path.
    const auto falha = vk::PreparaPastaDeDados(raiz / "arquivo" / "VK7315", modelo);
    ASSERT_TRUE(falha);
    EXPECT_NE(falha->find("arquivo/VK7315"), std::string::npos) << *falha;
}

}  // namespace
