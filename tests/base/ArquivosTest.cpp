/*
 * Tests the helpers in Arquivos.h: the size and type limits of LeArquivo, whole-file replacement
 * by SubstituiArquivo, the sweep of old temporaries, and message text cleaning. The Arquivos
 * fixture gives each test its own folder, cleared before the test and removed after it. Its sobras
 * lists anything in that folder besides the expected names, so a save that leaves a temporary
 * behind fails the test. The helpers use binary streams, so byte comparisons are exact.
 */
#include "Arquivos.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Tipo = vk::FalhaArquivo::Tipo;

namespace {

class Arquivos : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep concurrent runs, and tests within one run, from
        // sharing a folder.
        pasta_ = fs::temp_directory_path() / ("vkbase_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(pasta_);
        fs::create_directories(pasta_);
    }
    void TearDown() override
    {
        // Owner permissions are restored first so remove_all can enter and delete everything, even
        // if a test changed the folder's mode.
        fs::permissions(pasta_, fs::perms::owner_all);
        fs::remove_all(pasta_);
    }
    fs::path operator/(const std::string &nome) const { return pasta_ / nome; }
    static void grava(const fs::path &p, const std::string &bytes) { std::ofstream(p, std::ios::binary) << bytes; }
    static std::string le(const fs::path &p)
    {
        std::ifstream f(p, std::ios::binary);
        std::stringstream t;
        t << f.rdbuf();
        return t.str();
    }
    // Everything in the folder but the names given: leftovers of a save.
    std::vector<std::string> sobras(std::initializer_list<std::string> esperados) const
    {
        std::vector<std::string> outros;
        for (const auto &e : fs::directory_iterator(pasta_)) {
            const std::string nome = e.path().filename().string();
            if (std::find(esperados.begin(), esperados.end(), nome) == esperados.end()) outros.push_back(nome);
        }
        return outros;
    }
    fs::path pasta_;
};

}  // namespace

TEST_F(Arquivos, ReadsOnlyRegularFilesOfBoundedSize)
{
    grava(*this / "texto.txt", "linha\r\n");
    // With a limit of 100, exactly 100 bytes are accepted and 101 are refused as too large, so the
    // limit is inclusive.
    grava(*this / "limite.txt", std::string(100, 'x'));
    grava(*this / "grande.txt", std::string(101, 'x'));
    fs::create_directories(*this / "pasta");
    ASSERT_EQ(::mkfifo((*this / "fifo").c_str(), 0600), 0);
    // A relative link resolved from its own folder must read as the target's contents.
    fs::create_symlink("texto.txt", *this / "atalho.txt");

    const struct {
        fs::path caminho;
        std::optional<Tipo> falha;
    } casos[] = {
        {*this / "texto.txt", std::nullopt},
        {*this / "atalho.txt", std::nullopt},
        {*this / "limite.txt", std::nullopt},
        {*this / "grande.txt", Tipo::GrandeDemais},
        {*this / "nada.txt", Tipo::Inexistente},
        {*this / "pasta", Tipo::NaoRegular},
        {*this / "fifo", Tipo::NaoRegular},  // opening it would wait for a writer forever
        {"/dev/zero", Tipo::NaoRegular},     // reading it would never end
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caminho);
        // The buffer starts non-empty so the test proves a failure leaves it empty rather than
        // holding stale data.
        std::string bytes = "antes";
        const auto falha = vk::LeArquivo(c.caminho, 100, bytes);
        ASSERT_EQ(falha.has_value(), c.falha.has_value()) << (falha ? falha->motivo : "");
        if (falha) {
            EXPECT_EQ(falha->tipo, *c.falha);
            EXPECT_FALSE(falha->motivo.empty());
            EXPECT_TRUE(bytes.empty());
        } else {
            EXPECT_EQ(bytes, le(c.caminho));
        }
    }
}

