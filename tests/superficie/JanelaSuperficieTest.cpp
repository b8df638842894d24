// The surface map window on analytic exams, in-process: the probe reads
// the map's value under the pointer, a click pins it, the report pages are
// written as PDF and pictures, and an exam that gives no map opens a window
// that says why and refuses to print.
#include "ExameAnalitico.h"
#include "JanelaSuperficie.h"

#include "Ajuda.h"
#include "DialogosRoteiro.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cmath>

namespace {

using namespace vk::superficie;

// The four map types; the tests expect three report pages for aberrations and two for the others.
constexpr TipoSuperficie kTipos[] = {TipoSuperficie::Instantaneo, TipoSuperficie::Elevacao,
                                     TipoSuperficie::Refrativo, TipoSuperficie::Aberracoes};

// The window receives either a map or the error message that prevented one, never both. The fixed
// centre (320, 240) is the point the probe coordinates in the first test are built around.
EntradaJanelaSuperficie Entrada(TipoSuperficie tipo, const vk::teste::ExameAnalitico &exame, double fator)
{
    EntradaJanelaSuperficie e;
    e.tipo = tipo;
    e.exame.CentroX = 320;
    e.exame.CentroY = 240;
    e.cabecalho = {"Maria Teste", "", "123", "Olho Direito", "01/02/2026", "10:00", "Dr. Fulano"};
    auto mapa = std::make_shared<MapaSuperficie>();
    if (auto erro = CalculaMapaSuperficie(tipo, exame.MatAnel1, exame.MatAnel2, exame.MatAng, fator, *mapa))
        e.erro = *erro;
    else
        e.mapa = mapa;
    return e;
}

// A missing label returns "(ausente)" instead of an empty string, so it cannot pass the checks
// that expect an empty value.
QString Texto(const JanelaSuperficie &j, const char *nome)
{
    auto *l = j.findChild<QLabel *>(QString::fromUtf8(nome));
    return l ? l->text() : QStringLiteral("(ausente)");
}

TEST(JanelaSuperficie, SondaLeOValorDoPontoFixaComCliqueELimpaComODireito)
{
    // A sphere of radius 7.5 mm: every instantaneous value is 45.00 D.
    const auto exame = vk::teste::GeraExame(vk::teste::Conica(7.5, 0));
    JanelaSuperficie janela(Entrada(TipoSuperficie::Instantaneo, *exame, vk::teste::kFator), nullptr);
    // 1 mm to the right of the centre on screen: 50 pixels of 0.02 mm, x 0.77.
    const int cx = static_cast<int>(std::nearbyint(320 * 0.77)), cy = static_cast<int>(std::nearbyint(240 * 0.77));
    // The point to the right of the centre reads as meridian 0º.
    janela.Sonda(cx + 39, cy);
    EXPECT_EQ(Texto(janela, "lblSonda1"), QStringLiteral("0º"));
    EXPECT_EQ(Texto(janela, "lblSonda2"), QStringLiteral("1.02 mm"));
    EXPECT_EQ(Texto(janela, "lblSonda3"), QStringLiteral("45.00 D"));
    janela.Sonda(cx, cy - 39);  // above the centre: 90 degrees
    EXPECT_EQ(Texto(janela, "lblSonda1"), QStringLiteral("90º"));
    // With no map value under the pointer, the value label is cleared.
    janela.Sonda(2, 2);  // outside the rings
    EXPECT_EQ(Texto(janela, "lblSonda3"), QString());

    // A left click to the left of the centre pins 180º into the second set of labels and into the
    // report data.
    janela.Clique(cx - 39, cy, Qt::LeftButton);
    EXPECT_EQ(Texto(janela, "lblSonda1_2"), QStringLiteral("180º"));
    EXPECT_TRUE(janela.DadosDoRelatorio().fixada.Valido);
    janela.Clique(2, 2, Qt::LeftButton);  // nothing there: the pinned reading stays
    EXPECT_EQ(Texto(janela, "lblSonda1_2"), QStringLiteral("180º"));
    // A right click clears the pinned reading wherever it lands, here at the centre.
    janela.Clique(cx, cy, Qt::RightButton);
    EXPECT_EQ(Texto(janela, "lblSonda1_2"), QString());
    EXPECT_FALSE(janela.DadosDoRelatorio().fixada.Valido);
}

TEST(JanelaSuperficie, CadaMapaGravaCadaPaginaDoRelatorioEmPdfEImagem)
{
    QTemporaryDir pasta;
    const auto exame = vk::teste::GeraExame(vk::teste::Conica(7.8, -0.3));
    for (const TipoSuperficie tipo : kTipos) {
        SCOPED_TRACE(Descricao(tipo).titulo);
        JanelaSuperficie janela(Entrada(tipo, *exame, vk::teste::kFator), nullptr);
        // The report follows the selected tab, so each page is selected before DadosDoRelatorio is
        // read.
        auto *paginas = janela.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        ASSERT_NE(paginas, nullptr);
        EXPECT_EQ(paginas->count(), tipo == TipoSuperficie::Aberracoes ? 3 : 2);
        EXPECT_FALSE(Texto(janela, "lblResumo").isEmpty());
        for (int p = 0; p < paginas->count(); ++p) {
            paginas->setCurrentIndex(p);
            const auto dados = janela.DadosDoRelatorio();
            // The names r0, r1, r2 are reused for every type, and each type overwrites the
            // previous files in the same temporary folder.
            const std::string base = pasta.filePath(QStringLiteral("r%1").arg(p)).toStdString();
            ASSERT_FALSE(GravaRelatorioSuperficie(base + ".pdf", dados).has_value());
            QFile pdf(QString::fromStdString(base + ".pdf"));
            ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
            // Every PDF starts with these five bytes.
            EXPECT_TRUE(pdf.read(5) == "%PDF-");
            ASSERT_FALSE(GravaRelatorioSuperficie(base + ".png", dados).has_value());
            QImage pagina(QString::fromStdString(base + ".png"));
            ASSERT_EQ(pagina.size(), QSize(1123, 794));
            // The map area (or the table) is not blank.
            const QImage area = pagina.copy(38 + 160, 38 + 192, 640, 480);
            // Every second pixel of the 640x480 crop gives 320 x 240 = 76800 samples. Every page
            // needs more than 100 dark ones, but only the first page must have more than 10000
            // coloured ones, which allows for pages holding a table.
            int escuros = 0, coloridos = 0;
            for (int y = 0; y < area.height(); y += 2)
                for (int x = 0; x < area.width(); x += 2) {
                    const QColor c = area.pixelColor(x, y);
                    escuros += c.lightness() < 100;
                    coloridos += c.saturation() > 80;
                }
            EXPECT_GT(escuros, 100);
            if (p == 0) {
                EXPECT_GT(coloridos, 10000);
            }
        }
        // An unsupported extension must be refused with an error rather than written.
        EXPECT_TRUE(GravaRelatorioSuperficie(pasta.filePath(QStringLiteral("r.txt")).toStdString(),
                                             janela.DadosDoRelatorio())
                        .has_value());
    }
}

TEST(JanelaSuperficie, SalvarPdfPedeONomeEGravaOArquivo)
{
    QTemporaryDir pasta;
    // While roteiro lives, the window's dialogs are recorded in pedidos, and the save dialog is
    // answered with the queued file name.
    vk::DialogosRoteiro roteiro;
    const QString arquivo = pasta.filePath(QStringLiteral("elevacao.pdf"));
    roteiro.arquivos.push_back(arquivo);
    const auto exame = vk::teste::GeraExame(vk::teste::Conica(7.8, -0.3));
    JanelaSuperficie janela(Entrada(TipoSuperficie::Elevacao, *exame, vk::teste::kFator), nullptr);
    // One click should make exactly one file-name request, write the file and show no message.
    janela.findChild<QPushButton *>(QStringLiteral("btnSalvarPdf"))->click();
    ASSERT_EQ(roteiro.pedidos.size(), 1u);
    EXPECT_EQ(roteiro.pedidos[0].tipo, vk::DialogosRoteiro::Tipo::SalvaArquivo);
    EXPECT_TRUE(QFile::exists(arquivo));
    EXPECT_TRUE(roteiro.mensagens().isEmpty());
}

TEST(JanelaSuperficie, ExameSemMapaAbreDizendoPorQueENaoImprime)
{
    const auto exame = vk::teste::GeraExame(vk::teste::Conica(7.8, 0));
    for (const TipoSuperficie tipo : kTipos) {
        SCOPED_TRACE(Descricao(tipo).titulo);
        // A new roteiro for each type keeps the message count per window.
        vk::DialogosRoteiro roteiro;
        // No correction factor: no surface.
        JanelaSuperficie janela(Entrada(tipo, *exame, 0.0), nullptr);
        EXPECT_TRUE(Texto(janela, "lblAviso").contains(QStringLiteral("fator de correção")));
        // Even near the centre, the probe shows no value when there is no map.
        janela.Sonda(250, 185);
        EXPECT_EQ(Texto(janela, "lblSonda3"), QString());
        // The three buttons must each answer with a message: exactly three messages, the first
        // naming the correction factor. Since every request is a message, no file dialog is ever
        // opened.
        for (const char *botao : {"SpeedButton1", "SpeedButton10", "btnSalvarPdf"})
            janela.findChild<QPushButton *>(QString::fromUtf8(botao))->click();
        ASSERT_EQ(roteiro.mensagens().size(), 3);
        EXPECT_TRUE(roteiro.mensagens()[0].contains(QStringLiteral("fator de correção")));
        for (const auto &p : roteiro.pedidos) EXPECT_EQ(p.tipo, vk::DialogosRoteiro::Tipo::Mensagem);
    }
}

TEST(JanelaSuperficie, CadaMapaTemSuaPaginaDeAjuda)
{
    // The help folder is located relative to the test sources.
    const vk::AjudaHtml ajuda(QStringLiteral(VK_FONTE_TESTES "/../../ajuda"));
    for (const TipoSuperficie tipo : kTipos) {
        const QString arquivo = QStringLiteral("Ajuda") + QString::fromUtf8(Descricao(tipo).arquivo);
        // An empty result means no page was found under this name; the page must also open and
        // contain the map's title.
        const QString pagina = ajuda.pagina(arquivo, 1);
        ASSERT_FALSE(pagina.isEmpty()) << arquivo.toStdString();
        QFile html(pagina);
        ASSERT_TRUE(html.open(QIODevice::ReadOnly)) << pagina.toStdString();
        EXPECT_TRUE(QString::fromUtf8(html.readAll()).contains(QString::fromUtf8(Descricao(tipo).titulo)));
    }
}

}  // namespace
