#include "Sobreposicoes.h"

#include "FormatoNumero.h"
#include "Texto.h"

#include <QPainter>

#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vk::mapa {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Rounded to the nearest integer, ties to even; NaN gives 0 and far-off
// values stop at +-10^9, so no coordinate can overflow an int.
int Arredonda(double v)
{
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::clamp(std::nearbyint(v), -1e9, 1e9));
}

// Keratometry zones are drawn only around centres within this distance of
// the origin (any picture is far smaller).
constexpr int kCentroMaximo = 1000000;

// Integer division truncating toward zero, as the original's "div".
int Div(int a, int b)
{
    return a / b;
}

void Inverte(QImage &imagem, long x, long y)
{
    if (x < 0 || y < 0 || x >= imagem.width() || y >= imagem.height()) return;
    auto *linha = reinterpret_cast<QRgb *>(imagem.scanLine(int(y)));
    linha[x] = (linha[x] ^ 0x00FFFFFFu) | 0xFF000000u;
}

// An ellipse the way the platform draws a bounding box: right and bottom
// edges excluded.
void Elipse(QPainter &p, int esquerda, int topo, int direita, int base)
{
    p.drawEllipse(QRect(esquerda, topo, direita - esquerda - 1, base - topo - 1));
}

void PreparaImagem(QImage &imagem)
{
    if (imagem.format() != QImage::Format_ARGB32 && imagem.format() != QImage::Format_RGB32)
        imagem.convertTo(QImage::Format_ARGB32);
}

// A power with at least two integer digits ("05.50"): the value labels'
// format, so labels of one- and two-digit powers line up.
std::string DoisDigitos(double valor)
{
    std::string texto = FormataFixo(valor, 2);
    const size_t inicio = !texto.empty() && texto[0] == '-' ? 1 : 0;
    const size_t ponto = texto.find('.');
    if (ponto == std::string::npos || ponto - inicio >= 2) return texto;
    return texto.substr(0, inicio) + "0" + texto.substr(inicio);
}

void RotuloValorK(QPainter &p, const TabelaPolar &tabela, long long meridianoBruto, int passo, QPoint ponto)
{
    // Into 1..360 in one step, whatever the axis was.
    const int meridiano = int(((meridianoBruto - 1) % 360 + 360) % 360) + 1;
    if (passo < 0 || passo >= kPassosRadiais) return;
    const double v = tabela.Dioptria[meridiano - 1][passo];
    if (v == 0 || !PodeDesenharTexto()) return;
    TextoEm(p, ponto.x(), ponto.y(), QString::fromStdString(DoisDigitos(v)));
}

// The whole text is one decimal integer.
bool InteiroExato(const char *inicio, const char *fim, int &valor)
{
    const auto r = std::from_chars(inicio, fim, valor);
    return r.ec == std::errc() && r.ptr == fim;
}

// A tick from its outer end toward the centre, as the platform's LineTo
// draws it: every pixel of the line except the end point itself.
void LinhaAteAntesDoFim(QPainter &p, QPoint de, QPoint ate)
{
    int x = de.x(), y = de.y();
    const int dx = std::abs(ate.x() - x), dy = -std::abs(ate.y() - y);
    const int sx = x < ate.x() ? 1 : -1, sy = y < ate.y() ? 1 : -1;
    int erro = dx + dy;
    while (x != ate.x() || y != ate.y()) {
        p.drawPoint(x, y);
        const int e2 = 2 * erro;
        if (e2 >= dy) { erro += dy; x += sx; }
        if (e2 <= dx) { erro += dx; y += sy; }
    }
}

}  // namespace

