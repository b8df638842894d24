/*
 * Tests vk::ArquivoIni, the settings file reader and writer, each on a fresh file inside a
 * QTemporaryDir. The fixture's grava writes raw bytes and conteudo reads them back raw, so the
 * expectations compare exact bytes, including line ends and encoding. The cases cover
 * case-insensitive lookup, the first occurrence winning, strict number parsing, edits that change
 * only one line, refusing files that cannot be read whole and values that cannot be stored, reads
 * that see other writers' changes, and a failed write that leaves the file unchanged.
 */
#include "ArquivoIni.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class ArquivoIniTest : public ::testing::Test {
protected:
    // Removed along with its contents when the fixture is destroyed, so each test starts with no
    // settings file.
    QTemporaryDir pasta;
    fs::path arquivo() const { return fs::path(pasta.path().toStdString()) / "VK7315.INI"; }

    void grava(const std::string &texto) const
    {
        // The temporary stream is flushed and closed at the end of the statement, before the code
        // under test opens the file.
        std::ofstream(arquivo(), std::ios::binary) << texto;
    }
    std::string conteudo() const
    {
        std::ifstream entrada(arquivo(), std::ios::binary);
        std::stringstream texto;
        texto << entrada.rdbuf();
        return texto.str();
    }
};

// Uses CRLF line ends, comments, a comma decimal and a value containing a comma and spaces, so
// that verbatim values and byte-exact rewrites can be checked.
const char *const kExemplo =
    "; configuração do posto de exames\r\n"
    "[VK7315]\r\n"
    "TIPO=2\r\n"
    "FATORCORRECAO=1,05\r\n"
    "z0=0.5\r\n"
    "\r\n"
    "[Diretorios]\r\n"
    "; pasta com vírgula no nome\r\n"
    "exames=/dados/Exames, Clínica Sul\r\n"
    "DIRCT=/dados/instrumento\r\n";

TEST_F(ArquivoIniTest, FindsSectionsAndKeysWhateverTheirCaseAndKeepsValuesVerbatim)
{
    grava(kExemplo);
    const vk::ArquivoIni ini(arquivo());
    struct Caso { const char *secao, *chave, *esperado; };
    // The section and key letter case varies across these cases. The value containing ", " must
    // come back whole, with nothing split or trimmed.
    for (const Caso &c : {Caso{"VK7315", "TIPO", "2"}, Caso{"vk7315", "tipo", "2"}, Caso{"VK7315", "Z0", "0.5"},
                          Caso{"DIRETORIOS", "EXAMES", "/dados/Exames, Clínica Sul"},
                          Caso{"diretorios", "dirct", "/dados/instrumento"}}) {
        SCOPED_TRACE(std::string(c.secao) + "/" + c.chave);
        ASSERT_TRUE(ini.le(c.secao, c.chave).has_value());
        EXPECT_EQ(*ini.le(c.secao, c.chave), c.esperado);
    }
    // A missing section gives an empty optional, and leTexto then falls back to the default it was
    // given.
    EXPECT_FALSE(ini.le("MODULOS", "DIRMAPAS").has_value());
    EXPECT_EQ(ini.leTexto("MODULOS", "DIRMAPAS", "padrão"), "padrão");
}

TEST_F(ArquivoIniTest, NumbersThatDoNotConvertInFullReadAsTheDefault)
{
    grava(kExemplo);
    const vk::ArquivoIni ini(arquivo());
    // "1,05" does not convert in full with ".", so the default 0 is returned rather than 1.
    EXPECT_EQ(ini.leReal("VK7315", "FATORCORRECAO", 0), 0.0) << "settings speak \".\" only";
    EXPECT_EQ(ini.leReal("VK7315", "z0", 0), 0.5);
    EXPECT_EQ(ini.leInteiro("VK7315", "TIPO", 0), 2);
    EXPECT_EQ(ini.leInteiro("VK7315", "AUSENTE", 4), 4);
}

// A settings file that cannot be read whole (a FIFO, a device, a huge file)
// reads as empty and is never replaced by a write: its settings are not lost.
TEST_F(ArquivoIniTest, AFileThatCannotBeReadIsNeitherReadNorReplaced)
{
    {
        std::ofstream f(arquivo(), std::ios::binary);
        // 2u << 20 adds 2,097,152 bytes after an 18-byte header, making a file too large to be
        // read whole.
        f << "[VK7315]\r\nTIPO=2\r\n" << std::string(2u << 20, ';');
    }
    vk::ArquivoIni ini(arquivo());
    // Nothing of the file is read, so even the key in its first line gives the default.
    EXPECT_EQ(ini.leInteiro("VK7315", "TIPO", 7), 7);
    ASSERT_TRUE(ini.falha());
    EXPECT_EQ(ini.falha()->tipo, vk::FalhaArquivo::Tipo::GrandeDemais);
    const auto falha = ini.escreveValor("VK7315", "TIPO", "3");
    ASSERT_TRUE(falha);  // a write says why it failed
    EXPECT_EQ(falha->tipo, vk::FalhaArquivo::Tipo::GrandeDemais);
    // The size is unchanged at 18 + 2,097,152 bytes: the refused write did not replace the file.
    EXPECT_EQ(fs::file_size(arquivo()), 18u + (2u << 20));

    fs::remove(arquivo());
    // Replaces the file with a FIFO at the same path, which must be refused as not regular instead
    // of blocking on open.
    ASSERT_EQ(::mkfifo(arquivo().c_str(), 0600), 0);
    vk::ArquivoIni fifo(arquivo());
    EXPECT_FALSE(fifo.existe());
    EXPECT_EQ(fifo.leInteiro("VK7315", "TIPO", 7), 7);
    ASSERT_TRUE(fifo.falha());
    EXPECT_EQ(fifo.falha()->tipo, vk::FalhaArquivo::Tipo::NaoRegular);
    // The FIFO must still be there afterwards, which shows the write did not put a regular file in
    // its place.
    EXPECT_FALSE(fifo.escreve("VK7315", "TIPO", "3"));
    EXPECT_TRUE(fs::is_fifo(arquivo()));
}

