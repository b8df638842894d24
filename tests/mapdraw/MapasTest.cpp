// Map pictures: pixel geometry against the meridian convention, the
// measured area's edge, the one-pixel offset, colours by class, the numeric
// map, composition over the photograph, and whole exams (sphere, toric).
#include "Curvatura.h"
#include "Escalas.h"
#include "Mapas.h"
#include "Paginas.h"
#include "SessaoTeste.h"
#include "Texto.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace vk::mapa {
namespace {

using teste::Cores;
using teste::SessaoComTabela;

inline constexpr QRgb kPreto = 0xFF000000u;

// The threshold map paints a power of 40 blue and 50 red (threshold 45):
// one bit of information per pixel.
QImage MapaDeBits(const Sessao &s, int largura, int altura, double escala, int cx, int cy)
{
    QImage imagem = NovoMapa(largura, altura);
    DesenhaMapaLimiar(s, imagem, largura, altura, escala, cx, cy);
    return imagem;
}

TEST(Mapas, CadaPixelTomaOMeridianoEORaioDaSuaPosicao)
{
    // Nine pictures give each pixel's meridian bit by bit, nine more its
    // radius index; both must match the convention at the pixel's place,
    // one pixel left and up of where it is written.
    const struct { int largura, altura; double escala; int cx, cy; double alcance; } casos[] = {
        {640, 480, 1.0, 320, 240, 400}, {493, 370, 0.77, 246, 185, 400}, {493, 370, 0.77, 90, 330, 400},
        {493, 370, 0.77, 246, 185, 150.3},  // every meridian stops at index 150
    };
    for (const auto &c : casos) {
        std::vector<int> meridiano(size_t(c.largura) * c.altura, 0), raio(meridiano.size(), 0);
        std::vector<bool> pintado(meridiano.size(), false);
        for (int bit = 0; bit < 9; ++bit) {
            for (int qual = 0; qual < 2; ++qual) {
                auto s = SessaoComTabela([&](int m, int k) { return (((qual ? k : m + 1) >> bit) & 1) ? 40.0 : 50.0; },
                                         c.alcance);
                s->Limiar.Position = 90;
                const QImage imagem = MapaDeBits(*s, c.largura, c.altura, c.escala, c.cx, c.cy);
                const QRgb azul = PixelDe(s->PaletaPadrao[0]);
                for (int y = 0; y < c.altura; ++y)
                    for (int x = 0; x < c.largura; ++x) {
                        const QRgb p = imagem.pixel(x, y);
                        const size_t i = size_t(y) * c.largura + x;
                        pintado[i] = p != kPreto;
                        if (p == azul) (qual ? raio : meridiano)[i] |= 1 << bit;
                    }
            }
        }
        int erros = 0;
        for (int y = 0; y < c.altura && erros < 5; ++y)
            for (int x = 0; x < c.largura && erros < 5; ++x) {
                const size_t i = size_t(y) * c.largura + x;
                const int dx = x - 1 - c.cx, dy = y - 1 - c.cy;
                const int k = int(std::nearbyint(std::sqrt(double(dx * dx + dy * dy)) / c.escala));
                const bool esperado = x >= 1 && y >= 1 && k <= 300 && k < int(c.alcance);
                if (pintado[i] != esperado) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " pintado " << pintado[i];
                    ++erros;
                } else if (esperado && (meridiano[i] != MeridianoDaDirecao(dx, dy) || raio[i] != k)) {
                    ADD_FAILURE() << "pixel " << x << "," << y << ": meridiano " << meridiano[i] << " (esperado "
                                  << MeridianoDaDirecao(dx, dy) << "), raio " << raio[i] << " (esperado " << k << ")";
                    ++erros;
                }
            }
    }
}

TEST(Mapas, OLimiteExternoDoMeridianoNaoEPintado)
{
    // The right-hand meridian (360) reaches 100.7 px: index 99 is drawn,
    // index 100 is not. Geometric (cx + d, cy) is written at (cx + d + 1, cy + 1).
    auto s = SessaoComTabela([](int, int) { return 43.0; }, 100.7);
    QImage imagem = NovoMapa(640, 480);
    DesenhaMapaCor(*s, imagem, 640, 480, 1.0, 200, 200, kPreto);
    const struct { int d; bool pintado; } casos[] = {{0, true}, {99, true}, {100, false}, {101, false}};
    for (const auto &c : casos)
        EXPECT_EQ(imagem.pixel(200 + c.d + 1, 201) != kPreto, c.pintado) << "d = " << c.d;
}

