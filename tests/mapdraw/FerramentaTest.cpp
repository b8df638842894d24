// vkmapa render and miniatura on exam files, as support staff run them.
#include "Exame.h"
#include "ExamesSinteticos.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace {

// codigo is the exit code, or −1 when the process did not end with a normal exit; saida and erros
// hold standard output and error, read as UTF-8.
struct Execucao {
    int codigo;
    QString saida, erros;
};

Execucao Roda(const QStringList &argumentos)
{
    QProcess p;
    p.start(VK_FERRAMENTA, argumentos);
    // Waits up to 120 000 ms (two minutes) for the tool to finish.
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Each test gets a fresh temporary folder holding torico.tpx, a toric exam with axis 90 centred at
// (320, 240).
class Ferramenta : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp stops the test when no temporary folder could be made, so no later
        // step writes to an invalid path.
        ASSERT_TRUE(pasta.isValid());
        auto exame = std::make_unique<vk::TExame>();
        exame->Cabecalho = {"Paciente", "", "1", "Olho Direito", "13/12/2026", "10:00", "Dr.", "", ""};
        exame->CentroX = 320;
        exame->CentroY = 240;
        vk::teste::Torico({exame->MatAnel1, exame->MatAnel2, exame->MatAng}, 90);
        arquivo = pasta.filePath("torico.tpx");
        // The test takes an empty result from GravaExame as a successful write.
        ASSERT_FALSE(vk::GravaExame(arquivo.toStdString(), *exame).has_value());
    }
    QTemporaryDir pasta;
    QString arquivo;
};

// Every map type is rendered at factor 0.02 and must give a 493 × 369 PNG; with --nu the colour
// map comes out one row taller, at 370.
TEST_F(Ferramenta, RenderEscreveCadaMapa)
{
    const struct { const char *mapa; bool nu; QSize tamanho; } casos[] = {
        {"cor", false, {493, 369}}, {"limiar", false, {493, 369}}, {"numerico", false, {493, 369}},
        {"absoluto", false, {493, 369}}, {"cor", true, {493, 370}}};
    for (const auto &c : casos) {
        const QString png = pasta.filePath(QString("%1%2.png").arg(c.mapa).arg(c.nu));
        QStringList args{"render", arquivo, "--mapa", c.mapa, "--fator", "0.02", "--out", png};
        if (c.nu) args << "--nu";
        const auto r = Roda(args);
        ASSERT_EQ(r.codigo, 0) << c.mapa << ": " << r.erros.toStdString();
        EXPECT_EQ(QImage(png).size(), c.tamanho) << c.mapa;
    }
}

TEST_F(Ferramenta, MiniaturaCarregaOModuloEImprimeOResultado)
{
    const struct { const char *modulo; const char *trecho; } casos[] = {
        {"Axial.so", "\"KCurvo\": 44.5"}, {"Tangencial.so", "\"KCurvo\": 0,"}};
    for (const auto &c : casos) {
        const QString png = pasta.filePath(QString(c.modulo) + ".png");
        const auto r = Roda({"miniatura", QString(VK_MODULOS) + "/" + c.modulo, arquivo, "--out", png});
        ASSERT_EQ(r.codigo, 0) << r.erros.toStdString();
        EXPECT_TRUE(r.saida.contains(c.trecho)) << r.saida.toStdString();
        EXPECT_TRUE(r.saida.contains("\"MaiorDioptria\": 44.5")) << r.saida.toStdString();
        EXPECT_EQ(QImage(png).size(), QSize(640, 480));
    }
}

// Exit code 2 is expected for usage errors: no command, an unknown command, no --out, an unknown
// map, or an unreadable factor. Exit code 1 is expected for bad inputs: a missing file, a folder,
// or a module that is not a library.
TEST_F(Ferramenta, ErrosDeUsoEDeEntrada)
{
    const QString png = pasta.filePath("x.png");
    const struct { QStringList args; int codigo; } casos[] = {
        {{}, 2},
        {{"desenha"}, 2},
        {{"render", arquivo, "--mapa", "cor"}, 2},                          // no --out
        {{"render", arquivo, "--mapa", "relevo", "--out", png}, 2},         // unknown map
        {{"render", arquivo, "--mapa", "cor", "--fator", "x", "--out", png}, 2},
        {{"render", pasta.filePath("nao.tpx"), "--mapa", "cor", "--out", png}, 1},
        {{"render", pasta.path(), "--mapa", "cor", "--out", png}, 1},       // a folder
        {{"inspect", pasta.path()}, 1},
        {{"miniatura", QString(VK_MODULOS) + "/Axial.so", pasta.path(), "--out", png}, 1},
        {{"miniatura", pasta.filePath("nao.so"), arquivo, "--out", png}, 1},
        {{"miniatura", arquivo, arquivo, "--out", png}, 1},                 // not a library
    };
    for (const auto &c : casos) {
        const auto r = Roda(c.args);
        EXPECT_EQ(r.codigo, c.codigo) << c.args.join(' ').toStdString();
        // Every failure, of either kind, must also write something to standard error.
        EXPECT_FALSE(r.erros.isEmpty()) << c.args.join(' ').toStdString();
    }
}

}  // namespace
