// Files named from outside are read only when they are regular files of a
// bounded size: a folder, a device or a FIFO gives a reason, never an
// endless read or a blocked open.
#include "ArquivoRegular.h"
#include "Processamento.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace vk::instrumento;
namespace fs = std::filesystem;

namespace {

// Fixture giving each test its own scratch folder with a five-byte regular file, a FIFO and a
// symbolic link to /dev/zero, so every kind of non-regular target is at hand.
class ArquivoRegular : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps test processes running side by side from sharing or
        // deleting each other's files.
        pasta_ = fs::temp_directory_path() / ("vk_arquivo_regular_" + std::to_string(::getpid()));
        fs::create_directories(pasta_);
        std::ofstream(pasta_ / "comum.txt", std::ios::binary) << "12345";
        // Opening a FIFO for reading blocks until a writer appears, and none ever does here, so
        // the FIFO case only finishes if the reader refuses it without waiting on such an open.
        ASSERT_EQ(::mkfifo((pasta_ / "fifo").c_str(), 0600), 0);
        // The link expects the same reason as /dev/zero itself, so the link's target, not the
        // link, is what gets judged.
        fs::create_symlink("/dev/zero", pasta_ / "zero");
    }
    void TearDown() override { fs::remove_all(pasta_); }
    fs::path pasta_;
};

}  // namespace

TEST_F(ArquivoRegular, SoLeArquivoComumDentroDoLimite)
{
    struct Caso {
        const char *nome;
        fs::path arquivo;
        std::uintmax_t limite;
        const char *trecho;  // of the reason; null: read
    };
    // comum.txt holds exactly 5 bytes, so limit 5 reads it and limit 4 refuses it: a file equal to
    // the limit is accepted.
    const Caso casos[] = {
        {"comum", pasta_ / "comum.txt", 5, nullptr},
        {"maior que o limite", pasta_ / "comum.txt", 4, "limite de 4 bytes"},
        {"pasta", pasta_, kTamanhoMaximoImagem, "pasta"},
        {"dispositivo", "/dev/zero", kTamanhoMaximoImagem, "não é um arquivo comum"},
        {"ligação para dispositivo", pasta_ / "zero", kTamanhoMaximoImagem, "não é um arquivo comum"},
        {"FIFO sem escritor", pasta_ / "fifo", kTamanhoMaximoImagem, "não é um arquivo comum"},
        {"inexistente", pasta_ / "nao.bmp", kTamanhoMaximoImagem, "inexistente"},
    };
    for (const Caso &c : casos) {
        std::string motivo;
        const auto dados = LeArquivoRegular(c.arquivo, c.limite, &motivo);
        // A null trecho means the read must succeed; otherwise no data may come back and the
        // reason must contain that phrase.
        if (c.trecho == nullptr) {
            ASSERT_TRUE(dados) << c.nome << ": " << motivo;
            EXPECT_EQ(std::string(dados->begin(), dados->end()), "12345");
            continue;
        }
        EXPECT_FALSE(dados) << c.nome;
        EXPECT_NE(motivo.find(c.trecho), std::string::npos) << c.nome << ": " << motivo;
    }
}

TEST_F(ArquivoRegular, CoeficientesDeDispositivoOuFifoNaoSaoLidos)
{
    // The coefficients reader must refuse the same device link, FIFO and folder, which for the
    // FIFO also means it must not hang.
    for (const fs::path &arquivo : {pasta_ / "zero", pasta_ / "fifo", pasta_})
        EXPECT_FALSE(LeCoeficientes(arquivo)) << arquivo;
}
