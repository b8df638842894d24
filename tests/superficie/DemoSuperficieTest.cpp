// Every exam the demo installation ships (exemplos/ and exames/) opened in
// each surface map module through the program's loader, as the browser
// opens them: the window shows the exam's patient and a coloured map, says
// nothing is wrong, and closing it returns 2. The modules describe
// themselves to the discovery and draw the browser's thumbnail.
#include "Carregadores.h"
#include "Exame.h"
#include "MapasSuperficie.h"
#include "vkfluxo.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One map module's file, plus the description and page count it must report in its info lines,
// which the second test checks.
struct Modulo {
    const char *arquivo, *descricao, *paginas;
};
constexpr Modulo kModulos[] = {{"Instantaneo.so", "Mapa Instantâneo", "2"},
                               {"Elevacao.so", "Mapa de Elevação", "2"},
                               {"Refrativo.so", "Mapa Refrativo", "2"},
                               {"Aberracoes.so", "Aberrações Corneanas", "3"}};

// Recursive, over both demo folders; a missing folder makes the iterator throw. The paths are
// sorted because directory order is unspecified, so the second test's front() always picks the
// same exam.
std::vector<fs::path> ExamesDaDemo()
{
    std::vector<fs::path> exames;
    for (const char *pasta : {"exemplos", "exames"})
        for (const auto &e : fs::recursive_directory_iterator(fs::path(VK_DEMO_DIR) / pasta))
            if (e.is_regular_file() && e.path().extension() == ".tpx") exames.push_back(e.path());
    std::sort(exames.begin(), exames.end());
    return exames;
}

// Samples every third pixel in both directions, so a 640x480 image gives 214 x 160 = 34240
// samples; only pixels with saturation above 80 count, which excludes grey, black and white.
int PixelsColoridos(const QImage &imagem)
{
    int n = 0;
    for (int y = 0; y < imagem.height(); y += 3)
        for (int x = 0; x < imagem.width(); x += 3) n += imagem.pixelColor(x, y).saturation() > 80;
    return n;
}

// What the timer saw in the map window. The defaults (not opened, no text, zero colour) make every
// later expectation fail if the window never appeared.
struct Visto {
    bool abriu = false;
    QString nome, aviso;
    int coloridos = 0;
};

// Arms a 10 ms single-shot timer that retries up to 300 times until the active modal widget is the
// window named frmMapa. It must be armed before ProcessaMapa, because the timer can only fire
// inside the event loop that the modal window runs. Each retry captures visto by reference.
void AoAbrir(Visto &visto, int tentativas = 300)
{
    QTimer::singleShot(10, [&visto, tentativas] {
        QWidget *janela = QApplication::activeModalWidget();
        if (janela == nullptr || janela->objectName() != QStringLiteral("frmMapa")) {
            if (tentativas > 0) AoAbrir(visto, tentativas - 1);
            return;
        }
        visto.abriu = true;
        // When the map label is missing, coloridos stays 0 and the "more than 500 coloured"
        // expectation fails.
        if (auto *mapa = janela->findChild<QLabel *>(QStringLiteral("Image321")))
            visto.coloridos = PixelsColoridos(mapa->pixmap().toImage());
        if (auto *nome = janela->findChild<QLabel *>(QStringLiteral("lblNome"))) visto.nome = nome->text();
        // Only a warning visible in the window counts; text left in a hidden label is ignored.
        if (auto *aviso = janela->findChild<QLabel *>(QStringLiteral("lblAviso")); aviso && aviso->isVisibleTo(janela))
            visto.aviso = aviso->text();
        // Closing the window ends its modal loop, which is what lets ProcessaMapa return, and the
        // test expects it to return 2.
        janela->close();
    });
}

struct ExameLido {
    std::unique_ptr<vk::TExame> exame = std::make_unique<vk::TExame>();
    std::string cabecalho;
};

// A read error is recorded without stopping the test, and the header is still built from whatever
// lines were read.
ExameLido Le(const fs::path &arquivo)
{
    ExameLido l;
    vk::LinhasExame linhas;
    EXPECT_FALSE(vk::LeExame(arquivo.string(), *l.exame, &linhas).has_value());
    l.cabecalho = vk::MontaDadosPac(linhas);
    return l;
}

