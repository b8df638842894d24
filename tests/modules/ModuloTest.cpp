// The one module loader under every host.
#include "Carregadores.h"
#include "Modulo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <vector>

#include <dlfcn.h>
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
        {pasta.caminho / "lixo.so", "não é uma biblioteca"},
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

// Whether a file is a module is read from its dynamic symbol table before
// anything is loaded: a foreign library (one of the system's, or one left
// in the module folder) never runs a line of its code in the process, not
// even its initialisers, and a damaged library is refused unopened.
TEST(Modulo, ALibraryThatIsNotAModuleIsRefusedWithoutRunningAnyOfItsCode)
{
    PastaTemporaria pasta;
    // Real system libraries, found where this process has them loaded; the
    // toolkit's templates library once crashed the process at unload.
    std::vector<fs::path> sistema;
    for (const void *simbolo : {reinterpret_cast<const void *>(&::strlen), reinterpret_cast<const void *>(&::dlopen)}) {
        Dl_info info{};
        ASSERT_NE(::dladdr(simbolo, &info), 0);
        sistema.emplace_back(info.dli_fname);
    }
    for (const char *nome : {"libQt6QuickTemplates2.so.6", "libQt6Quick.so.6"})
        for (const char *pastaSistema : {"/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu", "/usr/lib64"})
            if (fs::exists(fs::path(pastaSistema) / nome)) sistema.push_back(fs::path(pastaSistema) / nome);
    std::vector<fs::path> casos = sistema;
    fs::create_symlink(sistema.front(), pasta.caminho / "Sistema.so");
    casos.push_back(pasta.caminho / "Sistema.so");
    casos.push_back(VK_ESTRANGEIRA);
    // A module cut short: its tables lie past the end of the file.
    {
        std::ifstream inteiro(modulo("mapa_ok"), std::ios::binary);
        std::string bytes(4096, '\0');
        inteiro.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::ofstream(pasta.caminho / "cortado.so", std::ios::binary) << bytes;
    }
    casos.push_back(pasta.caminho / "cortado.so");

    ::unsetenv("VK_ESTRANGEIRA_CARREGADA");
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso);
        std::string motivo;
        EXPECT_FALSE(vk::Modulo::Abre(caso, &motivo));
        EXPECT_TRUE(motivo.find("não é um módulo") != std::string::npos ||
                    motivo.find("não é uma biblioteca") != std::string::npos ||
                    motivo.find("símbolos dinâmicos") != std::string::npos)
            << motivo;
    }
    EXPECT_EQ(::getenv("VK_ESTRANGEIRA_CARREGADA"), nullptr) << "the foreign library's initialiser ran";
    std::string motivo;
    vk::Modulo::Abre(VK_ESTRANGEIRA, &motivo);
    EXPECT_NE(motivo.find("não exporta nenhuma entrada de módulo"), std::string::npos) << motivo;
    // The program's own slots go through the same check.
    EXPECT_FALSE(vk::CarregaMapa(pasta.caminho / "Sistema.so"));
    EXPECT_EQ(::getenv("VK_ESTRANGEIRA_CARREGADA"), nullptr);
}
