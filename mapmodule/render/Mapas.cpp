#include "Mapas.h"

#include "ClassesNiveis.h"
#include "Curvatura.h"
#include "Escalas.h"
#include "FormatoNumero.h"
#include "Texto.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace vk::mapa {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Text positions further off than this are not drawn at all.
constexpr long long kForaDaImagem = 1000000;

// tan((n - 0.5) degrees) for n = 1..90: an angle whose tangent is below
// kTanInferior[n] rounds to less than n degrees.
const std::array<double, 91> &TangentesInferiores()
{
    static const std::array<double, 91> tabela = [] {
        std::array<double, 91> t{};
        for (int n = 1; n <= 90; ++n) t[n] = std::tan((n - 0.5) * kPi / 180.0);
        return t;
    }();
    return tabela;
}

// How far each meridian reaches on the picture: the last ring's distance,
// truncated (LimiteExterno), and never past the table's last step. A last
// index above 16 is read as 16, as the table and the scales read it; a
// negative one draws nothing.
std::array<int, kMeridianos> Limites(const Sessao &s)
{
    std::array<int, kMeridianos> limite{};
    for (int m = 0; m < kMeridianos; ++m) {
        const int a = UltimoIndice(s.MatAng, m);
        if (a < 0) continue;
        const double d = s.MatAnel2[m][a];
        if (!(d > 0)) continue;
        limite[m] = d >= kPassosRadiais ? kPassosRadiais : static_cast<int>(d);
    }
    return limite;
}

// Fills the map positions with the colour that `cor` gives to each power.
// Per row, the radius index and the meridian depend only on |x - cx| and
// the side of the centre: they are worked out once per distance (the angle
// by walking down the rounded-degree boundaries instead of an arctangent,
// the radius by walking squared limits instead of a square root; the tests
// check both against the convention at every pixel), so that the pixel loop
// is a table lookup.
template <typename Cor>
void PreenchePixels(const Sessao &s, QImage &imagem, int largura, int altura, double escala, int cx, int cy,
                    Cor cor)
{
    // Scales other than the screen's and the report's make no picture.
    if (!(escala > 0.01 && escala < 100) || imagem.isNull()) return;
    const auto limite = Limites(s);
    // A position is written one pixel right and down of its place.
    const int xFim = std::min(largura, imagem.width() - 2);
    const int yFim = std::min(altura, imagem.height() - 2);
    if (xFim < 0 || yFim < 0) return;
    // Beyond this distance the radius index reaches past every meridian's
    // limit: nothing further out is drawn, so rows and columns stop there.
    const int maiorLimite = *std::max_element(limite.begin(), limite.end());
    if (maiorLimite <= 0) return;
    const double alcanceReal = (maiorLimite + 1) * escala + 1;
    const long alcance = static_cast<long>(alcanceReal) + 1;
    const long dxMaximo = std::min<long>(alcance, std::max(std::labs(long(cx)), std::labs(long(xFim) - cx)));
    // Entry (row x 301 + k) of the table for each |dx| on each side, or -1
    // where nothing is drawn.
    std::vector<int> direita(static_cast<size_t>(dxMaximo) + 1), esquerda(direita.size());
    const auto &tanInf = TangentesInferiores();
    // A squared distance d2 has radius index k = round(sqrt(d2) / s) while
    // d2 < ((k + 0.5) s)^2 (no d2 falls exactly on a limit for the scales
    // in use).
    std::array<double, kPassosRadiais + 2> limiteQuadrado{};
    for (int k = 0; k <= kPassosRadiais; ++k) limiteQuadrado[k] = ((k + 0.5) * escala) * ((k + 0.5) * escala);
    limiteQuadrado[kPassosRadiais + 1] = HUGE_VAL;
    const auto entrada = [&](int m, int k) {
        const int fila = (m == 0 ? 360 : m) - 1;
        return k < limite[fila] && k < kPassosRadiais ? fila * kPassosRadiais + k : -1;
    };
    const double *tabela = &s.Tabela.Dioptria[0][0];

    for (int y = 0; y <= yFim; ++y) {
        const long dy = long(y) - cy;
        const long ady = std::labs(dy);
        if (ady > alcance) continue;
        // Only the columns inside the reach's disc on this row.
        const long dxLinha =
            std::min(dxMaximo, static_cast<long>(std::sqrt(std::max(0.0, alcanceReal * alcanceReal - double(ady * ady)))) + 1);
        int theta = 90, k = 0;
        for (long adx = 0; adx <= dxLinha; ++adx) {
            const double d2 = double(adx * adx + ady * ady);
            while (d2 >= limiteQuadrado[k]) ++k;
            if (adx == 0) {
                direita[0] = esquerda[0] = entrada(dy < 0 ? 270 : dy > 0 ? 90 : 360, k);
                continue;
            }
            if (ady == 0) {
                direita[adx] = entrada(360, k);
                esquerda[adx] = entrada(180, k);
                continue;
            }
            if (adx == 1) theta = static_cast<int>(std::nearbyint(std::atan(double(ady)) * 180.0 / kPi));
            while (theta > 0 && double(ady) < double(adx) * tanInf[theta]) --theta;
            direita[adx] = entrada(dy > 0 ? theta : 360 - theta, k);
            esquerda[adx] = entrada(dy > 0 ? 180 - theta : 180 + theta, k);
        }
        auto *linha = reinterpret_cast<QRgb *>(imagem.scanLine(y + 1)) + 1;
        const auto pinta = [&](long x, const std::vector<int> &lado, long adx) {
            const int i = lado[adx];
            if (i < 0) return;
            const double p = tabela[i];
            if (p > 0) linha[x] = cor(p);
        };
        // Left of the centre, the centre column, right of it.
        for (long x = std::max(0L, cx - dxLinha); x <= std::min<long>(xFim, long(cx) - 1); ++x)
            pinta(x, esquerda, cx - x);
        if (cx >= 0 && cx <= xFim) pinta(cx, direita, 0);
        for (long x = std::max(0L, long(cx) + 1); x <= std::min<long>(xFim, long(cx) + dxLinha); ++x)
            pinta(x, direita, x - cx);
    }
}

