// The map window in-process: what it shows on opening, the scale panel, the
// help of each page, the tabular titles by eye, the indices strip, the 3D
// view, printing without a printer and the report's PDF name and folder.
#include "Calculo.h"
#include "DialogosRoteiro.h"
#include "ExamesSinteticos.h"
#include "JanelaAjuda.h"
#include "JanelaDeTeste.h"
#include "JanelaMapa.h"
#include "Preparacao.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinterInfo>
#include <QFrame>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DScene>

#include <fstream>
#include <memory>

namespace vk::mapa {
namespace {

using teste::Janela;

// Counts the pixels of cor with alpha ignored: both sides are forced opaque, so pixmaps with or
// without alpha compare alike.
int PixelsDaCor(const QImage &imagem, QRgb cor)
{
    int n = 0;
    for (int y = 0; y < imagem.height(); ++y)
        for (int x = 0; x < imagem.width(); ++x) n += (imagem.pixel(x, y) | 0xFF000000u) == (cor | 0xFF000000u);
    return n;
}

TEST(JanelaMapa, AberturaMostraOPrimeiroDesenhoAteAPrimeiraMudanca)
{
    QTemporaryDir pasta;
    Janela j(pasta.path().toStdString(), "Olho Direito", Modulo::Tangencial);
    // The tangential threshold map's first drawing has no keratometry zones
    // (grey circles); the first overlay refresh draws them.
    auto *limiar = j.filho<QLabel>("Image322");
    const QRgb cinza = qRgb(200, 200, 200);
    EXPECT_EQ(PixelsDaCor(limiar->pixmap().toImage(), cinza), 0);
    // Triggering the option menu's Grade1 action is the first overlay refresh.
    j.janela->MenuOpcoes()->findChild<QAction *>(QStringLiteral("Grade1"))->trigger();
    EXPECT_GT(PixelsDaCor(limiar->pixmap().toImage(), cinza), 0);
}

TEST(JanelaMapa, EscalaMostraAEscalaEmUsoERecusaPassoZero)
{
    QTemporaryDir pasta;
    Janela j(pasta.path().toStdString());
    // Records the dialogs the window raises while it lives and answers them from its scripted
    // replies, so no dialog waits for a user.
    DialogosRoteiro roteiro;
    auto *escala = j.filho<QPushButton>("SpeedButton15");
    auto *ok = j.filho<QPushButton>("SpeedButton13");
    auto *mapa = j.filho<QLabel>("Image321");
    const char *caixas[] = {"edtEscAxialMax", "edtEscAxialMin", "edtEscAxialCen", "edtEscAxialInc"};
    // Paired by index with caixas: each box must open showing the matching scale string the
    // session is using.
    const std::string *emUso[] = {&j.sessao.Escala.edtEscAxialMax, &j.sessao.Escala.edtEscAxialMin,
                                  &j.sessao.Escala.edtEscAxialCen, &j.sessao.Escala.edtEscAxialInc};
    escala->click();
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(j.filho<QLineEdit>(caixas[i])->text().isEmpty()) << caixas[i];
        EXPECT_EQ(j.filho<QLineEdit>(caixas[i])->text().toStdString(), *emUso[i]) << caixas[i];
    }
    // OK with the boxes as they came: nothing is redrawn.
    const qint64 antes = mapa->pixmap().cacheKey();
    ok->click();
    EXPECT_EQ(mapa->pixmap().cacheKey(), antes);
    EXPECT_FALSE(escala->isChecked());

