// Pictures of the main window, its buttons, the progress box, the About box
// and the help window, drawn on every run; written as PNG files for a person
// to look at when VK_CAPTURAS names a folder.
#include "Ajuda.h"
#include "Arte.h"
#include "FixturePrincipal.h"
#include "JanelaAjuda.h"
#include "TBtnImage.h"
#include "TfrmIniciando.h"
#include "TfrmSobre.h"

#include <QApplication>
#include <QPainter>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Distinct colours in a picture, counted up to a limit: a window that drew
// nothing, or only its background, has one or two.
int cores(const QImage &imagem, int limite = 64)
{
    QSet<QRgb> vistas;
    for (int y = 0; y < imagem.height(); y += 2)
        for (int x = 0; x < imagem.width(); x += 2) {
            vistas.insert(imagem.pixel(x, y));
            if (vistas.size() >= limite) return limite;
        }
    return int(vistas.size());
}

QImage estadosDoBotao()
{
    QImage estados(4 * 130, 50, QImage::Format_ARGB32_Premultiplied);
    estados.fill(QColor(209, 209, 209));
    QPainter p(&estados);
    const vk::arte::EstadoBotao todos[] = {vk::arte::EstadoBotao::Normal, vk::arte::EstadoBotao::Foco,
                                           vk::arte::EstadoBotao::Baixo, vk::arte::EstadoBotao::Cima};
    for (int i = 0; i < 4; ++i) p.drawImage(8 + 130 * i, 8, vk::arte::Botao("Calibração", QSize(122, 33), todos[i]));
    return estados;
}

QImage mostrada(QWidget &janela)
{
    janela.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&janela)) << janela.objectName().toStdString();
    QImage imagem = janela.grab().toImage();
    janela.hide();
    return imagem;
}

TEST(Capturas, EveryWindowOfTheShellDrawsItself)
{
    const char *pasta = std::getenv("VK_CAPTURAS");
    teste::JanelaPrincipal principal;
    ASSERT_TRUE(principal.mostra());
    auto *calibracao = principal.janela->findChild<vk::TBtnImage *>("BtnImage3");
    ASSERT_NE(calibracao, nullptr);

    vk::TfrmIniciando iniciando;
    iniciando.marcaPasso(1);
    iniciando.progresso(50);
    vk::TfrmSobre sobre(QStringList{"Detecção de anéis por gradiente radial", "2.3.0"}, std::nullopt);
    vk::AjudaHtml ajuda(QStringLiteral(VK_AJUDA));

    struct Captura {
        const char *arquivo;
        std::function<QImage()> desenha;
        QSize tamanho;  // empty: the window chooses
        int minimoCores;
    };
    const Captura capturas[] = {
        {"principal.png", [&] { return principal.janela->palco()->grab().toImage(); }, {800, 600}, 64},
        {"botoes.png", estadosDoBotao, {520, 50}, 32},
        {"botao_foco.png",
         [&] {
             // Focus needs an active window; without a window manager and
             // under load the X server may not have activated it yet.
             QApplication::setActiveWindow(calibracao->window());
             calibracao->setFocus(Qt::TabFocusReason);
             EXPECT_TRUE(QTest::qWaitFor([&] { return calibracao->hasFocus(); }));
             return calibracao->grab().toImage();
         },
         {122, 33}, 16},
        {"iniciando.png", [&] { return mostrada(iniciando); }, {380, 116}, 16},
        {"sobre.png", [&] { return mostrada(sobre); }, {}, 16},
        {"ajuda.png",
         [&]() -> QImage {
             ajuda.abreContexto(principal.janela.get(), vk::kAjudaPrincipal, 7);
             if (ajuda.janela() == nullptr || !QTest::qWaitForWindowExposed(ajuda.janela())) return {};
             return ajuda.janela()->grab().toImage();
         },
         {}, 16},
    };
    for (const Captura &c : capturas) {
        SCOPED_TRACE(c.arquivo);
        const QImage imagem = c.desenha();
        ASSERT_FALSE(imagem.isNull());
        if (!c.tamanho.isEmpty()) {
            EXPECT_EQ(imagem.size(), c.tamanho);
        }
        EXPECT_GE(cores(imagem), c.minimoCores);
        if (pasta != nullptr) {
            EXPECT_TRUE(imagem.save(QString::fromLocal8Bit(pasta) + "/" + c.arquivo));
        }
    }
}

}  // namespace