TEST(SuperficieDemo, CadaModuloAbreCadaExameDaInstalacaoComMapaEFechaComResultado2)
{
    const auto exames = ExamesDaDemo();
    // A lower bound keeps the loop from passing vacuously when the installation has few or no
    // exams.
    ASSERT_GE(exames.size(), 36u);
    const TParamMapa param{3, VK_FATOR, 0};
    for (const Modulo &modulo : kModulos) {
        // Each module is loaded once for all exams and released after the inner loop.
        ASSERT_TRUE(vk::CarregaMapa(fs::path(VK_MODULOS) / modulo.arquivo)) << modulo.arquivo;
        for (const auto &arquivo : exames) {
            SCOPED_TRACE(std::string(modulo.arquivo) + " " + arquivo.string());
            const ExameLido l = Le(arquivo);
            vk::FluxoMemoria dados;
            // The patient header goes in as the data stream, the same input the window's name
            // label is checked against.
            vk::escreveBytes(dados.fluxo(), l.cabecalho.data(), l.cabecalho.size());
            Visto visto;
            // The timer is armed per exam, before the blocking ProcessaMapa call.
            AoAbrir(visto);
            const auto &e = *l.exame;
            const int32_t r = vk::Mapa().ProcessaMapa(nullptr, nullptr, nullptr, e.CentroX, e.CentroY, dados.fluxo(),
                                                      &e.MatAnel2, &e.MatAng, &e.MatAnel1, &e.Pupila, &param);
            EXPECT_EQ(r, 2);
            EXPECT_TRUE(visto.abriu);
            // The expected name is the header's first line: text up to the first CR or LF. When
            // there is none, find_first_of returns npos and substr takes the whole header.
            EXPECT_EQ(visto.nome.toStdString(), l.cabecalho.substr(0, l.cabecalho.find_first_of("\r\n")));
            EXPECT_TRUE(visto.aviso.isEmpty()) << visto.aviso.toStdString();
            EXPECT_GT(visto.coloridos, 500);
            if (!visto.abriu) break;  // a timer still waiting would outlive `visto`
        }
        vk::LiberaMapa();
    }
}

TEST(SuperficieDemo, CadaModuloSeDescreveEDesenhaAMiniatura)
{
    // The first exam in sorted path order.
    const ExameLido l = Le(ExamesDaDemo().front());
    const auto &e = *l.exame;
    for (const Modulo &modulo : kModulos) {
        SCOPED_TRACE(modulo.arquivo);
        ASSERT_TRUE(vk::CarregaInfo(fs::path(VK_MODULOS) / modulo.arquivo, 1));
        vk::FluxoMemoria info;
        ASSERT_EQ(vk::Info().InfoMapa(info.fluxo()), 1);
        // The info stream must be exactly four lines: description, "1", page count, version.
        EXPECT_EQ(vk::leLinhas(info.fluxo()), (std::vector<std::string>{modulo.descricao, "1", modulo.paginas, "1.0.0.0"}));
        vk::LiberaInfo();

        ASSERT_TRUE(vk::CarregaMapa(fs::path(VK_MODULOS) / modulo.arquivo));
        // Checked before the call, because calling a null entry point would crash rather than
        // fail.
        ASSERT_NE(vk::Mapa().Visualizar, nullptr);
        vk::FluxoMemoria saida;
        TResultadoVisualizar resultado{};
        EXPECT_EQ(vk::Mapa().Visualizar(nullptr, saida.fluxo(), nullptr, e.CentroX, e.CentroY, &e.MatAnel2, &e.MatAng,
                                        &e.MatAnel1, &e.Pupila, &resultado, VK_FATOR),
                  1);
        const auto bytes = vk::leTudo(saida.fluxo());
        QImage miniatura;
        // The output stream must hold a BMP image that Qt can decode.
        ASSERT_TRUE(miniatura.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "BMP"));
        EXPECT_EQ(miniatura.size(), QSize(640, 480));
        // Of the 34240 samples of a 640x480 image, more than 1000 must be coloured.
        EXPECT_GT(PixelsColoridos(miniatura), 1000);
        EXPECT_GT(resultado.MaiorDioptria, 30.0);
        // Without a correction factor there is no surface: marks only, result 0.
        vk::FluxoMemoria semFator;
        EXPECT_EQ(vk::Mapa().Visualizar(nullptr, semFator.fluxo(), nullptr, e.CentroX, e.CentroY, &e.MatAnel2,
                                        &e.MatAng, &e.MatAnel1, &e.Pupila, &resultado, 0.0),
                  0);
        vk::LiberaMapa();
    }
}

