// The one module loader under every host.
#include "Carregadores.h"
#include "Modulo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path modulo(const std::string &nome) { return fs::path(VK_MODULOS_TESTE_DIR) / (nome + ".so"); }

struct PastaTemporaria {
    fs::path caminho = fs::temp_directory_path() / ("vkmodulo_" + std::to_string(::getpid()));
    PastaTemporaria() { fs::create_directories(caminho); }
    ~PastaTemporaria() { fs::remove_all(caminho); }
};

}  // namespace

TEST(Modulo, OpensAModuleAndClosesItWithTheHandle)
{
    std::string motivo = "antes";
    vk::Modulo m = vk::Modulo::Abre(modulo("mapa_ok"), &motivo);
    ASSERT_TRUE(m) << motivo;
    EXPECT_TRUE(motivo.empty());
    EXPECT_NE(m.Entrada("ProcessaMapa"), nullptr);
    EXPECT_EQ(m.Entrada("NaoExiste"), nullptr);
    vk::Modulo outro = std::move(m);
    EXPECT_FALSE(m);
    EXPECT_TRUE(outro);
    outro.Fecha();
    EXPECT_EQ(outro.Entrada("ProcessaMapa"), nullptr);
}

// What must not load says why, and a path that is not a regular file is
// refused before any open: a FIFO would block the open until a writer came.
TEST(Modulo, RefusesWhatIsNotAModuleWeSpeakWithAReason)
{
    PastaTemporaria pasta;
    ASSERT_EQ(::mkfifo((pasta.caminho / "fifo.so").c_str(), 0600), 0);
    fs::create_directories(pasta.caminho / "pasta.so");
    std::ofstream(pasta.caminho / "lixo.so") << "não é uma biblioteca";

    const struct {
        fs::path caminho;
        const char *trecho;
    } casos[] = {
        {pasta.caminho / "fifo.so", "não é um arquivo comum"},
        {"/dev/zero", "não é um arquivo comum"},
        {pasta.caminho / "pasta.so", "pasta"},
        {pasta.caminho / "nada.so", "não existe"},
        {pasta.caminho / "lixo.so", "não pôde ser carregada"},
        {modulo("mapa_versao2"), "versão 2"},
        {"", "nenhum módulo"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caminho);
        auto tentativa = std::async(std::launch::async, [&] {
            std::string motivo;
            const bool abriu = static_cast<bool>(vk::Modulo::Abre(c.caminho, &motivo));
            return std::make_pair(abriu, motivo);
        });
        ASSERT_EQ(tentativa.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the open blocked";
        const auto [abriu, motivo] = tentativa.get();
        EXPECT_FALSE(abriu);
        EXPECT_NE(motivo.find(c.trecho), std::string::npos) << motivo;
    }
    // The program's own slots go through the same loader.
    EXPECT_FALSE(vk::CarregaMapa(pasta.caminho / "fifo.so"));
    EXPECT_FALSE(vk::Mapa().Biblioteca);
}

// A bare name never reaches the system's library folders: it names a file
// in the current folder, which here holds no such module.
TEST(Modulo, ABareNameIsAFileInTheCurrentFolder)
{
    EXPECT_FALSE(vk::Modulo::Abre("libc.so.6"));
    EXPECT_FALSE(vk::Modulo::Abre("libm.so.6"));
}
