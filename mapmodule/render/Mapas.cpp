#include "Mapas.h"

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
// truncated (LimiteExterno), and never past the table's last step. A row
// whose last index lies outside 0..16 draws nothing.
std::array<int, kMeridianos> Limites(const Sessao &s)
{
    std::array<int, kMeridianos> limite{};
    for (int m = 0; m < kMeridianos; ++m) {
        const int a = s.MatAng[m];
        if (a < 0 || a >= VK_PONTOS_ANEL) continue;
        const double d = s.MatAnel2[m][a];
        if (!(d > 0)) continue;
        limite[m] = d >= kPassosRadiais ? kPassosRadiais : static_cast<int>(d);
    }
    return limite;
}

// Fills the map positions with the colour that `cor` gives to each power.
// Per row, the radius index and the meridian angle depend only on |x - cx|:
// they are computed once per distance, the angle by walking down the
// rounded-degree boundaries instead of an arctangent per pixel (it gives
// the same rounded angle: see the tests against the reference function).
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
    // Beyond this distance the radius index passes 300 for sure.
    const long alcance = static_cast<long>(kPassosRadiais * escala) + 2;
    const long dxMaximo = std::min<long>(alcance, std::max(std::labs(long(cx)), std::labs(long(xFim) - cx)));
    std::vector<int> raio(static_cast<size_t>(dxMaximo) + 1), angulo(static_cast<size_t>(dxMaximo) + 1);
    const auto &tanInf = TangentesInferiores();
    // A squared distance d2 has radius index k = round(sqrt(d2) / s) while
    // d2 < ((k + 0.5) s)^2: walking these limits replaces a square root per
    // distance (no d2 falls exactly on a limit for the scales in use).
    std::array<double, kPassosRadiais + 2> limiteQuadrado{};
    for (int k = 0; k <= kPassosRadiais; ++k) limiteQuadrado[k] = ((k + 0.5) * escala) * ((k + 0.5) * escala);
    limiteQuadrado[kPassosRadiais + 1] = HUGE_VAL;

    for (int y = 0; y <= yFim; ++y) {
        const long dy = long(y) - cy;
        const long ady = std::labs(dy);
        if (ady > alcance) continue;
        // Radius index and rounded angle for every |dx| of this row.
        int theta = 90, k = 0;
        for (long adx = 0; adx <= dxMaximo; ++adx) {
            const double d2 = double(adx * adx + ady * ady);
            while (d2 >= limiteQuadrado[k]) ++k;
            raio[adx] = k;
            if (adx == 0 || ady == 0) {
                angulo[adx] = 0;
                continue;
            }
            if (adx == 1) theta = static_cast<int>(std::nearbyint(std::atan(double(ady)) * 180.0 / kPi));
            while (theta > 0 && double(ady) < double(adx) * tanInf[theta]) --theta;
            angulo[adx] = theta;
        }
        auto *linha = reinterpret_cast<QRgb *>(imagem.scanLine(y + 1));
        for (int x = 0; x <= xFim; ++x) {
            const long dx = long(x) - cx;
            const long adx = std::labs(dx);
            if (adx > dxMaximo) continue;
            const int k = raio[adx];
            int m;  // meridian 1..360, clockwise on screen from the right
            if (dx == 0) {
                m = dy < 0 ? 270 : dy > 0 ? 90 : 360;
            } else if (dy == 0) {
                m = dx > 0 ? 360 : 180;
            } else {
                const int t = angulo[adx];
                m = dx > 0 ? (dy > 0 ? t : 360 - t) : (dy > 0 ? 180 - t : 180 + t);
                if (m == 0) m = 360;
            }
            const int fila = m - 1;
            if (k >= limite[fila] || k >= kPassosRadiais) continue;
            const double p = s.Tabela.Dioptria[fila][k];
            if (!(p > 0)) continue;
            linha[x + 1] = cor(p);
        }
    }
}

// Class of v on levels L[0..n-1], as ClasseNosNiveis, inlined for the pixel
// loops: on non-descending levels the class is one plus the number of
// levels L[1..n-1] at or below v.
template <int n>
class Classificador {
public:
    explicit Classificador(const double *niveis)
    {
        for (int i = 0; i < n; ++i) niveis_[i] = niveis[i];
        for (int i = 1; i < n; ++i) crescente_ = crescente_ && niveis_[i - 1] <= niveis_[i];
    }
    int operator()(double v) const
    {
        if (!crescente_) return ClasseNosNiveis(niveis_, n, v);
        int classe = 1;
        for (int i = 1; i < n; ++i) classe += v >= niveis_[i];
        return classe;
    }

private:
    double niveis_[n];
    bool crescente_ = true;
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
    const auto pixels = PixelsPadrao(sessao);
    const Classificador<kClassesPadrao> classe(sessao.Escala.NiveisPadrao.data());
    PreenchePixels(sessao, imagem, largura, altura, escala, cx, cy,
                   [&](double p) { return pixels[classe(p) - 1]; });
}

void DesenhaMapaAbsoluto(const Sessao &sessao, QImage &imagem, int largura, int altura, double escala, int cx,
                         int cy)
{
    imagem.fill(0u);
    std::array<QRgb, kClassesAbsolutas> pixels{};
    for (int i = 0; i < kClassesAbsolutas; ++i) pixels[i] = PixelDe(sessao.PaletaAbsoluta[i]);
    const Classificador<kClassesAbsolutas> classe(sessao.NiveisAbsolutos.data());
    PreenchePixels(sessao, imagem, largura, altura, escala, cx, cy,
                   [&](double p) { return pixels[classe(p) - 1]; });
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
        const int a = sessao.MatAng[fila];
        if (a < 0 || a >= VK_PONTOS_ANEL) continue;
        // The original's pi of 3.14159, kept so numbers land on the same pixels.
        const double angulo = m * 0.0174532777777778;
        const double alcance = sessao.MatAnel2[fila][a] * escala;
        for (int d = 0; d <= alcance && d < kPassosRadiais; d += 20) {
            if (d == 20) continue;
            const double p = sessao.Tabela.Dioptria[fila][d];
            if (!(p > 0)) continue;
            const CorRGB cor = sessao.PaletaPadrao[ClasseNosNiveis(niveis, kClassesPadrao, p) - 1];
            pintor.setPen(QColor(cor.r, cor.g, cor.b));
            const int x = static_cast<int>(std::nearbyint(cx + d * std::cos(angulo))) - 4;
            const int y = cy + static_cast<int>(std::nearbyint(d * std::sin(angulo))) - 4;
            TextoEm(pintor, x, y, QString::fromStdString(FormataFixo(p, 0)));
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