void RotulosAngulo(QImage &imagem, int raio, int cx, int cy, int tamanhoFonte, QColor cor)
{
    if (imagem.isNull() || !PodeDesenharTexto()) return;
    QPainter p(&imagem);
    p.setFont(FonteMapa(QStringLiteral("Arial"), tamanhoFonte));
    p.setPen(cor);
    for (int f = 0; f <= 340; f += 20) {
        const double a = f * kPi / 180.0;
        long x = long(cx) + Arredonda(raio * std::cos(a));
        if (f > 90 && f < 270) x -= 10;
        const long y = long(cy) + Arredonda(raio * std::sin(a)) - 6;
        if (std::labs(x) > 1000000 || std::labs(y) > 1000000) continue;
        TextoEm(p, int(x), int(y), f == 0 ? QStringLiteral("0") : QString::number(360 - f));
    }
}

void CirculoPontilhado(QImage &imagem, long long cx, long long cy, int raio, QColor cor)
{
    PreparaImagem(imagem);
    // A centre this far off puts the whole circle off the picture.
    if (std::llabs(cx) > kCentroMaximo || std::llabs(cy) > kCentroMaximo) return;
    const QRgb pixel = cor.rgb() | 0xFF000000u;
    for (int g = 0; g <= 360; g += 5) {
        const double a = g * kPi / 180.0;
        const long long x = cx + Arredonda(raio * std::cos(a));
        const long long y = cy + Arredonda(raio * std::sin(a));
        if (x < 0 || y < 0 || x >= imagem.width() || y >= imagem.height()) continue;
        reinterpret_cast<QRgb *>(imagem.scanLine(int(y)))[x] = pixel;
    }
}

void DesenhaPupila(QImage &imagem, const TPupila &pupila, double escala)
{
    if (imagem.isNull() || (pupila.Esquerda == 0 && pupila.Topo == 0)) return;
    // A box from a damaged exam can hold any 32-bit numbers; one far off
    // every picture is not drawn (and its sizes cannot overflow).
    const TPupila &b = pupila;
    for (const long v : {long(b.Esquerda), long(b.Topo), long(b.Direita), long(b.Base)})
        if (v < -100000 || v > 100000) return;
    QPainter p(&imagem);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    Elipse(p, Arredonda(escala * pupila.Esquerda), Arredonda(escala * pupila.Topo),
           Arredonda(escala * pupila.Direita), Arredonda(escala * pupila.Base));
}

void EixosCeratometria(QImage &imagem, int cx, int cy, const std::array<ZonaEixos, 3> &zonas, double escala,
                       const OpcoesEixos &opcoes, const TabelaPolar &tabela)
{
    if (imagem.isNull() || !(opcoes.FatorCorrecao > 0) || !(escala > 0)) return;
    // A centre this far off puts every zone off the picture; the
    // coordinates below then stay far inside the int range.
    if (std::llabs(cx) > kCentroMaximo || std::llabs(cy) > kCentroMaximo) return;
    const int W = imagem.width(), H = imagem.height();
    const int dx = cx - Arredonda(W / 2.0), dy = cy - Arredonda(H / 2.0);
    QPainter p(&imagem);
    p.setBrush(Qt::NoBrush);
    if (opcoes.MostraValoresK && PodeDesenharTexto()) p.setFont(FonteMapa(QStringLiteral("Arial"), 7));
    for (const ZonaEixos &zona : zonas) {
        if (zona.insuficiente) continue;
        const double pixels = zona.diametro / opcoes.FatorCorrecao;
        // Far beyond any picture: such a factor is a bad exam, not a zone.
        if (!(pixels * escala < 1e6)) continue;
        const int r = Div(Arredonda(pixels * escala), 2);
        const int t = Div(Arredonda(pixels), 2);
        p.setPen(QPen(QColor(200, 200, 200), 1, Qt::DotLine));
        Elipse(p, Div(W, 2) - r + dx, Div(H, 2) - r + dy, W - (Div(W, 2) - r) + dx, H - (Div(H, 2) - r) + dy);

        p.setPen(QPen(QColor(200, 200, 200), 1, Qt::SolidLine));
        struct { int eixo, externo, interno; } marcas[] = {{zona.EixoCurvo, 10, 14}, {zona.EixoPlano, 5, 7}};
        for (const auto &marca : marcas) {
            const double theta = (360.0 - marca.eixo) * kPi / 180.0;
            const double c = std::cos(theta), s = std::sin(theta);
            const QPoint fora1(Arredonda(cx + (r + marca.externo) * c), Arredonda(cy + (r + marca.externo) * s));
            const QPoint dentro1(Arredonda(cx + (r - marca.interno) * c), Arredonda(cy + (r - marca.interno) * s));
            LinhaAteAntesDoFim(p, fora1, dentro1);
            if (opcoes.MostraValoresK) {
                p.setPen(opcoes.CorValoresK);
                RotuloValorK(p, tabela, 360LL - marca.eixo, t, fora1);
            }
            p.setPen(QPen(QColor(200, 200, 200), 1, Qt::SolidLine));
            const QPoint fora2(Arredonda(cx - (r + marca.externo) * c), Arredonda(cy - (r + marca.externo) * s));
            const QPoint dentro2(Arredonda(cx - (r - marca.interno) * c), Arredonda(cy - (r - marca.interno) * s));
            LinhaAteAntesDoFim(p, fora2, dentro2);
            if (opcoes.MostraValoresK) {
                p.setPen(opcoes.CorValoresK);
                RotuloValorK(p, tabela, 360LL - (marca.eixo + 180LL), t, dentro2);
            }
            p.setPen(QPen(QColor(200, 200, 200), 1, Qt::SolidLine));
        }
    }
}

