// Scale legends and the browser thumbnail with its bitmap.
#include "Entradas.h"
#include "Legendas.h"
#include "Mapas.h"
#include "Miniatura.h"
#include "SessaoTeste.h"
#include "Sobreposicoes.h"
#include "Texto.h"

#include <QPainter>

#include "vkfluxo.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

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

// Text as a fixed-point number with two decimals, by the C library.
QString DuasCasas(double v)
{
    char texto[64];
    std::snprintf(texto, sizeof texto, "%.2f", v);
    return QString::fromLatin1(texto);
}

// The four legends as the window and the report draw them, with their
// geometry worked out from the legend rule by hand: row height h, the top
// and bottom of row 0 (every further row h lower), the box's left edge and
// its excluded right edge, where the level and radius texts start and how
// far their top sits from the box's top.
struct GeometriaLegenda {
    const char *nome;
    bool absoluta;
    int x1, y1, x2, y2, fonte;
    QRgb texto, contorno, fundo;
    int h, topo0, base0, esquerda, direita, xNivel, xRaio, dyTexto;
};

const GeometriaLegenda kLegendas[] = {
    // h = round(355 / 15) = 24, t = round(5 + 2.4) = 7, b = round(5 + 21.6) = 27,
    // boxes round(44.6) = 45 to round(65.4) = 65, levels at round(73.2), radii at 42 - 36.
    {"tela padrão", false, 42, 5, 68, 360, 9, qRgb(255, 255, 0), qRgb(255, 255, 255), qRgb(0, 0, 0),
     24, 7, 27, 45, 65, 73, 6, 1},
    // h = round(455 / 15) = 30, t = 10 + 3, b = 10 + 27, boxes 48 to 72,
    // levels at 45 + 36, radii at 45 - 40.
    {"relatório padrão", false, 45, 10, 75, 465, 10, qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(255, 255, 255),
     30, 13, 37, 48, 72, 81, 5, 1},
    // h = round(355 / 25) = 14, t = round(5 + 1.4) = 6, b = 5 + 14; boxes
    // reach x2; texts one pixel above the box.
    {"tela absoluta", true, 42, 5, 68, 360, 9, qRgb(255, 255, 0), qRgb(255, 255, 255), qRgb(0, 0, 0),
     14, 6, 19, 45, 68, 73, 6, -1},
    // h = round(450 / 25) = 18, t = round(15 + 1.8) = 17, b = 15 + 18, radii at 45 - 36.
    {"relatório absoluto", true, 45, 15, 75, 465, 9, qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(255, 255, 255),
     18, 17, 33, 48, 75, 81, 9, -1},
};

