// Overlays: angle labels, centre cross, keratometry zones, grid, pupil and
// probe marks, on plain pictures.
#include "Mapas.h"
#include "Sobreposicoes.h"
#include "Texto.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <memory>

namespace vk::mapa {
namespace {

// Opaque black. The checks below treat it as the colour of an untouched pixel on a fresh NovoMapa
// canvas.
constexpr QRgb kPreto = 0xFF000000u;

// Compares pixel by pixel over r with both edges included, because QRect's right() and bottom()
// are the last column and row, not one past them. r must lie inside both pictures.
bool MesmaRegiao(const QImage &a, const QImage &b, QRect r)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return false;
    return true;
}

// Counts the differing pixels over a's size, so b must be at least as large. The tests use it both
// as "something was drawn" (> 0) and as an exact count, such as 4 x arm for the centre cross.
int Diferentes(const QImage &a, const QImage &b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

TEST(Sobreposicoes, RotulosMostramOAnguloOftalmico)
{
    // Each label, drawn alone where it belongs, must match what the full set
    // draws there: text and place (left half 10 px further left).
    const int cx = 246, cy = 184, r = 170;
    QImage todos = NovoMapa(493, 369);
    RotulosAngulo(todos, r, cx, cy, 7, Qt::yellow);
    // Each anchor places ophthalmic angle a at screen angle 360 - a, since screen y grows
    // downward, and 6 px above that point. Labels on the left half move 10 px further left. For
    // example, "100" at 260 degrees: lround(170 x cos 260) = -30, so x = 246 - 30 - 10 = 206;
    // lround(170 x sin 260) = -167, so y = 184 - 167 - 6 = 11.
    const struct { const char *texto; int x, y; } casos[] = {
        {"0", cx + r, cy - 6},
        {"180", cx - r - 10, cy - 6},
        {"100", cx + int(std::lround(r * std::cos(260 * M_PI / 180))) - 10, cy + int(std::lround(r * std::sin(260 * M_PI / 180))) - 6},
        {"80", cx + int(std::lround(r * std::cos(280 * M_PI / 180))), cy + int(std::lround(r * std::sin(280 * M_PI / 180))) - 6},
        {"260", cx + int(std::lround(r * std::cos(100 * M_PI / 180))) - 10, cy + int(std::lround(r * std::sin(100 * M_PI / 180))) - 6},
        {"340", cx + int(std::lround(r * std::cos(20 * M_PI / 180))), cy + int(std::lround(r * std::sin(20 * M_PI / 180))) - 6},
    };
    for (const auto &c : casos) {
        // Draws only this label, with the same font size and pen as the full set. The inner braces
        // end the QPainter before the picture is read.
        QImage um = NovoMapa(493, 369);
        {
            QPainter p(&um);
            p.setFont(FonteMapa("Arial", 7));
            p.setPen(Qt::yellow);
            TextoEm(p, c.x, c.y, c.texto);
        }
        // Checks that the single label drew something. Without this, the region check could pass
        // with both pictures blank there.
        EXPECT_GT(Diferentes(um, NovoMapa(493, 369)), 0) << c.texto;
        // The window starts 2 px left of the anchor and is 24 px wide and 12 px tall. Any other
        // label in the full set that reaches into it makes the comparison fail.
        EXPECT_TRUE(MesmaRegiao(um, todos, QRect(c.x - 2, c.y, 24, 12))) << c.texto;
    }
}

TEST(Sobreposicoes, CruzInverteOsBracosENaoOCentro)
{
    for (const int braco : {4, 8}) {
        QImage imagem = NovoMapa(50, 50);
        imagem.fill(0xFF204060u);
        const QImage antes = imagem;
        CruzCentro(imagem, 25, 25, braco);
        // Each of the four arms has braco pixels and the centre is left alone: 16 pixels for arm
        // 4, 32 for arm 8.
        EXPECT_EQ(Diferentes(antes, imagem), 4 * braco);
        EXPECT_EQ(imagem.pixel(25, 25), 0xFF204060u);
        // The arm tip is inverted with alpha kept: 0xFF204060 XOR 0x00FFFFFF = 0xFFDFBF9F.
        EXPECT_EQ(imagem.pixel(25, 25 - braco), 0xFFDFBF9Fu);
        EXPECT_EQ(imagem.pixel(25 + braco + 1, 25), 0xFF204060u);
        // Inversion undoes itself, so drawing the same cross again restores every pixel.
        CruzCentro(imagem, 25, 25, braco);
        EXPECT_EQ(Diferentes(antes, imagem), 0);
    }
    QImage borda = NovoMapa(10, 10);
    CruzCentro(borda, 0, 0, 8);  // arms off the picture are simply cut
    // At corner (0, 0) only the right and lower arms lie inside the picture: 2 x 8 = 16 pixels.
    EXPECT_EQ(Diferentes(borda, NovoMapa(10, 10)), 16);
}

TEST(Sobreposicoes, ZonaDeCeratometria)
{
    const int cx = 246, cy = 184;
    auto tabela = std::make_unique<TabelaPolar>();
    OpcoesEixos opcoes;
    opcoes.FatorCorrecao = 0.02;
    std::array<ZonaEixos, 3> zonas{};
    // Zones of 3, 5 and 7 mm, curved axis 45 and flat axis 135. Only the 3 mm zone has data; the
    // other two are flagged insufficient.
    for (int z = 0; z < 3; ++z) zonas[z] = {3.0 + 2 * z, 45, 135, z != 0};
    QImage imagem = NovoMapa(493, 369);
    EixosCeratometria(imagem, cx, cy, zonas, 0.77, opcoes, *tabela);
    // 3 mm at 0.02 mm/px and scale 0.77: r = round(115.5) div 2 = 58; the
    // circle spans cx - r .. cx + r on the 493-pixel canvas.
    int menor = 1000, maior = -1;
    // Scans a band of 12 rows either side of the centre for the zone's grey. The leftmost and
    // rightmost hits are the circle's horizontal ends.
    for (int y = cy - 12; y <= cy + 12; ++y)
        for (int x = 0; x < 493; ++x)
            if (imagem.pixel(x, y) == qRgb(200, 200, 200)) {
                menor = std::min(menor, x);
                maior = std::max(maior, x);
            }
    EXPECT_EQ(menor, cx - 58);
    EXPECT_EQ(maior, cx + 58);
    // Only the 3 mm zone drew: nothing beyond its long ticks (r + 10).
    for (int x = cx + 58 + 12; x < 493; ++x)
        for (int y = 0; y < 369; ++y) ASSERT_EQ(imagem.pixel(x, y), kPreto);

    // No zone at all without a correction factor or with every zone short of data.
    for (const double fator : {0.0, -1.0}) {
        // A zero factor and a negative factor must both draw nothing, with the same zones and
        // table.
        QImage vazia = NovoMapa(493, 369);
        opcoes.FatorCorrecao = fator;
        EixosCeratometria(vazia, cx, cy, zonas, 0.77, opcoes, *tabela);
        EXPECT_EQ(Diferentes(vazia, NovoMapa(493, 369)), 0);
    }
    // Restores a valid factor, so the empty picture that follows can only come from the
    // insufficient flags.
    opcoes.FatorCorrecao = 0.02;
    for (auto &z : zonas) z.insuficiente = true;
    QImage vazia = NovoMapa(493, 369);
    EixosCeratometria(vazia, cx, cy, zonas, 0.77, opcoes, *tabela);
    EXPECT_EQ(Diferentes(vazia, NovoMapa(493, 369)), 0);
}

TEST(Sobreposicoes, ValoresKLemOsMeridianosDasPontasDosEixos)
{
    // EixoCurvo 0: the outer tick end on the right reads meridian 360, the
    // inner end on the left reads meridian 180 (here 0: no text there).
    // The text has two integer digits at least.
    const int cx = 246, cy = 184;
    const int t = 75;  // round(3 / 0.02) div 2
    // The outer tick end on the right is the circle radius 58 plus the 10 px long tick, on the
    // centre row. The K text is anchored there.
    const QPoint fora(cx + 58 + 10, cy);
    // 9.5 checks the padding: two integer digits and two decimals give "09.50".
    const struct { double valor; const char *texto; } casos[] = {{45.67, "45.67"}, {9.5, "09.50"}};
    for (const auto &c : casos) {
        auto tabela = std::make_unique<TabelaPolar>();
        // Only row 359 (meridian 360) at radial step t holds a value. Meridian 180 stays 0, so the
        // inner end on the left draws no text.
        tabela->Dioptria[359][t] = c.valor;
        OpcoesEixos opcoes;
        opcoes.FatorCorrecao = 0.02;
        opcoes.MostraValoresK = true;
        opcoes.CorValoresK = Qt::red;
        std::array<ZonaEixos, 3> zonas{};
        zonas[0] = {3, 0, 90, false};
        // With the other zones insufficient, only zone 0 can produce red text.
        zonas[1].insuficiente = zonas[2].insuficiente = true;
        QImage imagem = NovoMapa(493, 369);
        EixosCeratometria(imagem, cx, cy, zonas, 0.77, opcoes, *tabela);

        QImage esperada = NovoMapa(493, 369);
        {
            QPainter p(&esperada);
            p.setFont(FonteMapa("Arial", 7));
            p.setPen(Qt::red);
            TextoEm(p, fora.x(), fora.y(), c.texto);
        }
        int vermelhos = 0;
        for (int y = 0; y < 369; ++y)
            for (int x = 0; x < 493; ++x) {
                // Every pixel must agree on being pure red in both pictures, so a missing, extra
                // or shifted K text fails. The red count guards against both pictures being blank.
                const bool e = esperada.pixel(x, y) == qRgb(255, 0, 0);
                vermelhos += e;
                ASSERT_EQ(imagem.pixel(x, y) == qRgb(255, 0, 0), e) << c.texto << " em " << x << "," << y;
            }
        EXPECT_GT(vermelhos, 0) << c.texto;
    }
}

TEST(Sobreposicoes, GradeComPassoNuloNaoEDesenhada)
{
    // The step is round(0.77 / factor) px. 0.024 gives 32 and 0.5 gives 2, so both draw. 2.0 gives
    // round(0.385) = 0, a null step, so Grade returns false and draws nothing, as it does for
    // factors of zero or below.
    const struct { double fator; bool desenha; } casos[] = {{0.024, true}, {0.5, true}, {2.0, false}, {0, false}, {-0.02, false}};
    for (const auto &c : casos) {
        QImage imagem = NovoMapa(100, 100);
        EXPECT_EQ(Grade(imagem, 0.77, c.fator), c.desenha) << c.fator;
        EXPECT_EQ(Diferentes(imagem, NovoMapa(100, 100)) > 0, c.desenha) << c.fator;
    }
    QImage imagem = NovoMapa(100, 100);
    Grade(imagem, 0.77, 0.024);  // every 32 px from the origin
    // Lines fall at multiples of 32 from the picture's corner in grey 35. (33, 33) lies on neither
    // line and stays black.
    EXPECT_EQ(imagem.pixel(0, 0), qRgb(35, 35, 35));
    EXPECT_EQ(imagem.pixel(32, 0), qRgb(35, 35, 35));
    EXPECT_EQ(imagem.pixel(33, 33), kPreto);
}

TEST(Sobreposicoes, PupilaSoQuandoExiste)
{
    // A box with left and top both 0 draws nothing, while (0, 5, 50, 50) already draws.
    const struct { TPupila pupila; bool desenha; } casos[] = {
        {{0, 0, 50, 50}, false}, {{0, 5, 50, 50}, true}, {{10, 10, 60, 40}, true}};
    for (const auto &c : casos) {
        QImage imagem = NovoMapa(100, 100);
        // White background, because the pupil's pen is black and would not show on a fresh black
        // canvas.
        imagem.fill(0xFFFFFFFFu);
        DesenhaPupila(imagem, c.pupila, 1.0);
        EXPECT_EQ(Diferentes(imagem, [] { QImage b = NovoMapa(100, 100); b.fill(0xFFFFFFFFu); return b; }()) > 0,
                  c.desenha);
    }
}

TEST(Sobreposicoes, CoordenadasExtremasNaoQuebramNada)
{
    QImage imagem = NovoMapa(100, 100);
    // Marks at both ends of the int range, one with a label and one without.
    DesenhaMarcas(imagem, {"2147483647%-2147483648%x", "-2147483648%2147483647%"});
    CruzCentro(imagem, 2147483647, -2147483647 - 1, 8);
    // A box spanning the whole int range scaled by 0.77, and a reversed one at scale 1.0.
    DesenhaPupila(imagem, {-2147483647 - 1, 5, 2147483647, 2147483647}, 0.77);
    DesenhaPupila(imagem, {2147483647, 2147483647, -2147483647 - 1, -2147483647 - 1}, 1.0);
    // Axes and centres of any int: positions must not overflow on the way.
    auto tabela = std::make_unique<TabelaPolar>();
    // A value at meridian index 0, radial step 75 (3 mm at 0.02 mm/px), so K text is drawn when
    // its position is on the picture.
    tabela->Dioptria[0][75] = 44;
    OpcoesEixos opcoes;
    opcoes.FatorCorrecao = 0.02;
    opcoes.MostraValoresK = true;
    for (const int extremo : {2147483647, -2147483647 - 1}) {
        std::array<ZonaEixos, 3> zonas{};
        for (auto &z : zonas) z = {3, extremo, extremo, false};
        EixosCeratometria(imagem, extremo, extremo, zonas, 0.77, opcoes, *tabela);
        QImage centrada = NovoMapa(100, 100);
        // The same zones centred on the canvas do draw. So extreme axes by themselves don't stop
        // drawing, and the empty result for extreme centres comes from where things land.
        EixosCeratometria(centrada, 50, 50, zonas, 0.77, opcoes, *tabela);
        EXPECT_GT(Diferentes(centrada, NovoMapa(100, 100)), 0) << extremo;
    }
    // Nothing drawn at an extreme position reached the 100 x 100 canvas.
    EXPECT_EQ(Diferentes(imagem, NovoMapa(100, 100)), 0);
}

TEST(Sobreposicoes, MarcasInvalidasSaoIgnoradas)
{
    QImage imagem = NovoMapa(100, 100);
    imagem.fill(0xFFFFFFFFu);
    // Each entry needs two integer fields separated by '%'. A missing separator, a non-number or
    // an empty field rejects the entry. "50%60%" is valid with an empty label.
    DesenhaMarcas(imagem, {"sem separador", "10%x%texto", "abc%20%", "%%", "50%60%"});
    QImage esperada = NovoMapa(100, 100);
    esperada.fill(0xFFFFFFFFu);
    // A valid mark is drawn as a cross with 4-pixel arms at its x, y, so only that cross may
    // differ from white.
    CruzCentro(esperada, 50, 60, 4);
    EXPECT_EQ(Diferentes(imagem, esperada), 0);
}

}  // namespace
}  // namespace vk::mapa
