// The printed report of every page kind, written as a PDF and read back as
// text, and as a picture to look at.
#include "Calculo.h"
#include "DialogosRoteiro.h"
#include "ExamesSinteticos.h"
#include "JanelaDeTeste.h"
#include "JanelaMapa.h"
#include "Preparacao.h"
#include "Relatorio.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include <fstream>
#include <memory>

namespace vk::mapa {
namespace {

// Runs pdftotext with "-" as the output, so the text comes back on standard output. If the tool
// cannot start or takes more than 20 seconds, the result is an empty string, and every find in the
// tests below then fails.
std::string PdfComoTexto(const std::filesystem::path &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QString::fromStdString(pdf.string()), QStringLiteral("-")});
    // waitForFinished also returns false when the process never started, so a missing pdftotext
    // ends up here too.
    if (!p.waitForFinished(20000)) return {};
    return p.readAllStandardOutput().toStdString();
}

// The window on the left eye's exam, as these reports print it.
struct Janela : teste::Janela {
    // Every report in these tests prints the left eye's exam, so each test needs only the program
    // folder and the module.
    Janela(Modulo modulo, const std::filesystem::path &pasta) : teste::Janela(pasta, "Olho Esquerdo", modulo) {}
};

// Writes each of the six page kinds to a PDF and reads it back as text. Each page must carry the
// patient, the clinic from DadosClinica.ini, its own page name, the first label's steepest value
// and the doctor.
TEST(Relatorio, CadaTipoDePaginaEmPdfComTextoReal)
{
    QTemporaryDir pasta;
    const std::filesystem::path dir = pasta.path().toStdString();
    // The clinic's name is read from this file in the program folder and is one of the strings
    // each page must print.
    std::ofstream(dir / "DadosClinica.ini") << "[DADOS]\nNome=Clínica Boa Visão\nEndereco=Rua A, 10\nFone=5555\n";
    auto j = std::make_unique<Janela>(Modulo::Axial, dir);
    // A pinned reading on the colour map shows in the report's probe frame.
    j->janela->SondaCor(246 + 58, 185);
    // The probe and the click use the same point, so the reading that is pinned is the one just
    // probed.
    j->janela->Clique(246 + 58, 185, Qt::LeftButton, false);
    // Report kinds are numbered from 1, and each name is the text its page prints.
    const struct { int tipo; const char *nome; } tipos[] = {
        {1, "Color"}, {2, "3D"}, {3, "Threshold"}, {4, "Tabular"}, {5, "Numérico"}, {6, "Absoluto"}};
    for (const auto &t : tipos) {
        SCOPED_TRACE(t.nome);
        const DadosRelatorio dados = j->janela->DadosDoRelatorio(t.tipo);
        const auto pdf = dir / ("relatorio" + std::to_string(t.tipo) + ".pdf");
        // GravaRelatorio returns an empty optional on success, and otherwise a value that reports
        // the error.
        ASSERT_FALSE(GravaRelatorio(pdf, dados).has_value());
        const std::string texto = PdfComoTexto(pdf);
        EXPECT_NE(texto.find("Maria da Silva"), std::string::npos);
        EXPECT_NE(texto.find("Clínica Boa Visão"), std::string::npos);
        EXPECT_NE(texto.find(t.nome), std::string::npos);
        EXPECT_NE(texto.find(j->sessao.Rotulos[0].MaisCurvo), std::string::npos);
        EXPECT_NE(texto.find("Dr. Souza"), std::string::npos);
        // When the text holds "43." and the page is the colour one, it must also print "Ângulo:".
        // In every other case the expectation passes trivially.
        EXPECT_EQ(texto.find("43.") != std::string::npos && t.tipo == 1 ? texto.find("Ângulo:") != std::string::npos
                                                                          : true,
                  true);
        // In the axial module, the KISA % index prints on the colour page and on no other kind.
        EXPECT_EQ(texto.find("KISA %:") != std::string::npos, t.tipo == 1);
        // The same data written to a .png path gives a picture to look at. It must also succeed
        // for every page kind.
        EXPECT_FALSE(GravaRelatorio(std::filesystem::path("/tmp") / ("mapwindow_relatorio" + std::to_string(t.tipo) +
                                                                     ".png"),
                                    dados)
                         .has_value());
    }
}