TEST_F(ArquivoIniTest, WritingOneKeyKeepsTheOtherKeysAndTheComments)
{
    grava(kExemplo);
    vk::ArquivoIni ini(arquivo());
    // One write edits an existing key using a different letter case; the other adds a key in a
    // section the file does not have.
    ASSERT_TRUE(ini.escreve("diretorios", "EXAMES", "/novo/Exames"));
    ASSERT_TRUE(ini.escreveInteiro("OPCOES", "DICAS", 1));

    const std::string texto = conteudo();
    EXPECT_NE(texto.find("; configuração do posto de exames"), std::string::npos);
    EXPECT_NE(texto.find("; pasta com vírgula no nome"), std::string::npos);
    EXPECT_NE(texto.find("FATORCORRECAO=1,05"), std::string::npos);
    // The key keeps its own spelling; no second EXAMES appears.
    EXPECT_NE(texto.find("exames=/novo/Exames"), std::string::npos);
    // The key keeps the spelling the file already had, and no second EXAMES line appears.
    EXPECT_EQ(texto.find("EXAMES="), std::string::npos);

    // A fresh reader confirms that the edits and the untouched keys both persist on disk.
    const vk::ArquivoIni outro(arquivo());
    EXPECT_EQ(outro.leTexto("DIRETORIOS", "EXAMES"), "/novo/Exames");
    EXPECT_EQ(outro.leTexto("DIRETORIOS", "DIRCT"), "/dados/instrumento");
    EXPECT_EQ(outro.leInteiro("OPCOES", "DICAS"), 1);
    EXPECT_EQ(outro.leTexto("VK7315", "TIPO"), "2");
}

TEST_F(ArquivoIniTest, AWriteChangesOnlyItsLineAndLeavesEveryOtherByteAlone)
{
    struct Caso { const char *antes, *secao, *chave, *valor, *depois; };
    // The last two cases show a file without any line end getting CRLF, and a missing section
    // being appended after a blank line.
    const Caso casos[] = {
        // A comment at the very end and a line that is not a setting survive.
        {"[A]\r\nK=1\r\nlinha solta\r\n; fim\r\n", "A", "K", "2", "[A]\r\nK=2\r\nlinha solta\r\n; fim\r\n"},
        // Spacing around "=" and the key's spelling stay as written.
        {"[a]\nChave = velho \n", "A", "CHAVE", "novo", "[a]\nChave = novo\n"},
        // A new key goes after the section's last setting, before the
        // comment that belongs to the next section, with the file's line end.
        {"[A]\r\nK=1\r\n\r\n; sobre B\r\n[B]\r\n", "A", "N", "2",
         "[A]\r\nK=1\r\nN=2\r\n\r\n; sobre B\r\n[B]\r\n"},
        {"[A]", "a", "N", "2", "[A]\r\nN=2\r\n"},
        {"; só comentário", "OPCOES", "DICAS", "1", "; só comentário\r\n\r\n[OPCOES]\r\nDICAS=1\r\n"},
        // Only the first of repeated keys and sections is the setting.
        {"[A]\nK=1\nK=2\n[a]\nK=3\n", "A", "K", "9", "[A]\nK=9\nK=2\n[a]\nK=3\n"},
    };
    // Each case checks both the exact bytes on disk and that the same object reads the new value
    // back.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.antes);
        grava(c.antes);
        vk::ArquivoIni ini(arquivo());
        ASSERT_TRUE(ini.escreve(c.secao, c.chave, c.valor));
        EXPECT_EQ(conteudo(), c.depois);
        EXPECT_EQ(ini.leTexto(c.secao, c.chave), c.valor);
    }
    grava("[A]\nK=1\n");
    vk::ArquivoIni ini(arquivo());
    // A value containing a line break is refused with a reason and the file keeps its bytes. A
    // plain value afterwards succeeds, returning no failure.
    const auto falha = ini.escreveValor("A", "K", "duas\nlinhas");
    ASSERT_TRUE(falha);
    EXPECT_EQ(falha->motivo, "o valor de K tem uma quebra de linha");
    EXPECT_EQ(conteudo(), "[A]\nK=1\n");
    EXPECT_FALSE(ini.escreveValor("A", "K", "2"));
}