TEST_F(Arquivos, AReplacementKeepsWhatTheFileWas)
{
    const fs::path arquivo = *this / "exame.tpx";
    grava(arquivo, "velho");
    fs::permissions(arquivo, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_FALSE(vk::SubstituiArquivo(arquivo, "novo"));
    EXPECT_EQ(le(arquivo), "novo");
    // The replaced file keeps its owner-only mode instead of taking a default one.
    EXPECT_EQ(fs::status(arquivo).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
        << "a private file stays private";

    // Through a link (also a relative one into another folder) to its target.
    fs::create_directories(*this / "real");
    grava(*this / "real" / "alvo.txt", "velho");
    // The link's target is relative to the link's folder. The replacement must write through to
    // real/alvo.txt and keep the link itself.
    fs::create_symlink("real/alvo.txt", *this / "atalho.txt");
    ASSERT_FALSE(vk::SubstituiArquivo(*this / "atalho.txt", "pelo atalho"));
    EXPECT_TRUE(fs::is_symlink(*this / "atalho.txt"));
    EXPECT_EQ(le(*this / "real" / "alvo.txt"), "pelo atalho");

    // No temporary file is left behind after either save.
    EXPECT_TRUE(sobras({"exame.tpx", "real", "atalho.txt"}).empty());
}

TEST_F(Arquivos, AReplacementRefusesWhatItMustNotReplace)
{
    grava(*this / "leitura.txt", "guardado");
    // A file that no one may write is refused as SomenteLeitura and keeps its contents.
    fs::permissions(*this / "leitura.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_directories(*this / "pasta");
    ASSERT_EQ(::mkfifo((*this / "fifo").c_str(), 0600), 0);

    const struct {
        fs::path caminho;
        Tipo falha;
    } casos[] = {
        {*this / "leitura.txt", Tipo::SomenteLeitura},
        {*this / "pasta", Tipo::NaoRegular},
        {*this / "fifo", Tipo::NaoRegular},
        {"/dev/null", Tipo::NaoRegular},
        {*this / "nova" / "arquivo.txt", Tipo::PastaInexistente},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caminho);
        const auto falha = vk::SubstituiArquivo(c.caminho, "novo");
        ASSERT_TRUE(falha);
        EXPECT_EQ(falha->tipo, c.falha) << falha->motivo;
    }
    EXPECT_EQ(le(*this / "leitura.txt"), "guardado");
    EXPECT_TRUE(fs::is_fifo(*this / "fifo"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_FALSE(fs::exists(*this / "nova")) << "no folder is created";
    EXPECT_TRUE(sobras({"leitura.txt", "pasta", "fifo"}).empty());
}

TEST_F(Arquivos, NamesNearTheLimitSaveAndOldLeftoversAreSwept)
{
    const std::string longo(255, 'a');
    // A 255-character name must still save, so the temporary used during the save has to fit
    // beside it in the folder.
    ASSERT_FALSE(vk::SubstituiArquivo(*this / longo, "cabe")) << "the temporary name must be short";
    EXPECT_EQ(le(*this / longo), "cabe");

    // What a save killed before its rename leaves (a temporary carrying its
    // own signature): old ones go, recent ones may belong to a save still
    // running and stay. Files someone else named in the same shape are not
    // the program's and stay whatever their age.
    const auto velho = fs::file_time_type::clock::now() - std::chrono::hours(2);
    auto sobraDoPrograma = [&](const std::string &conteudo) {
        grava(*this / "sobra", conteudo);
        // NomeTemporarioDe yields a name in the program's own temporary format, making the renamed
        // file look like something a save would leave behind.
        const fs::path nome = *this / *vk::NomeTemporarioDe(*this / "sobra");
        fs::rename(*this / "sobra", nome);
        return nome;
    };
    const fs::path antiga = sobraDoPrograma("sobra antiga");
    const fs::path recente = sobraDoPrograma("sobra recente");
    // Only the first leftover is aged by two hours; the second keeps its current time.
    fs::last_write_time(antiga, velho);
    // These names match the temporary prefix and suffix without being the program's own, so they
    // must survive even though they are old.
    const fs::path alheias[] = {*this / ".vk0123abcd.tmp", *this / ".vk0123456789abcdef.tmp", *this / ".vkimportante.tmp"};
    for (const auto &a : alheias) {
        grava(a, "do usuário");
        fs::last_write_time(a, velho);
    }
    // The sweep runs as a side effect of an unrelated save in the same folder.
    ASSERT_FALSE(vk::SubstituiArquivo(*this / "b.txt", "b"));
    EXPECT_FALSE(fs::exists(antiga));
    EXPECT_TRUE(fs::exists(recente));
    for (const auto &a : alheias) EXPECT_EQ(le(a), "do usuário") << a;
}

TEST(TextoParaMensagem, ControlCharactersBecomeQuestionMarks)
{
    // ESC, tab and DEL each become "?", while the printable characters around them are kept.
    EXPECT_EQ(vk::TextoParaMensagem("a\x1b[31mb\tc\x7f" "d"), "a?[31mb?c?d");
    // A multi-byte control character becomes a single "?", while accented letters pass through
    // unchanged.
    EXPECT_EQ(vk::TextoParaMensagem("Conceição \xC2\x9B" "x"), "Conceição ?x");
    // A line break inside a path is replaced the same way.
    EXPECT_EQ(vk::NomeParaMensagem("/pasta/exame\n.tpx"), "/pasta/exame?.tpx");
}