TEST(Legendas, TextosCaixasEDestaqueNosLugaresDaRegra)
{
    auto s = teste::SessaoComTabela([](int, int) { return 43.0; });
    for (int i = 0; i < kClassesPadrao; ++i) s->Escala.RaiosPadrao[i] = 337.5 / s->Escala.NiveisPadrao[i];
    for (const auto &g : kLegendas) {
        const int linhas = g.absoluta ? kClassesAbsolutas : kClassesPadrao;
        const double *niveis = g.absoluta ? s->NiveisAbsolutos.data() : s->Escala.NiveisPadrao.data();
        const double *raios = g.absoluta ? s->RaiosAbsolutos.data() : s->Escala.RaiosPadrao.data();
        const CorRGB *paleta = g.absoluta ? s->PaletaAbsoluta.data() : s->PaletaPadrao.data();
        for (const int destaque : {0, 1, linhas / 2 + 1, linhas}) {
            const EstiloLegenda estilo{"Arial", g.fonte, QColor::fromRgb(g.texto), QColor::fromRgb(g.contorno), 1};
            QImage legenda(140, 480, QImage::Format_ARGB32);
            legenda.fill(g.fundo);
            if (g.absoluta)
                DesenhaEscalaAbsoluta(legenda, g.x1, g.y1, g.x2, g.y2, destaque, niveis, raios, estilo, paleta);
            else
                DesenhaEscala(legenda, g.x1, g.y1, g.x2, g.y2, destaque, niveis, raios, false, estilo, paleta);

            // The texts and the highlight's frame, drawn where they belong.
            QImage esperada(legenda.size(), QImage::Format_ARGB32);
            esperada.fill(g.fundo);
            {
                QPainter p(&esperada);
                p.setFont(FonteMapa("Arial", g.fonte));
                p.setPen(QColor::fromRgb(g.texto));
                for (int i = 0; i < linhas; ++i) {
                    const int t = g.topo0 + i * g.h;
                    TextoEm(p, g.xNivel, t + g.dyTexto, DuasCasas(niveis[linhas - 1 - i]));
                    TextoEm(p, g.xRaio, t + g.dyTexto, DuasCasas(raios[linhas - 1 - i]));
                }
            }
            if (destaque > 0) {
                // Row of class `destaque`, framed from (xRaio - 3, t - 1) to
                // (x2 + 5 x size, b + 1), right and bottom edges excluded.
                const int i = linhas - destaque;
                const int esq = g.xRaio - 3, dir = g.x2 + 5 * g.fonte - 1;
                const int topo = g.topo0 + i * g.h - 1, base = g.base0 + i * g.h;
                for (int x = esq; x <= dir; ++x) esperada.setPixel(x, topo, g.texto), esperada.setPixel(x, base, g.texto);
                for (int y = topo; y <= base; ++y) esperada.setPixel(esq, y, g.texto), esperada.setPixel(dir, y, g.texto);
            }
            // Texts and frame in the text colour, compared beside the boxes
            // (on the report the outlines share that colour).
            int erros = 0, pixelsTexto = 0;
            for (int y = 0; y < legenda.height(); ++y)
                for (int x = 0; x < legenda.width(); ++x) {
                    if (x >= g.esquerda && x < g.direita) continue;
                    const bool e = esperada.pixel(x, y) == g.texto;
                    pixelsTexto += e;
                    if ((legenda.pixel(x, y) == g.texto) != e && erros++ < 5)
                        ADD_FAILURE() << g.nome << " destaque " << destaque << ": pixel " << x << "," << y;
                }
            EXPECT_GT(pixelsTexto, 40 * linhas) << g.nome;

            // Each box: outline on its edges, its class's colour inside.
            for (int i = 0; i < linhas && erros < 5; ++i) {
                const int t = g.topo0 + i * g.h, b = g.base0 + i * g.h;
                const QRgb cheio = PixelDe(paleta[linhas - 1 - i]);
                for (int y = t; y < b; ++y)
                    for (int x = g.esquerda; x < g.direita; ++x) {
                        const bool borda = x == g.esquerda || x == g.direita - 1 || y == t || y == b - 1;
                        const QRgb esperado = borda ? g.contorno : cheio;
                        if (legenda.pixel(x, y) != esperado && erros++ < 5)
                            ADD_FAILURE() << g.nome << " caixa " << i << ": pixel " << x << "," << y;
                    }
                // Nothing right of the box or just below it.
                if (legenda.pixel(g.direita, t + 1) != g.fundo && erros++ < 5)
                    ADD_FAILURE() << g.nome << " direita da caixa " << i;
                const bool moldura = destaque == linhas - i || destaque == linhas - i - 1;
                if (!moldura && legenda.pixel(g.esquerda + 2, b) != g.fundo && erros++ < 5)
                    ADD_FAILURE() << g.nome << " abaixo da caixa " << i;
            }
        }
    }
}