// Opens a tangential window whose program folder cannot be written. The window must still open,
// its colour report must print the tangential title with no KISA index, and writing to a folder
// that does not exist must return an error.
TEST(Relatorio, TangencialSemIndicesEPastaSemEscritaAindaAbre)
{
    // A program folder that cannot be written: the window still opens and
    // the 3D page has its surface.
    auto j = std::make_unique<Janela>(Modulo::Tangencial, "/proc/nao-gravavel");
    // The 3D check applies only where OpenGL can open a chart, so the test still runs on machines
    // without it.
    if (Grafico3D().Disponivel()) {
        EXPECT_TRUE(j->janela->Grafico3DCarregado());
    }
    QTemporaryDir pasta;
    const auto pdf = std::filesystem::path(pasta.path().toStdString()) / "t.pdf";
    ASSERT_FALSE(GravaRelatorio(pdf, j->janela->DadosDoRelatorio(1)).has_value());
    const std::string texto = PdfComoTexto(pdf);
    EXPECT_NE(texto.find("Mapa Tangencial"), std::string::npos);
    EXPECT_EQ(texto.find("KISA"), std::string::npos);
    // Here the folder for the PDF does not exist, so the write has to report an error rather than
    // return nothing.
    EXPECT_NE(GravaRelatorio("/proc/nao-existe/x.pdf", j->janela->DadosDoRelatorio(1)), std::nullopt);
}

// The page as a picture, for comparing two reports pixel by pixel.
QImage Pagina(const DadosRelatorio &dados)
{
    // Page size comes from the report's own constants, so two pages drawn from the same data can
    // be compared pixel for pixel.
    QImage pagina(kLarguraRelatorio, kAlturaRelatorio, QImage::Format_ARGB32);
    QPainter p(&pagina);
    DesenhaRelatorio(p, dados);
    return pagina;
}

// A report built by RelatorioDaSessao from a session computed without a window must match the open
// window's report. This covers the labels, the threshold caption, the warning and the whole drawn
// page, in both modules.
TEST(Relatorio, SemJanelaEIgualAoDaJanelaRecemAberta)
{
    QTemporaryDir pasta;
    const std::filesystem::path dir = pasta.path().toStdString();
    std::ofstream(dir / "DadosClinica.ini") << "[DADOS]\nNome=Clínica Boa Visão\n";
    for (const Modulo modulo : {Modulo::Axial, Modulo::Tangencial}) {
        auto j = std::make_unique<Janela>(modulo, dir);
        // A second session of the same exam, computed as vkmapa relatorio does.
        struct Arranjos {
            // Kept on the heap through unique_ptr together with the Sessao, so these arrays are
            // not placed on the stack.
            TMatrizAngAnel a1{}, a2{};
            TMatrizAng ang{};
        };
        auto m = std::make_unique<Arranjos>();
        // Fills the two ring arrays and the angle array with the synthetic toric exam.
        teste::Torico({m->a1, m->a2, m->ang}, 30);
        ArgumentosSessao arg;
        arg.MatAnel1 = &m->a1;
        arg.MatAnel2 = &m->a2;
        arg.MatAng = &m->ang;
        arg.CentroX = 320;
        arg.CentroY = 240;
        arg.FatorCorrecao = 0.02;
        arg.ModuloMapa = modulo;
        // Lines joined with CRLF: name, ID, RG, eye, date, time and doctor, the same patient the
        // test window shows.
        arg.DadosPac = "Maria da Silva\r\nID-7\r\nRG 123\r\nOlho Esquerdo\r\n01/02/2024\r\n10:20\r\nDr. Souza\r\n";
        auto sessao = std::make_unique<Sessao>();
        Sessao &s = *sessao;
        // CalculaSessao returns an empty optional when the computation succeeds, so the session
        // must be prepared before it is computed.
        PreparaSessao(s, arg);
        ASSERT_FALSE(CalculaSessao(s).has_value());
        for (const int tipo : {1, 3, 4, 5, 6}) {  // 2: the 3D picture is drawn by OpenGL, not compared
            SCOPED_TRACE(tipo);
            const DadosRelatorio daJanela = j->janela->DadosDoRelatorio(tipo);
            const DadosRelatorio semJanela = RelatorioDaSessao(s, tipo, dir);
            EXPECT_EQ(semJanela.rotulos[0].MaisCurvo, daJanela.rotulos[0].MaisCurvo);
            EXPECT_EQ(semJanela.lblMenorThre, daJanela.lblMenorThre);
            EXPECT_EQ(semJanela.aviso, daJanela.aviso);
            // Compares the whole rendered page, not only the fields checked above.
            EXPECT_TRUE(Pagina(semJanela) == Pagina(daJanela));
        }
    }
}

// Runs `passos` on the print preview once it is the modal window, then
// closes it.
void NaPrevia(std::function<void(QDialog *)> passos, bool &executou)
{
    // Fires every 20 ms until the modal widget is the dialog named PreviaRelatorio. Any other
    // modal widget, or none, arms the timer again. It must be armed before the click that opens
    // the preview, because the dialog's own event loop is what runs the timer.
    QTimer::singleShot(20, [passos, &executou] {
        auto *previa = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (previa == nullptr || previa->objectName() != QStringLiteral("PreviaRelatorio")) {
            NaPrevia(passos, executou);
            return;
        }
        // Set before the steps run, so a step that fails an assertion and returns early still
        // shows that the preview was reached.
        executou = true;
        passos(previa);
        // Rejecting the preview ends its modal loop, so the click that opened it returns.
        previa->reject();
    });
}