    // A step of 0 is refused with a word; the panel stays for a correction.
    escala->click();
    // Custom scale checked, with centre 44 and step 0.
    j.filho<QCheckBox>("CheckBox1")->setChecked(true);
    j.filho<QLineEdit>("edtEscAxialCen")->setText(QStringLiteral("44"));
    j.filho<QLineEdit>("edtEscAxialInc")->setText(QStringLiteral("0"));
    ok->click();
    // Exactly one message is shown, and it names the step ("incremento").
    ASSERT_EQ(roteiro.mensagens().size(), 1);
    EXPECT_NE(roteiro.mensagens().front().indexOf(QStringLiteral("incremento")), -1);
    EXPECT_TRUE(j.filho<QWidget>("pnlPerAxial")->isVisible());
    // The refused step leaves the session's scale as it was and the map undrawn.
    EXPECT_FALSE(j.sessao.Escala.EscPersonalizada);
    EXPECT_EQ(mapa->pixmap().cacheKey(), antes);
    j.filho<QLineEdit>("edtEscAxialInc")->setText(QStringLiteral("1"));
    // Step 1 is accepted: the custom scale is taken, the map is redrawn and the panel hides.
    ok->click();
    EXPECT_TRUE(j.sessao.Escala.EscPersonalizada);
    EXPECT_NE(mapa->pixmap().cacheKey(), antes);
    EXPECT_FALSE(j.filho<QWidget>("pnlPerAxial")->isVisible());
}

TEST(JanelaMapa, F1AbreOTopicoDaPaginaMostrada)
{
    QTemporaryDir pasta;
    const std::filesystem::path dir = pasta.path().toStdString();
    std::filesystem::create_directories(dir / "ajuda" / "AjudaAxial");
    // contextos.ini maps context numbers to pages under ajuda/AjudaAxial. Every page it lists, and
    // index.html, is written as a file.
    std::ofstream(dir / "ajuda" / "AjudaAxial" / "contextos.ini")
        << "[CONTEXTOS]\n1=paginas.html\n3=mapa3d.html\n4=absoluto.html\n6=threshold.html\n7=numerico.html\n"
           "8=tabular.html\n";
    for (const char *p : {"index.html", "paginas.html", "mapa3d.html", "absoluto.html", "threshold.html",
                          "numerico.html", "tabular.html"})
        std::ofstream(dir / "ajuda" / "AjudaAxial" / p) << "<html><body>" << p << "</body></html>";
    Janela j(dir);
    // The expected page for each tab index 0 to 5. Tab order is not context order: tab 2 is the
    // threshold page, context 6.
    const char *paginas[] = {"paginas.html", "mapa3d.html", "threshold.html", "tabular.html", "numerico.html",
                             "absoluto.html"};
    auto *abas = j.filho<QTabWidget>("PageControl1");
    for (int i = 0; i < 6; ++i) {
        abas->setCurrentIndex(i);
        // The focus on a button of the bar, as after a click there.
        j.filho<QPushButton>("SpeedButton9")->setFocus();
        QTest::keyClick(j.janela.get(), Qt::Key_F1);
        JanelaAjuda *ajuda = nullptr;
        // Takes a visible help window from the top-level widgets; if several are visible, the last
        // one found is used.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *a = qobject_cast<JanelaAjuda *>(w); a && a->isVisible()) ajuda = a;
        ASSERT_NE(ajuda, nullptr) << i;
        EXPECT_TRUE(ajuda->paginaAtual().fileName() == QString::fromUtf8(paginas[i]))
            << i << " " << ajuda->paginaAtual().toString().toStdString();
    }
}

TEST(JanelaMapa, TitulosDaTabelaPeloOlhoDoExame)
{
    QTemporaryDir pasta;
    const struct { const char *olho, *meridiano, *oposto; } casos[] = {
        {"Olho Direito", "Nasal", "Temporal"}, {"Olho Esquerdo", "Temporal", "Nasal"}};
    for (const auto &c : casos) {
        Janela j(pasta.path().toStdString(), c.olho);
        EXPECT_EQ(j.filho<QLabel>("lblTituloMeridiano")->text().toStdString(), c.meridiano) << j.sessao.Cabecalho[3];
        EXPECT_EQ(j.filho<QLabel>("lblTituloOposto")->text().toStdString(), c.oposto) << c.olho;
    }
}

TEST(JanelaMapa, FaixaDeIndicesFicaNaJanelaSobOMapaSemCobrirAEscala)
{
    QTemporaryDir pasta;
    Janela j(pasta.path().toStdString());
    j.filho<QPushButton>("btnIndexes")->click();
    auto *faixa = j.janela->findChild<QWidget *>(QStringLiteral("frmIndexes"));
    ASSERT_NE(faixa, nullptr);
    EXPECT_TRUE(faixa->isVisible());
    EXPECT_FALSE(faixa->isWindow());  // moves with the map window
    auto *mapa = j.filho<QLabel>("Image321");
    auto *legenda = j.filho<QLabel>("ImgEscalaAxial");
    // The strip shares the map's parent, overlaps neither the map nor the scale legend, and starts
    // on the row right below the map.
    EXPECT_EQ(faixa->parentWidget(), mapa->parentWidget());
    EXPECT_FALSE(faixa->geometry().intersects(legenda->geometry()));
    EXPECT_FALSE(faixa->geometry().intersects(mapa->geometry()));
    EXPECT_EQ(faixa->y(), mapa->geometry().bottom() + 1);
}

// A window wider than its design keeps the header whole: the white panel
// reaches the right edge (or the lateral photo beside it), with the map's
// name and the instrument's type on its right.
TEST(JanelaMapa, CabecalhoAcompanhaALarguraDaJanela)
{
    // A plain grey photo, enough for the window to lay out its lateral panel.
    QImage lateral(200, 150, QImage::Format_RGB32);
    lateral.fill(Qt::gray);
    for (const bool comFoto : {false, true})
        for (const int largura : {800, 1270}) {
            SCOPED_TRACE(std::to_string(largura) + (comFoto ? " com foto lateral" : ""));
            QTemporaryDir pasta;
            Janela j(pasta.path().toStdString(), "Olho Direito", Modulo::Axial, comFoto ? lateral : QImage());
            j.janela->resize(largura, 700);
            QApplication::processEvents();
            auto *branco = j.filho<QFrame>("pnlBranco");
            auto *foto = j.filho<QFrame>("pnlLateral");
            const int direita = branco->geometry().right();
            if (comFoto) {
                // With the photo, the white panel ends less than 20 px left of it.
                EXPECT_LT(direita, foto->geometry().left());
                EXPECT_GT(direita, foto->geometry().left() - 20);
            } else {
                // Without the photo, it ends 11 px before the window's width: 789 for 800 and 1259
                // for 1270.
                EXPECT_EQ(direita, largura - 11);
            }
            for (const char *nome : {"Label3", "lblTipoVK"}) {
                const QRect r = j.filho<QLabel>(nome)->geometry();
                // Both labels end within the last 120 px of the white panel's width, so they stay
                // on its right side.
                EXPECT_LE(r.right(), branco->width()) << nome;
                EXPECT_GT(r.right(), branco->width() - 120) << nome;
            }
        }
}

TEST(JanelaMapa, Grafico3DGiraNaTelaEORelatorioGuardaSuaVista)
{
    QTemporaryDir pasta;
    Janela j(pasta.path().toStdString());
    Grafico3D grafico;
    if (!grafico.Disponivel()) GTEST_SKIP() << "no OpenGL here (./test runs these under Xvfb)";
    grafico.Carrega(j.sessao);
    // The report image is taken before turning is enabled. After the operator turns and zooms, the
    // image must be exactly the same.
    const QImage fixa = grafico.Imagem();
    grafico.PermiteGirar();
    EXPECT_NE(grafico.Janela()->activeInputHandler(), nullptr);
    // The operator turns and zooms on screen.
    Q3DCamera *camera = grafico.Janela()->scene()->activeCamera();
    // Turns the active camera by 70 degrees and zooms to 180, as the operator would on screen.
    camera->setXRotation(camera->xRotation() + 70);
    camera->setZoomLevel(180);
    const float giro = camera->xRotation();
    EXPECT_TRUE(grafico.Imagem() == fixa);  // the report keeps its view
    EXPECT_EQ(camera->xRotation(), giro);   // and the screen keeps the operator's
    EXPECT_EQ(camera->zoomLevel(), 180.0f);
}

TEST(JanelaMapa, SemImpressoraOfereceOPdfComNomeDoPacienteNaPastaConfigurada)
{
    if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "esta máquina tem impressoras";
    QTemporaryDir pasta;
    const std::filesystem::path dir = pasta.path().toStdString();
    std::filesystem::create_directories(dir / "pdfs");
    std::filesystem::create_directories(dir / "outra");
    // RELATORIOS is relative to the program folder, so the first proposal lies in dir/pdfs.
    std::ofstream(dir / "VK7315.INI") << "[DIRETORIOS]\nRELATORIOS=pdfs\n";
    Janela j(dir, "Olho Esquerdo");
    DialogosRoteiro roteiro;
    // Scripted replies: yes to the no-printer question, then a file chosen in another folder.
    roteiro.respostas.push_back(Resposta::Sim);
    const QString escolhido = QString::fromStdString((dir / "outra" / "r.pdf").string());
    roteiro.arquivos.push_back(escolhido);
    j.filho<QPushButton>("SpeedButton1")->click();
    // Two requests: the question and the save dialog.
    ASSERT_EQ(roteiro.pedidos.size(), 2u);
    EXPECT_NE(roteiro.pedidos[0].texto.indexOf(QStringLiteral("Nenhuma impressora")), -1);
    EXPECT_EQ(roteiro.pedidos[1].tipo, DialogosRoteiro::Tipo::SalvaArquivo);
    EXPECT_EQ(roteiro.pedidos[1].texto.toStdString(),
              (dir / "pdfs").string() + "/Maria da Silva - Olho Esquerdo - 01-02-2024 - Color.pdf");
    EXPECT_TRUE(std::filesystem::exists(escolhido.toStdString()));
    // The next proposal is in the folder chosen this time.
    roteiro.respostas.push_back(Resposta::Sim);
    // The save dialog is answered with no file, and only the proposed folder is checked.
    roteiro.arquivos.push_back(std::nullopt);
    j.filho<QPushButton>("SpeedButton1")->click();
    ASSERT_EQ(roteiro.pedidos.size(), 4u);
    EXPECT_TRUE(roteiro.pedidos[3].texto.startsWith(QString::fromStdString((dir / "outra").string()) + "/"));
    // "Não": nothing is saved, nothing else is asked.
    roteiro.respostas.push_back(Resposta::Nao);
    j.filho<QPushButton>("SpeedButton1")->click();
    // On "Não" only the question is asked, which brings the total to five requests.
    EXPECT_EQ(roteiro.pedidos.size(), 5u);
}

}  // namespace
}  // namespace vk::mapa