TEST(Miniatura, RotulosCirculoECruzNosRaiosECoresDoModulo)
{
    // Over the colour map at scale 1 centred on (320, 240): black angle
    // labels of size 7 at radius R, one black pixel every 5 degrees at
    // radius r, and the cross of arm 4 inverting what lies under it. The
    // map (43 D everywhere, 250 px of reach) lies under all of them.
    constexpr double pi = 3.14159265358979323846;
    const struct { Modulo modulo; QRgb fundo; int R, r; } casos[] = {
        {Modulo::Axial, 0xFF000000u, 200, 200}, {Modulo::Tangencial, 0xFFFFFFFFu, 170, 160}};
    for (const auto &c : casos) {
        auto s = teste::SessaoComTabela([](int, int) { return 43.0; }, 250);
        s->ModuloMapa = c.modulo;
        const QImage miniatura = DesenhaMiniatura(*s);

        QImage esperada(640, 480, QImage::Format_ARGB32);
        DesenhaMapaCor(*s, esperada, 640, 480, 1.0, 320, 240, c.fundo);
        {
            QPainter p(&esperada);
            p.setFont(FonteMapa("Arial", 7));
            p.setPen(Qt::black);
            for (int f = 0; f <= 340; f += 20) {
                const double a = f * pi / 180;
                const int x = 320 + int(std::nearbyint(c.R * std::cos(a))) - (f > 90 && f < 270 ? 10 : 0);
                const int y = 240 + int(std::nearbyint(c.R * std::sin(a))) - 6;
                TextoEm(p, x, y, QString::number(f == 0 ? 0 : 360 - f));
            }
        }
        for (int g = 0; g <= 360; g += 5) {
            const double a = g * pi / 180;
            esperada.setPixel(320 + int(std::nearbyint(c.r * std::cos(a))), 240 + int(std::nearbyint(c.r * std::sin(a))),
                              0xFF000000u);
        }
        for (int i = 1; i <= 4; ++i)
            for (const QPoint braco : {QPoint(320, 240 - i), QPoint(320, 240 + i), QPoint(320 - i, 240), QPoint(320 + i, 240)})
                esperada.setPixel(braco, esperada.pixel(braco) ^ 0x00FFFFFFu);

        int erros = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (miniatura.pixel(x, y) != esperada.pixel(x, y) && erros++ < 5)
                    ADD_FAILURE() << int(c.modulo) << ": pixel " << x << "," << y;
        // The circle passes over the map: its dots are black on the map's green.
        EXPECT_EQ(miniatura.pixel(320 + c.r, 240), 0xFF000000u);
        EXPECT_EQ(miniatura.pixel(320, 240 - 4), PixelDe(kPaletaPadrao[7]) ^ 0x00FFFFFFu);
    }
}

TEST(Miniatura, ExameComPotenciaImplausivelDaMiniaturaSemMapa)
{
    // The browser's preview of an exam with one ring of 1e26 D, or every
    // ring at 1e300 D: the call returns, with a zero result and a thumbnail
    // that holds only its marks (background, black labels and circle, the
    // cross inverting the background).
    const struct { int linha, ponto; double potencia; } exames[] = {{0, 3, 1e26}, {-1, 0, 1e300}};
    const struct { Modulo modulo; QRgb fundo; } modulos[] = {{Modulo::Axial, 0xFF000000u}, {Modulo::Tangencial, 0xFFFFFFFFu}};
    for (const auto &e : exames) {
        auto arrays = std::make_unique<Sessao>();
        teste::Esfera({arrays->MatAnel1, arrays->MatAnel2, arrays->MatAng}, 43.0);
        for (int m = 0; m < kMeridianos; ++m)
            for (int j = 0; j < VK_PONTOS_ANEL; ++j)
                if (e.linha < 0 || (m == e.linha && j == e.ponto)) arrays->MatAnel1[m][j] = e.potencia;
        for (const auto &m : modulos) {
            FluxoMemoria saida;
            TResultadoVisualizar resultado;
            resultado.MaiorDioptria = -1;
            ArgumentosVisualizar a;
            a.Saida = saida.fluxo();
            a.CentroX = 320;
            a.CentroY = 240;
            a.MatAnel1 = &arrays->MatAnel1;
            a.MatAnel2 = &arrays->MatAnel2;
            a.MatAng = &arrays->MatAng;
            a.Resultado = &resultado;
            a.FatorCorrecao = 0.02;
            EXPECT_EQ(ExecutaVisualizar(m.modulo, a), 0) << e.potencia;
            EXPECT_EQ(resultado.MaiorDioptria, 0) << e.potencia;
            EXPECT_EQ(resultado.KCurvo, 0) << e.potencia;
            QImage miniatura;
            ASSERT_TRUE(miniatura.loadFromData(saida.dados().data(), int(saida.dados().size()), "BMP"));
            std::set<QRgb> cores;
            for (const QRgb c : teste::Cores(miniatura)) cores.insert(c | 0xFF000000u);
            EXPECT_EQ(cores, (std::set<QRgb>{0xFF000000u, 0xFFFFFFFFu})) << e.potencia;
            EXPECT_EQ(miniatura.pixel(5, 5) | 0xFF000000u, m.fundo);
        }
    }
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