// The preview's Salvar PDF action, which sits on its tool bar, writes the same text that
// GravaRelatorio writes for the absolute page. Cancelling the second save shows no message.
TEST(Relatorio, VisualizarImpressaoSalvaOMesmoPdfDaPagina)
{
    QTemporaryDir pasta;
    const std::filesystem::path dir = pasta.path().toStdString();
    auto j = std::make_unique<Janela>(Modulo::Axial, dir);
    // The tab at index 5 is the page printed as report kind 6, which is the kind the direct PDF
    // below is written from.
    j->janela->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(5);
    j->janela->SondaAbs(246 + 58, 185);
    j->janela->Clique(246 + 58, 185, Qt::LeftButton, true);
    const QString pdf = QString::fromStdString((dir / "previa.pdf").string());
    // Scripted answers for the file dialogs, consumed in order. The first save gets the PDF path
    // and the second gets nullopt, which is a cancel. Each request the program makes is recorded
    // in pedidos.
    DialogosRoteiro roteiro;
    roteiro.arquivos.push_back(pdf);
    roteiro.arquivos.push_back(std::nullopt);  // the second press: the operator cancels
    bool executou = false;
    NaPrevia([&](QDialog *previa) {
        QAction *salvar = previa->findChild<QAction *>(QStringLiteral("actSalvarPdf"));
        ASSERT_NE(salvar, nullptr);
        EXPECT_EQ(salvar->text(), QStringLiteral("Salvar PDF"));
        // On the preview's tool bar, where the operator sees it.
        auto *barra = previa->findChild<QToolBar *>();
        ASSERT_NE(barra, nullptr);
        EXPECT_TRUE(barra->actions().contains(salvar));
        salvar->trigger();
        EXPECT_TRUE(QFile::exists(pdf));
        salvar->trigger();
    }, executou);
    // This click opens the modal preview, and it returns only after NaPrevia rejects it.
    j->janela->findChild<QPushButton *>(QStringLiteral("SpeedButton10"))->click();
    EXPECT_TRUE(executou);
    // There are exactly two save requests, one for each trigger, and the cancelled one does not
    // ask again.
    ASSERT_EQ(roteiro.pedidos.size(), 2u);
    EXPECT_EQ(roteiro.pedidos[0].tipo, DialogosRoteiro::Tipo::SalvaArquivo);
    EXPECT_EQ(roteiro.pedidos[0].titulo, QStringLiteral("Salvar PDF"));
    // No message box was shown, including after the cancel.
    EXPECT_TRUE(roteiro.mensagens().isEmpty());
    // The page previewed: the absolute page with its pinned reading, the
    // same text the window's own "Salvar PDF" writes.
    const std::string texto = PdfComoTexto(pdf.toStdString());
    EXPECT_NE(texto.find("Maria da Silva"), std::string::npos);
    EXPECT_NE(texto.find("Absoluto"), std::string::npos);
    EXPECT_NE(texto.find("Ângulo:"), std::string::npos);
    EXPECT_NE(texto.find(j->sessao.Rotulos[0].MaisCurvo), std::string::npos);
    const auto direto = dir / "direto.pdf";
    ASSERT_FALSE(GravaRelatorio(direto, j->janela->DadosDoRelatorio(6)).has_value());
    // The previewed PDF and the direct one must give identical text, not merely share the strings
    // checked above.
    EXPECT_EQ(texto, PdfComoTexto(direto));
}

// Returns pdfinfo's output, which includes the document's title. Like PdfComoTexto, it returns an
// empty string on failure or after a 20-second timeout.
std::string PdfInfo(const std::filesystem::path &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {QString::fromStdString(pdf.string())});
    if (!p.waitForFinished(20000)) return {};
    return p.readAllStandardOutput().toStdString();
}