TEST(Mapas, LinhasSemAnelValidoOuComPotenciaNulaNaoPintam)
{
    const struct { int ultimo; double potencia; } casos[] = {{-1, 43}, {16, 0}, {16, -2}};
    for (const auto &c : casos) {
        auto s = SessaoComTabela([&](int, int) { return c.potencia; });
        for (auto &a : s->MatAng) a = c.ultimo;
        QImage imagem = NovoMapa(200, 200);
        DesenhaMapaCor(*s, imagem, 200, 200, 1.0, 100, 100, kPreto);
        EXPECT_EQ(Cores(imagem), std::set<QRgb>{kPreto}) << c.ultimo << " " << c.potencia;
    }
}

// A last index above 16 is read as 16, as the table and the scales read it.
TEST(Mapas, UltimoIndiceAcimaDe16ELidoComo16)
{
    auto s = SessaoComTabela([](int, int) { return 43.0; });
    for (auto &a : s->MatAng) a = 16;
    QImage referencia = NovoMapa(200, 200);
    DesenhaMapaCor(*s, referencia, 200, 200, 1.0, 100, 100, kPreto);
    for (int ultimo : {17, 1000}) {
        for (auto &a : s->MatAng) a = ultimo;
        QImage imagem = NovoMapa(200, 200);
        DesenhaMapaCor(*s, imagem, 200, 200, 1.0, 100, 100, kPreto);
        EXPECT_EQ(imagem, referencia) << ultimo;
    }
}

TEST(Mapas, CoresPorClassePadraoAbsolutaELimiar)
{
    // Half the picture at 41.0 (standard class 4 around 43, absolute 12),
    // half at 47.5 (class 15, absolute 18); threshold 44.
    auto s = SessaoComTabela([](int m, int) { return m < 180 ? 41.0 : 47.5; });
    s->Limiar.Position = 88;
    const QPoint abaixo(101, 101 + 50), acima(101, 101 - 50);  // rows 90 and 270
    QImage cor = NovoMapa(200, 200), absoluto = NovoMapa(200, 200), limiar = NovoMapa(200, 200);
    DesenhaMapaCor(*s, cor, 200, 200, 1.0, 100, 100, kPreto);
    DesenhaMapaAbsoluto(*s, absoluto, 200, 200, 1.0, 100, 100);
    DesenhaMapaLimiar(*s, limiar, 200, 200, 1.0, 100, 100);
    EXPECT_EQ(cor.pixel(abaixo), PixelDe(kPaletaPadrao[3]));
    EXPECT_EQ(cor.pixel(acima), PixelDe(kPaletaPadrao[14]));
    EXPECT_EQ(absoluto.pixel(abaixo), PixelDe(kPaletaAbsoluta[11]));
    EXPECT_EQ(absoluto.pixel(acima), PixelDe(kPaletaAbsoluta[17]));
    EXPECT_EQ(limiar.pixel(abaixo), PixelDe(kPaletaPadrao[0]));
    EXPECT_EQ(limiar.pixel(acima), PixelDe(kPaletaPadrao[14]));
    // Outside the measured area: the colour map's background, the absolute
    // map's opaque black, the threshold map's untouched picture.
    DesenhaMapaCor(*s, cor, 200, 200, 1.0, 100, 100, 0xFFFFFFFFu);
    EXPECT_EQ(cor.pixel(0, 0), 0xFFFFFFFFu);
    absoluto.fill(0xFFFFFFFFu);
    DesenhaMapaAbsoluto(*s, absoluto, 200, 200, 1.0, 100, 100);
    EXPECT_EQ(absoluto.pixel(0, 0), kPreto);
}