TEST_F(ArquivoIniTest, RepeatedSectionsAndKeysReadAsTheirFirstOccurrence)
{
    // A key before any section belongs to none. A line without "=" is not a setting, and the
    // repeated [a] hides K=3 and N=4 from section A.
    grava("K=fora\n[A]\nK=1\nK=2\nsem igual\n[B]\nM=5\n[a]\nK=3\nN=4\n");
    const vk::ArquivoIni ini(arquivo());
    EXPECT_EQ(ini.le("A", "K"), "1");
    EXPECT_FALSE(ini.le("A", "N").has_value());
    EXPECT_FALSE(ini.le("A", "sem igual").has_value());
    EXPECT_EQ(ini.le("B", "M"), "5");
}

TEST_F(ArquivoIniTest, ReadsFollowChangesMadeToTheFileByOthers)
{
    grava("[OPCOES]\nDICAS=0\n");
    // ini is const and was read before outro wrote, so the 12 it returns shows that each read
    // follows the file rather than an earlier copy.
    const vk::ArquivoIni ini(arquivo());
    EXPECT_EQ(ini.leInteiro("OPCOES", "DICAS", 5), 0);
    vk::ArquivoIni outro(arquivo());
    ASSERT_TRUE(outro.escreve("OPCOES", "DICAS", "12"));
    EXPECT_EQ(ini.leInteiro("OPCOES", "DICAS", 5), 12);
}

TEST_F(ArquivoIniTest, AMissingFileReadsAsEmptyAndIsCreatedByAWrite)
{
    vk::ArquivoIni ini(arquivo());
    EXPECT_FALSE(ini.existe());
    EXPECT_FALSE(ini.le("VK7315", "TIPO").has_value());
    EXPECT_FALSE(ini.falha()) << "a missing file is no fault";
    // The write creates the missing file, after which existe reports true.
    ASSERT_TRUE(ini.escreve("MODULOS", "ULTIMACALIB", "13/12/2026 10:00:00"));
    EXPECT_TRUE(ini.existe());
    EXPECT_EQ(ini.leTexto("MODULOS", "ULTIMACALIB"), "13/12/2026 10:00:00");
}

TEST_F(ArquivoIniTest, AFailedWriteLeavesTheFileAsItWas)
{
    grava(kExemplo);
    vk::ArquivoIni ini(arquivo());
    // A folder that refuses new files: the temporary file cannot be made.
    fs::permissions(arquivo().parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    const bool gravou = ini.escreve("VK7315", "TIPO", "9");
    // Permissions are restored before the checks so that a failing expectation cannot stop the
    // folder from being cleaned up.
    fs::permissions(arquivo().parent_path(), fs::perms::owner_all);
    if (gravou) GTEST_SKIP() << "running with privileges that ignore folder permissions";
    EXPECT_EQ(conteudo(), kExemplo);
}

}  // namespace

namespace {

TEST_F(ArquivoIniTest, AWindowsFileIsReadAsWindows1252AndWrittenBackInIt)
{
    grava("; configura\xE7\xE3o\r\n[DIRETORIOS]\r\nEXAMES=C:\\Exames Cl\xEDnica\r\n");
    vk::ArquivoIni ini(arquivo());
    // A file whose bytes are not UTF-8 is detected as Windows-1252. Reads return UTF-8 text and
    // writes are converted back into the file's encoding.
    EXPECT_EQ(ini.codificacao(), vk::Codificacao::Windows1252);
    EXPECT_EQ(ini.leTexto("DIRETORIOS", "EXAMES"), "C:\\Exames Clínica");
    ASSERT_TRUE(ini.escreve("DADOS", "Nome", "Clínica São José"));
    EXPECT_EQ(conteudo(), "; configura\xE7\xE3o\r\n[DIRETORIOS]\r\nEXAMES=C:\\Exames Cl\xEDnica\r\n\r\n"
                          "[DADOS]\r\nNome=Cl\xEDnica S\xE3o Jos\xE9\r\n");
    // A value the file's encoding cannot hold is not written at all.
    const auto falha = ini.escreveValor("DADOS", "Nome", "Łódź");
    ASSERT_TRUE(falha);
    EXPECT_EQ(falha->motivo, "o valor de Nome tem caracteres que a codificação do arquivo não tem");
    EXPECT_EQ(ini.leTexto("DADOS", "Nome"), "Clínica São José");

    // The same object picks up the rewritten file's encoding, so the value refused a moment ago is
    // now stored.
    grava("[DADOS]\nNome=Clínica\n");
    EXPECT_EQ(ini.codificacao(), vk::Codificacao::Utf8);
    ASSERT_TRUE(ini.escreve("DADOS", "Nome", "Łódź"));
    EXPECT_EQ(conteudo(), "[DADOS]\nNome=Łódź\n");
}

}  // namespace