void CruzCentro(QImage &imagem, int xCentro, int yCentro, int braco)
{
    if (imagem.isNull()) return;
    PreparaImagem(imagem);
    // Each arm runs from its outer end up to, not including, the centre.
    // Positions in long: a mark's coordinates are whatever its text said.
    const long x = xCentro, y = yCentro;
    for (long i = 1; i <= braco; ++i) {
        Inverte(imagem, x, y + i);
        Inverte(imagem, x, y - i);
        Inverte(imagem, x + i, y);
        Inverte(imagem, x - i, y);
    }
}

bool Grade(QImage &imagem, double escala, double FatorCorrecao)
{
    if (imagem.isNull() || !(FatorCorrecao > 0)) return false;
    const double passoReal = escala / FatorCorrecao;
    if (!(passoReal < 1e6)) return false;
    const int passo = Arredonda(passoReal);
    if (passo < 1) return false;
    QPainter p(&imagem);
    p.setPen(QPen(QColor(35, 35, 35), 1, Qt::DotLine));
    const int W = imagem.width(), H = imagem.height();
    for (int y = 0; y < H; y += passo) p.drawLine(0, y, W, y);
    for (int x = 0; x < W; x += passo) p.drawLine(x, 0, x, H);
    return true;
}

void DesenhaMarcas(QImage &imagem, const std::vector<std::string> &ListaMarcas, int tamanhoFonte)
{
    if (imagem.isNull()) return;
    for (const std::string &linha : ListaMarcas) {
        const auto p1 = linha.find('%');
        if (p1 == std::string::npos) continue;
        const auto p2 = linha.find('%', p1 + 1);
        if (p2 == std::string::npos) continue;
        int x = 0, y = 0;
        if (!InteiroExato(linha.data(), linha.data() + p1, x) ||
            !InteiroExato(linha.data() + p1 + 1, linha.data() + p2, y))
            continue;
        if (PodeDesenharTexto()) {
            QPainter p(&imagem);
            p.setFont(FonteMapa(QStringLiteral("Arial"), tamanhoFonte));
            p.setPen(Qt::black);
            TextoEm(p, x, y, QString::fromStdString(linha.substr(p2 + 1)));
        }
        CruzCentro(imagem, x, y, 4);
    }
}

}  // namespace vk::mapa
