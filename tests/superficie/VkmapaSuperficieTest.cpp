// vkmapa on a demo exam for the surface maps: what each command line
// writes, and the lines it refuses without writing anything.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Outcome of one run of the vkmapa executable: its exit code and what it printed on standard
// output (standard error is not kept).
struct Execucao {
    // Stays -1 unless the process exits normally, so a crash can never match an expected code of
    // 0, 1 or 2.
    int codigo = -1;
    QString saida;
};

// Starts the executable whose path comes from the VK_VKMAPA build definition and waits up to 120
// s; the arguments go straight to the process, with no shell in between.
Execucao Vkmapa(const QStringList &argumentos)
{
    QProcess p;
    p.start(QStringLiteral(VK_VKMAPA), argumentos);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput())};
}

// Every case reads this one demo exam; its name contains spaces but reaches vkmapa as a single
// argument.
const QString kExame = QStringLiteral(VK_DEMO_EXEMPLOS "/OD - Central01.tpx");

TEST(VkmapaSuperficie, InspectMostraOResumoDeCadaMapa)
{
    const struct {
        const char *modulo, *linha;
    } casos[] = {{"instantaneo", "K no ápice:"},
                 {"elevacao", "Asfericidade Q:"},
                 {"refrativo", "Zona 3 mm, marginal:"},
                 {"aberracoes", "Z12 (6 mm):"}};
    for (const auto &c : casos) {
        const Execucao e = Vkmapa({QStringLiteral("inspect"), kExame, QStringLiteral("--modulo"),
                                   QString::fromUtf8(c.modulo)});
        // The module name is streamed into each failure message so that a failing row can be told
        // from the others.
        EXPECT_EQ(e.codigo, 0) << c.modulo;
        EXPECT_TRUE(e.saida.contains(QString::fromUtf8(c.linha))) << c.modulo << e.saida.toStdString();
    }
}

TEST(VkmapaSuperficie, RenderERelatorioGravamOQueOComandoPedeOuNada)
{
    QTemporaryDir pasta;
    const struct {
        QStringList argumentos;
        const char *arquivo;
        // Expected exit codes here: 0 when the file is written, 2 for a command line that is
        // refused, 1 for an exam file that does not exist.
        int codigo;
    } casos[] = {
        {{"render", kExame, "--mapa", "elevacao"}, "elev.png", 0},
        {{"render", kExame, "--mapa", "refrativo", "--pagina", "numerico"}, "num.png", 0},
        {{"relatorio", kExame, "--modulo", "instantaneo", "--pagina", "cor"}, "inst.pdf", 0},
        {{"relatorio", kExame, "--modulo", "aberracoes", "--pagina", "coeficientes"}, "zern.png", 0},
        // Refused: a page the map has not, a picture format unknown, no surface without a factor.
        {{"relatorio", kExame, "--modulo", "elevacao", "--pagina", "coeficientes"}, "x.pdf", 2},
        {{"render", kExame, "--mapa", "instantaneo"}, "x.gif", 2},
        {{"render", kExame, "--mapa", "instantaneo", "--fator", "0"}, "y.png", 2},
        {{"render", pasta.filePath("nao-existe.tpx"), "--mapa", "instantaneo"}, "z.png", 1},
    };
    // All rows write into the same temporary folder, so each row has its own file name and an
    // earlier row's output cannot satisfy a later row's check.
    for (const auto &c : casos) {
        const QString arquivo = pasta.filePath(QString::fromUtf8(c.arquivo));
        const Execucao e = Vkmapa(QStringList(c.argumentos) << QStringLiteral("--out") << arquivo);
        SCOPED_TRACE(c.argumentos.join(' ').toStdString());
        EXPECT_EQ(e.codigo, c.codigo);
        // The file must exist exactly when the code is 0: a refused or failed run leaves nothing
        // behind, not even an empty file.
        EXPECT_EQ(QFile::exists(arquivo), c.codigo == 0);
        if (c.codigo != 0) continue;
        // A PDF is checked by its first five bytes; any other output must be a picture that QImage
        // can decode.
        if (arquivo.endsWith(QStringLiteral(".pdf"))) {
            QFile pdf(arquivo);
            ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
            EXPECT_TRUE(pdf.read(5) == "%PDF-");
        } else {
            EXPECT_FALSE(QImage(arquivo).isNull());
        }
    }
}

}  // namespace