// The colour of a power on n levels: its class's pixel.
template <int n>
class CorDoValor {
public:
    CorDoValor(const double *niveis, const std::array<QRgb, n> &pixels) : classe_(niveis), pixels_(pixels) {}
    QRgb operator()(double p) const { return pixels_[classe_(p) - 1]; }

private:
    ClassesDosNiveis<n> classe_;
    std::array<QRgb, n> pixels_;
};

std::array<QRgb, kClassesPadrao> PixelsPadrao(const Sessao &s)
{
    std::array<QRgb, kClassesPadrao> p{};
    for (int i = 0; i < kClassesPadrao; ++i) p[i] = PixelDe(s.PaletaPadrao[i]);
    return p;
}

}  // namespace

QImage NovoMapa(int largura, int altura)
{
    QImage imagem(std::max(1, largura), std::max(1, altura), QImage::Format_ARGB32);
    imagem.fill(0xFF000000u);
    return imagem;
}

void DesenhaMapaCor(const Sessao &sessao, QImage &imagem, int largura, int altura, double escala, int cx,
                    int cy, QRgb fundo)
{
    imagem.fill(fundo);
    const CorDoValor<kClassesPadrao> cor(sessao.Escala.NiveisPadrao.data(), PixelsPadrao(sessao));
    PreenchePixels(sessao, imagem, largura, altura, escala, cx, cy, cor);
}

void DesenhaMapaAbsoluto(const Sessao &sessao, QImage &imagem, int largura, int altura, double escala, int cx,
                         int cy)
{
    // Black outside the measured area, opaque like every other map: a
    // transparent 0 would show whatever lies under the picture.
    imagem.fill(0xFF000000u);
    std::array<QRgb, kClassesAbsolutas> pixels{};
    for (int i = 0; i < kClassesAbsolutas; ++i) pixels[i] = PixelDe(sessao.PaletaAbsoluta[i]);
    const CorDoValor<kClassesAbsolutas> cor(sessao.NiveisAbsolutos.data(), pixels);
    PreenchePixels(sessao, imagem, largura, altura, escala, cx, cy, cor);
}