TEST(Mapas, MapaNumericoPulaOAnelDe20ECorPelaClasse)
{
    auto s = SessaoComTabela([](int, int) { return 43.0; }, 150);
    QImage imagem = NovoMapa(493, 370);
    DesenhaMapaNumerico(*s, imagem, 7, 0.77, 246, 185);
    const QRgb esperada = PixelDe(kPaletaPadrao[7]);
    EXPECT_EQ(Cores(imagem), (std::set<QRgb>{kPreto, esperada}));
    // Along meridian 360 (to the right): labels at d = 0 and 40, none at 20.
    const auto temTexto = [&](int x0, int y0) {
        for (int y = y0; y < y0 + 12; ++y)
            for (int x = x0; x < x0 + 10; ++x)
                if (imagem.pixel(x, y) != kPreto) return true;
        return false;
    };
    EXPECT_TRUE(temTexto(246 - 4, 185 - 4));
    EXPECT_FALSE(temTexto(246 + 20 - 4 + 8, 185 - 4 + 1));
    EXPECT_TRUE(temTexto(246 + 40 - 4, 185 - 4));
    // The loop bound is the reach times the scale: 150 x 0.77 = 115.5, so
    // d = 100 is written and d = 120 is not.
    EXPECT_TRUE(temTexto(246 + 100 - 4, 185 - 4));
    EXPECT_FALSE(temTexto(246 + 120 - 4, 185 - 4));

    // A centre at either end of the int range puts every number off the
    // picture, without overflowing on the way.
    for (const int extremo : {2147483647, -2147483647 - 1}) {
        QImage longe = NovoMapa(100, 100);
        DesenhaMapaNumerico(*s, longe, 7, 0.77, extremo, extremo);
        EXPECT_EQ(Cores(longe), std::set<QRgb>{kPreto}) << extremo;
    }
}

TEST(Mapas, MapaNumericoEscreveAsPotenciasArredondadasNosSeusLugares)
{
    // Powers that differ by meridian and distance, with ties (40.5 -> 40,
    // 45.5 -> 46) and near-ties (41.49 -> 41): each number is the power
    // rounded to an integer (ties to even), in its standard class's colour
    // (levels 39.5 .. 46.5 every 0.5), its top-left corner 4 px left and up
    // of (cx + d cos a, cy + d sin a) with a in the module's degrees of
    // 3.14159 / 180, for d = 0, 40, 60, ... up to the reach x 0.77.
    const auto potencia = [](int linha, int k) {
        const double base[] = {38.0, 39.25, 40.5, 41.49, 42.5, 43.5, 45.5, 47.01};
        return base[(linha + k / 20) % 8] + 0.5 * ((k / 20) % 3);
    };
    const struct { int cx, cy; double alcance; } casos[] = {{246, 185, 250}, {120, 250, 150}};
    for (const auto &c : casos) {
        auto s = SessaoComTabela(potencia, c.alcance);
        QImage imagem = NovoMapa(493, 370);
        DesenhaMapaNumerico(*s, imagem, 7, 0.77, c.cx, c.cy);

        QImage esperada = NovoMapa(493, 370);
        int numeros = 0;
        {
            QPainter p(&esperada);
            p.setFont(FonteMapa("Arial", 7));
            for (int m = 360; m >= 20; m -= 20) {
                const double a = m * 3.14159 / 180;
                for (int d = 0; d <= c.alcance * 0.77; d += (d == 0 ? 40 : 20)) {
                    const double v = potencia(m - 1, d);
                    int classe = 1;
                    for (int i = 1; i < kClassesPadrao; ++i) classe += v >= 43 + (i - 7) * 0.5;
                    const CorRGB cor = kPaletaPadrao[classe - 1];
                    p.setPen(QColor(cor.r, cor.g, cor.b));
                    char texto[16];
                    std::snprintf(texto, sizeof texto, "%.0f", v);  // ties to even
                    TextoEm(p, int(std::nearbyint(c.cx + d * std::cos(a))) - 4,
                            c.cy + int(std::nearbyint(d * std::sin(a))) - 4, texto);
                    ++numeros;
                }
            }
        }
        EXPECT_GT(numeros, 18 * 4);
        int erros = 0;
        for (int y = 0; y < 370; ++y)
            for (int x = 0; x < 493; ++x)
                if (imagem.pixel(x, y) != esperada.pixel(x, y) && erros++ < 5)
                    ADD_FAILURE() << c.cx << "," << c.cy << ": pixel " << x << "," << y;
    }
}

TEST(Mapas, ComporMapaPretoETransparente)
{
    QImage nu = NovoMapa(493, 370);
    nu.setPixel(10, 10, 0xFF123456u);
    const struct { bool foto; QRgb fundo; } casos[] = {{false, 0xFFFFFFFFu}, {true, 0xFF808080u}};
    for (const auto &c : casos) {
        QImage visivel = NovoMapa(493, 369);
        visivel.fill(0xFFFFFFFFu);
        QImage foto(640, 480, QImage::Format_RGB32);
        foto.fill(0xFF808080u);
        ComporMapa(nu, visivel, c.foto ? &foto : nullptr);
        EXPECT_EQ(visivel.pixel(10, 10), 0xFF123456u);
        EXPECT_EQ(visivel.pixel(11, 10), c.fundo);
        EXPECT_EQ(visivel.pixel(492, 368), c.fundo);
    }
}

