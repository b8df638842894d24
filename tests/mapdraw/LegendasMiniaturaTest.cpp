// Scale legends and the browser thumbnail with its bitmap.
#include "Legendas.h"
#include "Mapas.h"
#include "Miniatura.h"
#include "SessaoTeste.h"

#include <gtest/gtest.h>

namespace vk::mapa {
namespace {

TEST(Legendas, LinhasDaEscalaPadraoDeCimaParaBaixo)
{
    auto s = teste::SessaoComTabela([](int, int) { return 43.0; });
    const QImage legenda = LegendaPadraoTela(*s, 0);
    // Rows of 24 px from y = 5: box of row i from round(5 + 24i + 2.4).
    for (int i = 0; i < kClassesPadrao; ++i) {
        const int meio = 5 + 24 * i + 12;
        EXPECT_EQ(legenda.pixel(55, meio), PixelDe(kPaletaPadrao[14 - i])) << i;
        EXPECT_EQ(legenda.pixel(45, meio), qRgb(255, 255, 255)) << i;  // outline
        EXPECT_EQ(legenda.pixel(44, meio), qRgb(0, 0, 0)) << i;
    }
}

TEST(Legendas, DestaqueEmolduraSoALinhaDaClasse)
{
    auto s = teste::SessaoComTabela([](int, int) { return 43.0; });
    for (const int destaque : {0, 1, 8, 15, 16}) {
        const QImage legenda = LegendaPadraoTela(*s, destaque);
        // The frame's left edge runs at x = round(42 - 4 x 9) - 3 = 3.
        for (int i = 0; i < kClassesPadrao; ++i) {
            const bool emoldurada = legenda.pixel(3, 5 + 24 * i + 12) == qRgb(255, 255, 0);
            EXPECT_EQ(emoldurada, destaque == 15 - i) << "destaque " << destaque << " linha " << i;
        }
    }
    const QImage absoluta = LegendaAbsolutaTela(*s, 25);
    EXPECT_EQ(absoluta.pixel(3, 5 + 7), qRgb(255, 255, 0));
    EXPECT_NE(absoluta.pixel(3, 5 + 14 + 7), qRgb(255, 255, 0));
}

TEST(Legendas, ColunaDeRaiosSoQuandoPedida)
{
    // The radii start at x = round(42 - 4 x 9) = 6, left of the boxes at 45.
    auto s = teste::SessaoComTabela([](int, int) { return 43.0; });
    const auto temTexto = [](const QImage &imagem) {
        for (int y = 0; y < imagem.height(); ++y)
            for (int x = 0; x < 40; ++x)
                if (imagem.pixel(x, y) != qRgb(0, 0, 0)) return true;
        return false;
    };
    for (const bool semRaios : {false, true}) {
        QImage imagem(115, 369, QImage::Format_ARGB32);
        imagem.fill(0xFF000000u);
        DesenhaEscala(imagem, 42, 5, 68, 360, 0, s->Escala.NiveisPadrao.data(), s->Escala.RaiosPadrao.data(),
                      semRaios, EstiloLegenda{}, s->PaletaPadrao.data());
        EXPECT_EQ(temTexto(imagem), !semRaios);
    }
}

TEST(Legendas, EscalaAbsolutaTemVinteECincoLinhasQueSeTocam)
{
    auto s = teste::SessaoComTabela([](int, int) { return 43.0; });
    const QImage legenda = LegendaAbsolutaTela(*s, 0);
    for (int i = 0; i < kClassesAbsolutas; ++i)
        EXPECT_EQ(legenda.pixel(57, 5 + 14 * i + 8), PixelDe(kPaletaAbsoluta[24 - i])) << i;
}

TEST(Miniatura, FundoDoModuloEBitmapDe32Bits)
{
    const struct { Modulo modulo; QRgb fundo; } casos[] = {
        {Modulo::Axial, 0xFF000000u}, {Modulo::Tangencial, 0xFFFFFFFFu}};
    for (const auto &c : casos) {
        auto s = teste::SessaoComTabela([](int, int) { return 43.0; }, 150);
        s->ModuloMapa = c.modulo;
        const QImage miniatura = DesenhaMiniatura(*s);
        ASSERT_EQ(miniatura.size(), QSize(640, 480));
        EXPECT_EQ(miniatura.pixel(5, 5), c.fundo);
        EXPECT_EQ(miniatura.pixel(321 + 100, 241), PixelDe(kPaletaPadrao[7]));  // map centred at 320, 240

        const auto bmp = BitmapWindows32(miniatura);
        ASSERT_EQ(bmp.size(), 54u + 640 * 480 * 4);
        EXPECT_EQ(bmp[0], 'B');
        EXPECT_EQ(bmp[1], 'M');
        EXPECT_EQ(bmp[28], 32);  // bits per pixel
        QImage lida;
        ASSERT_TRUE(lida.loadFromData(bmp.data(), int(bmp.size()), "BMP"));
        ASSERT_EQ(lida.size(), miniatura.size());
        for (int y = 0; y < 480; y += 7)
            for (int x = 0; x < 640; x += 7)
                ASSERT_EQ(lida.pixel(x, y) | 0xFF000000u, miniatura.pixel(x, y)) << x << "," << y;
    }
}

}  // namespace
}  // namespace vk::mapa