// For each module, the colour page's captions print with a space before their values, the exam
// date prints before its time, and the PDF title matches TituloRelatorio.
TEST(Relatorio, LegendasSeparadasDosValoresEDataAntesDaHoraNosDoisModulos)
{
    QTemporaryDir pasta;
    const std::filesystem::path dir = pasta.path().toStdString();
    const struct { Modulo modulo; const char *titulo; } casos[] = {
        {Modulo::Axial, "Relatorio - Mapa Axial"}, {Modulo::Tangencial, "Relatorio - Mapa Tangencial"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.titulo);
        auto j = std::make_unique<Janela>(c.modulo, dir);
        const auto pdf = dir / "r.pdf";
        ASSERT_FALSE(GravaRelatorio(pdf, j->janela->DadosDoRelatorio(1)).has_value());
        const std::string texto = PdfComoTexto(pdf);
        // A caption never runs into its value.
        EXPECT_NE(texto.find("Dioptria Central: " + j->sessao.Centrais.DiopCentral), std::string::npos) << texto;
        EXPECT_NE(texto.find("Raio Central: " + j->sessao.Centrais.RaioCentral), std::string::npos) << texto;
        const auto data = texto.find("Data do Exame:"), hora = texto.find("Hora do exame:");
        ASSERT_NE(data, std::string::npos);
        ASSERT_NE(hora, std::string::npos);
        EXPECT_LT(data, hora);
        // The title is checked in the PDF's metadata as well as through TituloRelatorio.
        EXPECT_NE(PdfInfo(pdf).find(c.titulo), std::string::npos);
        EXPECT_EQ(TituloRelatorio(j->sessao), QString::fromUtf8(c.titulo));
    }
}

// Turning the grid off must leave the indices box and the central values unchanged. A photo given
// only as frontal draws no yellow anywhere on the page. A lateral photo puts more than 200 yellow
// pixels in the lateral frame and none in the frontal one.
TEST(Relatorio, ValoresSobreOMapaTemFundoProprioECruzAmarelaVaiComAFotoLateral)
{
    QTemporaryDir pasta;
    auto j = std::make_unique<Janela>(Modulo::Axial, pasta.path().toStdString());
    // The copy differs only in MostrarGrade, so any difference between the two pages comes from
    // the grid.
    DadosRelatorio comGrade = j->janela->DadosDoRelatorio(1);
    DadosRelatorio semGrade = comGrade;
    semGrade.opcoes.MostrarGrade = false;
    const QImage a = Pagina(comGrade), b = Pagina(semGrade);
    // The indices box (page pixels) and the central values (band + 38)
    // read the same with and without the grid under them.
    for (const QRect &r : {QRect(200, 644, 109, 64), QRect(38 + 640, 38 + 618, 159, 53)})
        EXPECT_TRUE(a.copy(r) == b.copy(r)) << r.x() << "," << r.y();
    const QRect frontal(38 + 883, 38 + 136, 140, 108), lateral(38 + 883, 38 + 272, 140, 108);
    // Counts the pixels in r that are pure yellow, with the alpha byte masked off so only RGB is
    // compared.
    const auto amarelos = [](const QImage &imagem, const QRect &r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += (imagem.pixel(x, y) & 0xFFFFFFu) == 0xFFFF00u;
        return n;
    };
    // The photo is a flat grey with no yellow, so every yellow pixel counted comes from what the
    // report draws over it.
    QImage foto(640, 480, QImage::Format_ARGB32);
    foto.fill(QColor(60, 60, 60));
    DadosRelatorio soFrontal = comGrade;
    soFrontal.fotoFrontal = foto;
    const QImage paginaFrontal = Pagina(soFrontal);
    // The whole page is scanned, so a frontal photo alone puts yellow nowhere.
    EXPECT_EQ(amarelos(paginaFrontal, QRect(0, 0, kLarguraRelatorio, kAlturaRelatorio)), 0);
    DadosRelatorio soLateral = comGrade;
    soLateral.fotoLateral = foto.copy(0, 0, 140, 108);
    const QImage paginaLateral = Pagina(soLateral);
    EXPECT_GT(amarelos(paginaLateral, lateral), 200);
    EXPECT_EQ(amarelos(paginaLateral, frontal), 0);
}

// The PDF's name is built as patient - eye - date - page name. The slashes of the date become
// dashes, as in 01/02/2024 turning into 01-02-2024.
TEST(Relatorio, NomeDoPdfPeloPacienteOlhoEData)
{
    QTemporaryDir pasta;
    auto j = std::make_unique<Janela>(Modulo::Axial, pasta.path().toStdString());
    // d is taken once, yet the expected names below change with each edit to j->sessao.Cabecalho.
    DadosRelatorio d = j->janela->DadosDoRelatorio(6);
    EXPECT_EQ(NomePdfRelatorio(d), QStringLiteral("Maria da Silva - Olho Esquerdo - 01-02-2024 - Absoluto.pdf"));
    // Nothing of a header can leave the chosen folder or hide the file.
    j->sessao.Cabecalho[0] = "../a/b:c*d";
    j->sessao.Cabecalho[4] = "";
    // An empty date field drops the date and its separator from the name.
    EXPECT_EQ(NomePdfRelatorio(d), QStringLiteral("-a-b-c-d - Olho Esquerdo - Absoluto.pdf"));
    j->sessao.Cabecalho.clear();
    // With no header at all, only the page name is left.
    EXPECT_EQ(NomePdfRelatorio(d), QStringLiteral("Absoluto.pdf"));
}

}  // namespace
}  // namespace vk::mapa