void DesenhaMapaLimiar(const Sessao &sessao, QImage &imagem, int largura, int altura, double escala, int cx,
                       int cy)
{
    const double limiar = sessao.Limiar.Position / 2.0;
    const QRgb azul = PixelDe(sessao.PaletaPadrao[0]);
    const QRgb vermelho = PixelDe(sessao.PaletaPadrao[kClassesPadrao - 1]);
    PreenchePixels(sessao, imagem, largura, altura, escala, cx, cy,
                   [&](double p) { return limiar >= p ? azul : vermelho; });
}

void DesenhaMapaNumerico(const Sessao &sessao, QImage &imagem, int tamanhoFonte, double escala, int cx, int cy)
{
    imagem.fill(0xFF000000u);
    if (!PodeDesenharTexto() || imagem.isNull()) return;
    QPainter pintor(&imagem);
    pintor.setFont(FonteMapa(QStringLiteral("Arial"), tamanhoFonte));
    const double *niveis = sessao.Escala.NiveisPadrao.data();
    for (int m = 360; m >= 20; m -= 20) {
        const int fila = m - 1;
        const int a = UltimoIndice(sessao.MatAng, fila);
        if (a < 0) continue;
        // The original's pi of 3.14159, kept so numbers land on the same pixels.
        const double angulo = m * 0.0174532777777778;
        const double alcance = sessao.MatAnel2[fila][a] * escala;
        for (int d = 0; d <= alcance && d < kPassosRadiais; d += 20) {
            if (d == 20) continue;
            const double p = sessao.Tabela.Dioptria[fila][d];
            if (!(p > 0)) continue;
            const CorRGB cor = sessao.PaletaPadrao[ClasseNosNiveis(niveis, kClassesPadrao, p) - 1];
            pintor.setPen(QColor(cor.r, cor.g, cor.b));
            // In long long: a centre near either end of the int range must
            // not overflow; such a number lands off the picture anyway.
            const long long x = static_cast<long long>(std::nearbyint(cx + d * std::cos(angulo))) - 4;
            const long long y = cy + static_cast<long long>(std::nearbyint(d * std::sin(angulo))) - 4;
            if (x < -kForaDaImagem || y < -kForaDaImagem || x > kForaDaImagem || y > kForaDaImagem) continue;
            TextoEm(pintor, int(x), int(y), QString::fromStdString(FormataFixo(p, 0)));
        }
    }
}

void ComporMapa(const QImage &mapaNu, QImage &visivel, const QImage *fotoFrontal)
{
    if (visivel.isNull()) return;
    if (fotoFrontal != nullptr && !fotoFrontal->isNull()) {
        // The photograph at its 640 x 480 size, stretched over the picture:
        // at the map's scale this lines it up with the map.
        QImage foto(kLarguraFrontal, kAlturaFrontal, QImage::Format_ARGB32);
        foto.fill(0xFF000000u);
        {
            QPainter p(&foto);
            p.drawImage(0, 0, *fotoFrontal);
        }
        QPainter p(&visivel);
        p.drawImage(QRect(0, 0, visivel.width(), visivel.height()), foto);
    }
    const QImage origem = mapaNu.format() == QImage::Format_ARGB32 ? mapaNu
                                                                    : mapaNu.convertToFormat(QImage::Format_ARGB32);
    const int largura = std::min(origem.width(), visivel.width());
    const int altura = std::min(origem.height(), visivel.height());
    if (visivel.format() != QImage::Format_ARGB32 && visivel.format() != QImage::Format_RGB32)
        visivel.convertTo(QImage::Format_ARGB32);
    for (int y = 0; y < altura; ++y) {
        const auto *de = reinterpret_cast<const QRgb *>(origem.constScanLine(y));
        auto *para = reinterpret_cast<QRgb *>(visivel.scanLine(y));
        for (int x = 0; x < largura; ++x)
            if ((de[x] & 0x00FFFFFFu) != 0) para[x] = de[x] | 0xFF000000u;
    }
}

}  // namespace vk::mapa