// The demo's patients were captured by the virtual instrument from known
// surfaces (pictures, ring detection, exam file): their conics and their
// cone must come back from the maps.
TEST(SuperficieDemo, OInstrumentoVirtualDevolveAConicaEOCone)
{
    const fs::path exames = fs::path(VK_DEMO_DIR) / "exames";
    using vk::superficie::TipoSuperficie;
    const struct {
        const char *arquivo;
        double raio, q;
    } conicas[] = {{"Maria Aparecida Souza/OD_051126_101530.tpx", 7.72, -0.25},
                   {"Maria Aparecida Souza/OS_051126_101802.tpx", 7.78, -0.22}};
    for (const auto &c : conicas) {
        SCOPED_TRACE(c.arquivo);
        const ExameLido l = Le(exames / c.arquivo);
        vk::superficie::MapaSuperficie mapa;
        ASSERT_FALSE(vk::superficie::CalculaMapaSuperficie(TipoSuperficie::Elevacao, l.exame->MatAnel1,
                                                           l.exame->MatAnel2, l.exame->MatAng, VK_FATOR, mapa));
        // The conic fitted to the elevation map supplies both the asphericity and the apical
        // radius; each must be within 0.05 of the known surface.
        const auto &a = mapa.ElevacaoAjuste.Ajuste;
        std::printf("instrumento virtual %s: Q %+.3f (verdadeiro %+.2f), raio apical %.3f (verdadeiro %.2f)\n",
                    c.arquivo, a.Q, c.q, a.RaioConica, c.raio);
        EXPECT_NEAR(a.Q, c.q, 0.05);
        EXPECT_NEAR(a.RaioConica, c.raio, 0.05);
    }
    // Cone 0.3 mm right and 0.9 mm below the vertex.
    const ExameLido l = Le(exames / "Ana Beatriz Lima/OD_201126_084012.tpx");
    vk::superficie::MapaSuperficie mapa;
    ASSERT_FALSE(vk::superficie::CalculaMapaSuperficie(TipoSuperficie::Instantaneo, l.exame->MatAnel1,
                                                       l.exame->MatAnel2, l.exame->MatAng, VK_FATOR, mapa));
    // Meridian m lies at m + 1 degrees, pointing along (cos, -sin), at radius k·VK_FATOR mm. The
    // search starts at k = 1, skipping the centre, and stops at 150 steps or the meridian's reach.
    // Starting from -1 lets the first non-negative value win.
    double melhor = -1, x = 0, y = 0;
    for (int m = 0; m < vk::superficie::kMeridianos; ++m)
        for (int k = 1; k <= std::min(150, mapa.Alcance[m]); ++k)
            if (mapa.Valores(m, k) > melhor) {
                melhor = mapa.Valores(m, k);
                const double angulo = (m + 1) * 3.14159265358979 / 180;
                x = k * VK_FATOR * std::cos(angulo);
                y = -k * VK_FATOR * std::sin(angulo);
            }
    std::printf("instrumento virtual, cone: maximo instantaneo a %.3f mm do apice\n", std::hypot(x - 0.3, y + 0.9));
    // The cone sits at (0.3, -0.9) because y points upward, so "below" is negative; the maximum
    // must lie within 0.3 mm of it.
    EXPECT_LE(std::hypot(x - 0.3, y + 0.9), 0.3);
    vk::superficie::MapaSuperficie aberracoes;
    ASSERT_FALSE(vk::superficie::CalculaMapaSuperficie(TipoSuperficie::Aberracoes, l.exame->MatAnel1,
                                                       l.exame->MatAnel2, l.exame->MatAng, VK_FATOR, aberracoes));
    // The 6 mm pupil result must be present before its coma is read.
    ASSERT_TRUE(aberracoes.Pupila6.has_value());
    // atan2(-0.9, 0.3) is -71.57 degrees, which the +360 turns into 288.43 degrees on the 0–360
    // scale; the coma axis may differ by up to 20 degrees.
    const double cone = std::atan2(-0.9, 0.3) * 180 / 3.14159265358979 + 360;
    std::printf("instrumento virtual, cone: coma %.3f um a %.1f graus (cone a %.1f)\n", aberracoes.Pupila6->Coma,
                aberracoes.Pupila6->EixoComa, cone);
    EXPECT_NEAR(aberracoes.Pupila6->EixoComa, cone, 20.0);
}

}  // namespace