TEST(Mapas, EsferaTemUmaSoCor)
{
    auto s = teste::SessaoDoExame([](teste::ArraysExame e) { teste::Esfera(e, 43.0); });
    const auto cores = Cores(MapaNu(*s, TipoMapa::Cor));
    EXPECT_EQ(cores, (std::set<QRgb>{kPreto, PixelDe(kPaletaPadrao[7])}));
}

TEST(Mapas, ToricoMostraGravataAoLongoDoEixoMaisCurvo)
{
    // Sampled 80 px from the centre on the screen map: along the steep axis
    // (and opposite) the class is high, across it low.
    constexpr double pi = 3.14159265358979323846;
    for (const double eixo : {0.0, 30.0, 90.0, 135.0}) {
        auto s = teste::SessaoDoExame([&](teste::ArraysExame e) { teste::Torico(e, eixo, 43.0, 3.0); });
        const QImage mapa = MapaNu(*s, TipoMapa::Cor);
        const int cx = CentroTela(s->CentroX) + 1, cy = CentroTela(s->CentroY) + 1;
        const auto classe = [&](double angulo) {
            const double a = angulo * pi / 180;
            const QRgb p = mapa.pixel(cx + int(std::lround(80 * std::cos(a))), cy - int(std::lround(80 * std::sin(a))));
            for (int i = 0; i < kClassesPadrao; ++i)
                if (PixelDe(kPaletaPadrao[i]) == p) return i + 1;
            return 0;
        };
        EXPECT_GE(classe(eixo), 13) << eixo;
        EXPECT_EQ(classe(eixo), classe(eixo + 180)) << eixo;
        EXPECT_LE(classe(eixo + 90), 3) << eixo;
        EXPECT_EQ(classe(eixo + 90), classe(eixo + 270)) << eixo;
    }
}

}  // namespace
}  // namespace vk::mapa

namespace vk::mapa {
namespace {

TEST(Mapas, EscalaDescendenteOuPlanaSegueARegraDasClasses)
{
    // A custom step of 0 or below: class 15 from the last level up, else 1.
    const struct { double passo, valor; int classe; } casos[] = {
        {-0.5, 39.6, 15}, {-0.5, 39.4, 1}, {-0.5, 46.0, 15}, {0, 42.99, 1}, {0, 43, 15}};
    for (const auto &c : casos) {
        auto s = teste::SessaoComTabela([&](int, int) { return c.valor; });
        for (int i = 0; i < kClassesPadrao; ++i) s->Escala.NiveisPadrao[i] = 43 + (i - 7) * c.passo;
        QImage imagem = NovoMapa(100, 100);
        DesenhaMapaCor(*s, imagem, 100, 100, 1.0, 50, 50, kPreto);
        EXPECT_EQ(imagem.pixel(70, 51), PixelDe(kPaletaPadrao[c.classe - 1])) << c.passo << " " << c.valor;
    }
}

}  // namespace
}  // namespace vk::mapa

