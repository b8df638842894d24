// Every exam the demo installation ships (exemplos/ and exames/) opened in
// the map window of both modules, through the program's loader and
// ProcessaMapa as the browser opens them: the window shows the exam's
// patient and a coloured map, and closing it returns 2.
#include "Carregadores.h"
#include "Exame.h"
#include "vkfluxo.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> ExamesDaDemo()
{
    std::vector<fs::path> exames;
    for (const char *pasta : {"exemplos", "exames"})
        for (const auto &e : fs::recursive_directory_iterator(fs::path(VK_DEMO_DIR) / pasta))
            if (e.is_regular_file() && e.path().extension() == ".tpx") exames.push_back(e.path());
    std::sort(exames.begin(), exames.end());
    return exames;
}

// Pixels of the visible colour map that are neither grey nor the black
// background: the map itself.
int PixelsColoridos(const QLabel *mapa)
{
    const QImage imagem = mapa->pixmap().toImage();
    int n = 0;
    for (int y = 0; y < imagem.height(); y += 3)
        for (int x = 0; x < imagem.width(); x += 3) n += imagem.pixelColor(x, y).saturation() > 80;
    return n;
}

struct Visto {
    bool abriu = false;
    QString nome;
    int coloridos = 0;
};

// Looks at the map window once it is the modal window and its map is drawn
// (the window's timer draws it after the first showing, later on a loaded
// machine), then closes it. After about three seconds it looks at what is
// there.
void AoAbrir(Visto &visto, int tentativas = 300)
{
    QTimer::singleShot(10, [&visto, tentativas] {
        QWidget *janela = QApplication::activeModalWidget();
        if (janela == nullptr || janela->objectName() != QStringLiteral("frmMapa")) {
            AoAbrir(visto, tentativas);
            return;
        }
        auto *mapa = janela->findChild<QLabel *>(QStringLiteral("Image321"));
        const int coloridos = mapa ? PixelsColoridos(mapa) : 0;
        if (coloridos <= 500 && tentativas > 0) {
            AoAbrir(visto, tentativas - 1);
            return;
        }
        visto.abriu = true;
        if (auto *nome = janela->findChild<QLabel *>(QStringLiteral("lblNome"))) visto.nome = nome->text();
        visto.coloridos = coloridos;
        janela->close();
    });
}

TEST(JanelaDemo, CadaExameDaInstalacaoAbreMostraOMapaEFechaComResultado2)
{
    const auto exames = ExamesDaDemo();
    // The demo lays out 30 examples and 6 patients' exams.
    ASSERT_GE(exames.size(), 36u);
    const TParamMapa param{3, VK_FATOR, 0};
    for (const char *modulo : {"Axial.so", "Tangencial.so"}) {
        ASSERT_TRUE(vk::CarregaMapa(fs::path(VK_MODULOS) / modulo)) << modulo;
        ASSERT_NE(vk::Mapa().ProcessaMapa, nullptr);
        for (const auto &arquivo : exames) {
            SCOPED_TRACE(std::string(modulo) + " " + arquivo.string());
            auto exame = std::make_unique<vk::TExame>();
            vk::LinhasExame linhas;
            ASSERT_FALSE(vk::LeExame(arquivo.string(), *exame, &linhas).has_value());
            const std::string cabecalho = vk::MontaDadosPac(linhas);
            vk::FluxoMemoria dados;
            vk::escreveBytes(dados.fluxo(), cabecalho.data(), cabecalho.size());
            Visto visto;
            AoAbrir(visto);
            const int32_t r = vk::Mapa().ProcessaMapa(nullptr, nullptr, nullptr, exame->CentroX, exame->CentroY,
                                                      dados.fluxo(), &exame->MatAnel2, &exame->MatAng,
                                                      &exame->MatAnel1, &exame->Pupila, &param);
            EXPECT_EQ(r, 2);
            EXPECT_TRUE(visto.abriu);
            EXPECT_FALSE(visto.nome.isEmpty());
            EXPECT_EQ(visto.nome.toStdString(), cabecalho.substr(0, cabecalho.find_first_of("\r\n")));
            EXPECT_GT(visto.coloridos, 500);
            if (!visto.abriu) break;  // a timer still waiting would outlive `visto`
        }
        vk::LiberaMapa();
    }
}

}  // namespace
