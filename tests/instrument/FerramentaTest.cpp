// vkinstrumento as support staff run it: wrong use and unusable input end
// in a Portuguese message naming what was wrong and a non-zero exit.
#include "Cenas.h"
#include "Imagem.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

using namespace vk::instrumento;

namespace {

// The outcome of one run of the tool: its exit code, or -1 when the process did not exit normally,
// and everything it wrote to standard output and standard error, as text.
struct Execucao {
    int codigo;
    std::string saida, erros;
};

// Runs the binary at VK_FERRAMENTA with the given arguments and reads both streams after it ends.
// A crash gives -1, which matches none of the codes 0, 1 and 2 that the tests expect.
Execucao Roda(const QStringList &argumentos)
{
    QProcess p;
    p.start(VK_FERRAMENTA, argumentos);
    // The wait gives up after two minutes, so a tool that hangs fails this test run instead of
    // stalling it.
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput().toStdString(),
            p.readAllStandardError().toStdString()};
}

}  // namespace

TEST(Ferramenta, AjudaVaiParaASaidaPadrao)
{
    // Both spellings of help must exit 0 and print the usage on standard output with nothing on
    // standard error, so the help text can be piped.
    for (const char *opcao : {"--help", "-h"}) {
        const auto r = Roda({opcao});
        EXPECT_EQ(r.codigo, 0) << opcao;
        EXPECT_NE(r.saida.find("vkinstrumento processa"), std::string::npos) << opcao;
        EXPECT_TRUE(r.erros.empty()) << opcao;
    }
}

TEST(Ferramenta, ErrosDeUsoEDeEntradaDizemOQueEstavaErrado)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString texto = pasta.filePath("texto.bmp");
    // A file named as a BMP that holds a few bytes of text, for the "arquivo curto demais"
    // refusal.
    std::ofstream(texto.toStdString(), std::ios::binary) << "não é BMP";
    const QString pequena = pasta.filePath("pequena.bmp");
    // Two well-formed BMPs: 320 x 240 is refused for its size, while 640 x 480 passes the size
    // check and must then be refused for having no ring pattern.
    const auto bmp = CodificaBmp(Imagem(320, 240, 90));
    std::ofstream(pequena.toStdString(), std::ios::binary).write(reinterpret_cast<const char *>(bmp.data()), bmp.size());
    const QString cinza = pasta.filePath("cinza.bmp");
    const auto bmpCinza = CodificaBmp(Imagem(640, 480, 90));
    std::ofstream(cinza.toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char *>(bmpCinza.data()), bmpCinza.size());
    // Exit code 2 is for wrong use (missing or unknown command, unknown option, missing or
    // out-of-range value); 1 is for input or output that cannot be used. `trecho` only has to
    // appear somewhere in standard error.
    const struct {
        QStringList args;
        int codigo;
        std::string trecho;  // of the message
    } casos[] = {
        {{}, 2, "falta o comando"},
        {{"medir"}, 2, "comando desconhecido: \"medir\""},
        {{"processa"}, 2, "precisa de uma imagem"},
        {{"processa", texto, "--rapido"}, 2, "opção desconhecida: \"--rapido\""},
        {{"processa", texto, "--fator"}, 2, "falta o valor de --fator"},
        {{"processa", texto, "--fator", "abc"}, 2, "--fator: \"abc\" (esperado um número de 0,001 a 1"},
        {{"processa", texto, "--fator", "0"}, 2, "--fator: \"0\""},
        {{"esfera", texto, "--raio", "99"}, 2, "--raio: \"99\" (esperado um raio de 5 a 14 mm"},
        {{"render", "--superficie", "esfera:7.8", "--out", pasta.filePath("x.bmp"), "--semente", "-3"}, 2,
         "--semente: \"-3\""},
        {{"processa", pasta.path()}, 1, "é uma pasta"},
        {{"esfera", pasta.path(), "--raio", "7,73"}, 1, "é uma pasta"},
        {{"processa", "/dev/zero"}, 1, "não é um arquivo comum"},
        {{"processa", pasta.filePath("nao.bmp")}, 1, "o arquivo não existe"},
        {{"processa", texto}, 1, "não pode ser usada: arquivo curto demais"},
        {{"processa", pequena}, 1, "não pode ser usada: a imagem não tem 640 x 480 pixels"},
        {{"processa", cinza}, 1, "a imagem não foi processada: \"" + cinza.toStdString() + "\": nenhum padrão de anéis"},
        {{"render", "--superficie", "cubo:1", "--out", pasta.filePath("x.bmp")}, 1, "superfície recusada: cubo:1"},
    };
    for (const auto &c : casos) {
        const std::string nome = c.args.join(' ').toStdString();
        const auto r = Roda(c.args);
        EXPECT_EQ(r.codigo, c.codigo) << nome << ": " << r.erros;
        EXPECT_NE(r.erros.find(c.trecho), std::string::npos) << nome << ": " << r.erros;
        // An uncaught exception would end the tool through std::terminate, whose report contains
        // this word; every case must end in the tool's own message instead.
        EXPECT_EQ(r.erros.find("terminate"), std::string::npos) << nome;
    }
}

