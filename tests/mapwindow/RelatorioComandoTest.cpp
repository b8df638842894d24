// vkmapa relatorio run as a batch user runs it: every page kind of both
// modules to PDF with real text, pictures that decode, and a command line
// that is refused before anything is written.
#include "Calculo.h"
#include "Exame.h"
#include "Preparacao.h"
#include "RegrasPagina.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Every test here reads this one exam from the demo examples folder that the build passes as
// VK_DEMO_EXEMPLOS.
const std::string kExame = std::string(VK_DEMO_EXEMPLOS) + "/OD - Central01.tpx";

// codigo stays -1 when the tool does not finish in time or does not exit normally. erro carries
// the tool's stderr, so that failures can print it.
struct Execucao {
    int codigo = -1;
    std::string erro;
};

// Runs the tool, with the leak checks of the tests (under the sanitizers) on
// for every page: the 3D page too, whose OpenGL driver the tool keeps loaded
// so that what the driver keeps for the whole process is attributed to it.
Execucao Roda(const QStringList &argumentos,
              const QProcessEnvironment &ambiente = QProcessEnvironment::systemEnvironment())
{
    // The command line is "relatorio" followed by the arguments. The call waits up to 120 s, and a
    // timeout gives the default Execucao (-1, empty stderr). A crash also gives -1 but keeps
    // stderr.
    QProcess p;
    p.setProcessEnvironment(ambiente);
    p.start(QStringLiteral(VK_VKMAPA), QStringList{QStringLiteral("relatorio")} + argumentos);
    if (!p.waitForFinished(120000)) return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardError().toStdString()};
}

// pdftotext writes the text to stdout when given "-". A timeout gives an empty string, so every
// find on it in the callers then fails.
std::string PdfComoTexto(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!p.waitForFinished(20000)) return {};
    return p.readAllStandardOutput().toStdString();
}

// The labels the window shows for this exam, computed here in-process.
vk::mapa::Sessao &SessaoDoExame(vk::mapa::Modulo modulo)
{
    // Static caches indexed 0 for Axial and 1 for Tangencial, so each module's exam is read and
    // computed only once per test process. The TExame is kept beside its session because
    // ArgumentosSessao is filled with pointers into its arrays and pupil.
    static std::unique_ptr<vk::TExame> exames[2];
    static std::unique_ptr<vk::mapa::Sessao> sessoes[2];
    const int i = modulo == vk::mapa::Modulo::Axial ? 0 : 1;
    if (!sessoes[i]) {
        exames[i] = std::make_unique<vk::TExame>();
        vk::LinhasExame linhas;
        EXPECT_FALSE(vk::LeExame(kExame, *exames[i], &linhas).has_value());
        vk::mapa::ArgumentosSessao a;
        a.MatAnel1 = &exames[i]->MatAnel1;
        a.MatAnel2 = &exames[i]->MatAnel2;
        a.MatAng = &exames[i]->MatAng;
        a.Pupila = &exames[i]->Pupila;
        a.CentroX = exames[i]->CentroX;
        a.CentroY = exames[i]->CentroY;
        a.FatorCorrecao = VK_FATOR;  // the demo's, which is also the tool's default
        const std::string dadosPac = vk::MontaDadosPac(linhas);
        a.DadosPac = dadosPac;
        a.ModuloMapa = modulo;
        sessoes[i] = std::make_unique<vk::mapa::Sessao>();
        vk::mapa::PreparaSessao(*sessoes[i], a);
        EXPECT_FALSE(vk::mapa::CalculaSessao(*sessoes[i]).has_value());
    }
    return *sessoes[i];
}

// A display counts as present only when DISPLAY is set and non-empty.
bool TemTela() { return !qEnvironmentVariableIsEmpty("DISPLAY"); }