namespace vk::mapa {
namespace {

TEST(Mapas, EscalaCentradaMuitoLongeTerminaComAClasseDaRegra)
{
    // A custom centre typed as 600000000000000000, or the scale of an exam
    // with a ring of 1e26 D: the levels collapse into one number and a
    // power of 43 D lies below all of them (class 1), or above all of them
    // when they sit at -1e300 (class 15). NaN levels order nothing: class 1.
    const struct { double centro; int classe; } casos[] = {
        {6e17, 1}, {1.7e22, 1}, {1e300, 1}, {-1e300, 15}, {INFINITY, 1}, {-INFINITY, 15}, {NAN, 1}};
    for (const auto &c : casos) {
        auto s = SessaoComTabela([](int, int) { return 43.0; }, 30);
        for (int i = 0; i < kClassesPadrao; ++i) s->Escala.NiveisPadrao[i] = c.centro + (i - 7) * 1.0;
        QImage imagem = NovoMapa(80, 80);
        DesenhaMapaCor(*s, imagem, 80, 80, 1.0, 40, 40, kPreto);
        EXPECT_EQ(Cores(imagem), (std::set<QRgb>{kPreto, PixelDe(kPaletaPadrao[c.classe - 1])})) << c.centro;
    }
}

TEST(Mapas, CorDoPixelIgualAClasseDoValor)
{
    // Two-decimal powers (looked up) and any other value (classified
    // directly) must get the class of the rule, on both scales.
    std::vector<double> valores;
    for (int c = 2900; c <= 5600; c += 53) valores.push_back(c / 100.0);
    for (double v : {39.99, 40.0, 40.01, 46.49, 46.5, 30.99, 31.0, 53.99, 54.0, 39.999999, 40.0000001, 46.4999999,
                     30.994, 53.995, 1e-9, 1e6})
        valores.push_back(v);
    for (const double v : valores) {
        auto s = teste::SessaoComTabela([&](int, int) { return v; });
        QImage cor = NovoMapa(20, 20), absoluto = NovoMapa(20, 20);
        DesenhaMapaCor(*s, cor, 20, 20, 1.0, 10, 10, kPreto);
        DesenhaMapaAbsoluto(*s, absoluto, 20, 20, 1.0, 10, 10);
        const int padrao = ClasseNosNiveis(s->Escala.NiveisPadrao.data(), kClassesPadrao, v);
        const int abs = ClasseNosNiveis(s->NiveisAbsolutos.data(), kClassesAbsolutas, v);
        ASSERT_EQ(cor.pixel(15, 12), PixelDe(kPaletaPadrao[padrao - 1])) << v;
        ASSERT_EQ(absoluto.pixel(15, 12), PixelDe(kPaletaAbsoluta[abs - 1])) << v;
    }
}

}  // namespace
}  // namespace vk::mapa

namespace vk::mapa {
namespace {

TEST(Paginas, CruzEZonasDeCadaMapaNoPrimeiroDesenho)
{
    // The tangential module's first drawing gives the threshold and absolute
    // maps the small cross and the threshold map no keratometry zones; the
    // numeric map has neither. Read on a map without measured area, so only
    // the overlays show: the cross arm above the centre turns black to white.
    // Zones short of data are left out by the axial module only.
    const struct { Modulo modulo; TipoMapa tipo; bool semDados; int braco; bool zonas; } casos[] = {
        {Modulo::Axial, TipoMapa::Cor, false, 8, true},          {Modulo::Axial, TipoMapa::Limiar, false, 8, true},
        {Modulo::Axial, TipoMapa::Absoluto, false, 8, true},     {Modulo::Axial, TipoMapa::Numerico, false, 0, false},
        {Modulo::Axial, TipoMapa::Cor, true, 8, false},          {Modulo::Tangencial, TipoMapa::Cor, true, 8, true},
        {Modulo::Tangencial, TipoMapa::Cor, false, 8, true},     {Modulo::Tangencial, TipoMapa::Limiar, false, 4, false},
        {Modulo::Tangencial, TipoMapa::Absoluto, false, 4, true}, {Modulo::Tangencial, TipoMapa::Numerico, false, 0, false},
    };
    for (const auto &c : casos) {
        auto s = teste::SessaoComTabela([](int, int) { return 0.0; });
        s->ModuloMapa = c.modulo;
        s->CentroX = 320;
        s->CentroY = 240;
        s->FatorCorrecao = 0.02;
        for (int z = 0; z < kZonas; ++z) {
            s->Ceratometria[z].EixoCurvo = 30;
            s->Ceratometria[z].EixoPlano = 120;
            if (c.semDados) s->Rotulos[z].MaisPlano = kDadosInsuficientes;
        }
        const QImage pagina = ComporPagina(*s, c.tipo, MapaNu(*s, c.tipo), nullptr, OpcoesDaSessao(*s));
        const int cx = CentroTela(320), cy = CentroTela(240);
        int braco = 0;
        while (braco < 12 && pagina.pixel(cx, cy - braco - 1) == 0xFFFFFFFFu) ++braco;
        EXPECT_EQ(braco, c.braco) << int(c.modulo) << " " << int(c.tipo);
        EXPECT_EQ(Cores(pagina).count(qRgb(200, 200, 200)) == 1, c.zonas) << int(c.modulo) << " " << int(c.tipo);
    }
}

}  // namespace
}  // namespace vk::mapa