TEST(Ferramenta, NomesComCaracteresDeControleNaoOsEcoam)
{
    // A name carrying an ANSI escape sequence and a newline: the tool must print each control byte
    // as '?', so the message neither recolours the terminal nor splits into several lines.
    const auto r = Roda({"processa", QString::fromUtf8("/tmp/nao\x1b[31mexiste\nlinha.bmp")});
    EXPECT_EQ(r.codigo, 1);
    EXPECT_NE(r.erros.find("nao?[31mexiste?linha.bmp"), std::string::npos) << r.erros;
    EXPECT_EQ(r.erros.find('\x1b'), std::string::npos);
    // The only newline allowed is the one that ends the message, so the first one found must be
    // the last byte.
    EXPECT_EQ(r.erros.find('\n'), r.erros.size() - 1) << "one line";
}

// What the tool writes goes through the program's one writer: a FIFO is
// refused instead of blocking the tool for ever, a read-only file is left as
// it was, and the message says why the file could not be written.
TEST(Ferramenta, ArquivosGravadosSoPeloGravadorDoProgramaEComOMotivo)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString imagem = pasta.filePath("frontal.bmp");
    // Renders a real frontal picture first, so the later processa runs read a good image and only
    // their output path can fail.
    const auto render = Roda({"render", "--superficie", "esfera:7.8", "--out", imagem});
    ASSERT_EQ(render.codigo, 0) << render.erros;

    const QString fifo = pasta.filePath("fila.png"), leitura = pasta.filePath("leitura.png");
    // Opening a FIFO for writing blocks until a reader appears, so the tool has to refuse it as
    // not a regular file before it opens it.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    std::ofstream(leitura.toStdString()) << "antigo";
    // Left with owner read permission only: the write must fail with "somente leitura", and the
    // old content is checked after the loop.
    std::filesystem::permissions(leitura.toStdString(), std::filesystem::perms::owner_read);
    // Several commands appear twice, so that two separate parts of the same message are each
    // checked: what could not be written, and why.
    const struct {
        QStringList args;
        const char *trecho;
    } casos[] = {
        {{"processa", imagem, "--desenho", fifo}, "não foi possível desenhar \"" },
        {{"processa", imagem, "--desenho", fifo}, "não é um arquivo comum"},
        {{"processa", imagem, "--desenho", leitura}, "o arquivo é somente leitura"},
        {{"processa", imagem, "--desenho", pasta.filePath("nao/existe.png")}, "não existe"},
        {{"render", "--superficie", "esfera:7.8", "--out", leitura}, "não foi possível gravar \""},
        {{"render", "--superficie", "esfera:7.8", "--out", leitura}, "o arquivo é somente leitura"},
        {{"render", "--superficie", "esfera:7.8", "--out", pasta.filePath("x.bmp"), "--lateral", fifo},
         "não é um arquivo comum"},
    };
    for (const auto &c : casos) {
        const std::string nome = c.args.join(' ').toStdString();
        const auto r = Roda(c.args);
        EXPECT_EQ(r.codigo, 1) << nome << ": " << r.erros;
        EXPECT_NE(r.erros.find(c.trecho), std::string::npos) << nome << ": " << r.erros;
    }
    // After every failed attempt the read-only file must still start with the line it had before.
    std::ifstream antigo(leitura.toStdString());
    std::string conteudo;
    std::getline(antigo, conteudo);
    EXPECT_EQ(conteudo, "antigo");

    const QString desenho = pasta.filePath("desenho.png");
    // A plain destination still works: the drawing must be a PNG of the camera's 640 x 480 pixels.
    const auto r = Roda({"processa", imagem, "--desenho", desenho});
    ASSERT_EQ(r.codigo, 0) << r.erros;
    EXPECT_EQ(QImage(desenho, "PNG").size(), QSize(640, 480));
}