TEST(VkmapaRelatorio, CadaPaginaDeAmbosOsModulosEmPdfComTextoReal)
{
    // The clinic file goes into the folder passed with --clinica, and each PDF must then show the
    // clinic's name.
    QTemporaryDir pasta;
    std::ofstream(pasta.filePath(QStringLiteral("DadosClinica.ini")).toStdString())
        << "[DADOS]\nNome=Clínica Boa Visão\nFone=5555\n";
    const struct { const char *nome; vk::mapa::Modulo modulo; } modulos[] = {
        {"axial", vk::mapa::Modulo::Axial}, {"tangencial", vk::mapa::Modulo::Tangencial}};
    const char *paginas[] = {"cor", "3d", "limiar", "tabular", "numerico", "absoluto"};
    for (const auto &m : modulos) {
        const vk::mapa::Sessao &s = SessaoDoExame(m.modulo);
        ASSERT_FALSE(s.Cabecalho.empty());
        // Reference texts from the in-process session, the first header line and the first label's
        // MaisCurvo, so each PDF must agree with what the window computes.
        const std::string paciente = s.Cabecalho[0];
        const std::string k = s.Rotulos[0].MaisCurvo;
        ASSERT_FALSE(k.empty());
        // tipo runs from 1 to 6, picks paginas[tipo - 1] and is also passed to NomeRelatorio, so
        // the order of paginas must follow the report numbering.
        for (int tipo = 1; tipo <= 6; ++tipo) {
            const char *pagina = paginas[tipo - 1];
            SCOPED_TRACE(std::string(m.nome) + " " + pagina);
            // The 3d page is skipped when there is no display, because
            // Pagina3DSemTelaDizPorQueENaoGrava covers that run.
            if (tipo == 2 && !TemTela()) continue;  // without a display: the case below
            const QString pdf = pasta.filePath(QStringLiteral("%1_%2.pdf").arg(m.nome, pagina));
            const Execucao e =
                Roda({QString::fromStdString(kExame), QStringLiteral("--pagina"), QString::fromUtf8(pagina),
                      QStringLiteral("--modulo"), QString::fromUtf8(m.nome), QStringLiteral("--clinica"),
                      pasta.path(), QStringLiteral("--out"), pdf});
            // ASSERT ends the whole test at the first page that fails, printing the tool's stderr.
            ASSERT_EQ(e.codigo, 0) << e.erro;
            const std::string texto = PdfComoTexto(pdf);
            EXPECT_NE(texto.find(paciente), std::string::npos) << texto;
            EXPECT_NE(texto.find(k), std::string::npos) << k << "\n" << texto;
            EXPECT_NE(texto.find(vk::mapa::NomeRelatorio(tipo)), std::string::npos);
            EXPECT_NE(texto.find(m.modulo == vk::mapa::Modulo::Axial ? "Mapa Axial" : "Mapa Tangencial"),
                      std::string::npos);
            EXPECT_NE(texto.find("Clínica Boa Visão"), std::string::npos);
            EXPECT_NE(texto.find(s.Centrais.DiopCentral), std::string::npos);
            // The indices block belongs to the axial colour page only.
            EXPECT_EQ(texto.find("KISA %:") != std::string::npos, m.modulo == vk::mapa::Modulo::Axial && tipo == 1);
        }
    }
}

// "x.Pdf" is a PDF: an extension names the kind of file whatever its case.
TEST(VkmapaRelatorio, ExtensaoEmQualquerCaixa)
{
    QTemporaryDir pasta;
    const std::string paciente = SessaoDoExame(vk::mapa::Modulo::Axial).Cabecalho[0];
    // Three mixes of case for the same extension; each must exit 0 and give a PDF whose text holds
    // the patient's name.
    for (const char *nome : {"x.Pdf", "y.PDF", "z.pDf"}) {
        SCOPED_TRACE(nome);
        const QString pdf = pasta.filePath(QString::fromUtf8(nome));
        const Execucao e = Roda({QString::fromStdString(kExame), QStringLiteral("--pagina"), QStringLiteral("cor"),
                                 QStringLiteral("--out"), pdf});
        ASSERT_EQ(e.codigo, 0) << e.erro;
        EXPECT_NE(PdfComoTexto(pdf).find(paciente), std::string::npos);
    }
}

TEST(VkmapaRelatorio, PngDecodificaNoTamanhoDaPagina)
{
    QTemporaryDir pasta;
    const struct { const char *pagina, *modulo; } casos[] = {
        {"cor", "axial"}, {"tabular", "tangencial"}, {"limiar", "axial"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.pagina);
        // The upper-case .PNG extension also checks that the extension is matched in any case.
        const QString png = pasta.filePath(QStringLiteral("%1.PNG").arg(c.pagina));
        const Execucao e = Roda({QString::fromStdString(kExame), QStringLiteral("--pagina"), QString::fromUtf8(c.pagina),
                                 QStringLiteral("--modulo"), QString::fromUtf8(c.modulo), QStringLiteral("--out"), png});
        ASSERT_EQ(e.codigo, 0) << e.erro;
        QImage imagem;
        ASSERT_TRUE(imagem.load(png, "PNG"));
        EXPECT_EQ(imagem.size(), QSize(1123, 794));
        // Not a blank page: the map area holds colour.
        const QImage mapa = imagem.copy(38 + 160, 38 + 192, 640, 480);
        int coloridos = 0;
        for (int y = 0; y < mapa.height(); y += 4)
            for (int x = 0; x < mapa.width(); x += 4) {
                const QColor cor = mapa.pixelColor(x, y);
                coloridos += cor.saturation() > 60;
            }
        EXPECT_GT(coloridos, std::string(c.pagina) == "tabular" ? 0 : 500);
    }
}

TEST(VkmapaRelatorio, LinhaRecusadaNaoGravaNada)
{
    QTemporaryDir pasta;
    const QString exame = QString::fromStdString(kExame);
    // A file that exists under the refused name must stay as it was.
    const QString antigo = pasta.filePath(QStringLiteral("antigo.jpg"));
    {
        QFile f(antigo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("antigo");
    }
    // Each case gives the arguments, the exit code, a substring of stderr and a file that must not
    // exist afterwards (empty means nothing to check). Refused lines exit 2, the missing exam
    // exits 1. Its empty message matches any stderr, because find of an empty string returns 0.
    const struct {
        QStringList argumentos;
        int codigo;
        const char *mensagem;
        QString arquivo;
    } casos[] = {
        {{exame, "--pagina", "mapa", "--out", pasta.filePath("a.pdf")}, 2,
         "\"mapa\" não é cor, 3d, limiar, tabular, numerico nem absoluto", pasta.filePath("a.pdf")},
        {{exame, "--pagina", "cor", "--out", pasta.filePath("b.txt")}, 2, "use .pdf ou .png", pasta.filePath("b.txt")},
        {{exame, "--pagina", "cor", "--out", antigo}, 2, "use .pdf ou .png", {}},
        {{exame, "--pagina", "cor", "--modulo", "radial", "--out", pasta.filePath("c.pdf")}, 2,
         "\"radial\" não é axial nem tangencial", pasta.filePath("c.pdf")},
        {{exame, "--pagina", "cor", "--fator", "0,5x", "--out", pasta.filePath("d.pdf")}, 2,
         "--fator: \"0,5x\" não é um número entre", pasta.filePath("d.pdf")},
        {{exame, "--pagina", "cor"}, 2, "falta --out", {}},
        {{pasta.filePath("nao-existe.tpx"), "--pagina", "cor", "--out", pasta.filePath("e.pdf")}, 1, "",
         pasta.filePath("e.pdf")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.argumentos.join(' ').toStdString());
        const Execucao e = Roda(c.argumentos);
        EXPECT_EQ(e.codigo, c.codigo) << e.erro;
        EXPECT_NE(e.erro.find(c.mensagem), std::string::npos) << e.erro;
        if (!c.arquivo.isEmpty()) {
            EXPECT_FALSE(QFile::exists(c.arquivo));
        }
    }
    // After every case the earlier file still holds "antigo" and is the only file in the folder,
    // so no refused line wrote anything, even the one without --out.
    QFile f(antigo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("antigo"));
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList{QStringLiteral("antigo.jpg")});
}

TEST(VkmapaRelatorio, Pagina3DSemTelaDizPorQueENaoGrava)
{
    QTemporaryDir pasta;
    // Only the tool's environment loses DISPLAY and QT_QPA_PLATFORM, so it finds no X screen. It
    // must then exit 1, name the need and xvfb-run, and leave no PDF.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const QString pdf = pasta.filePath(QStringLiteral("3d.pdf"));
    const Execucao e = Roda({QString::fromStdString(kExame), QStringLiteral("--pagina"), QStringLiteral("3d"),
                             QStringLiteral("--out"), pdf},
                            env);
    EXPECT_EQ(e.codigo, 1) << e.erro;
    EXPECT_NE(e.erro.find("precisa de uma tela X com OpenGL"), std::string::npos) << e.erro;
    EXPECT_NE(e.erro.find("xvfb-run"), std::string::npos) << e.erro;
    EXPECT_FALSE(QFile::exists(pdf));
}

}  // namespace
