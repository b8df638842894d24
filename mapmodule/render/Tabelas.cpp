/*
 * Builds the tabular page's two pictures, each as a fresh image with no shared state.
 * MiniaturaTabular stretches the bare colour map over the thumbnail and draws two coloured lines
 * from a scaled centre along the chosen meridian and its opposite. DesenhaTabelaRelatorio draws
 * the eye's two titles from TitulosDoOlho, a divider and column headers, then fills the two ring
 * tables with the rows LinhasTabela gives for the pair of meridians that MeridianosDaPosicao
 * returns for the slider position.
 */
#include "Tabelas.h"

#include "Tabular.h"
#include "Texto.h"

#include <QPainter>

#include <cmath>

namespace vk::mapa {

namespace {

// std::nearbyint rounds in the current rounding mode, by default to nearest with ties to even, so
// 2.5 gives 2 and 3.5 gives 4.
int Arredonda(double v) { return static_cast<int>(std::nearbyint(v)); }
constexpr double kPi = 3.14159265358979323846;

}  // namespace

QImage MiniaturaTabular(const Sessao &sessao, const QImage &mapaNuCor, int posicao)
{
    QImage m(kLarguraMiniaturaTabular, kAlturaMiniaturaTabular, QImage::Format_ARGB32);
    m.fill(Qt::black);
    QPainter p(&m);
    if (!mapaNuCor.isNull()) p.drawImage(m.rect(), mapaNuCor);
    const int cx = Arredonda(sessao.CentroX * 0.23), cy = Arredonda(sessao.CentroY * 0.22);
    const int L = cy - 5;
    // The tangential window counts the slider the other way round: its
    // meridian is 360 - p, and the colours still follow p.
    const int meridiano =
        sessao.ModuloMapa == Modulo::Tangencial ? MeridianosDaPosicao(posicao, Modulo::Tangencial).Nasal : posicao;
    // Image y grows downward, so 0 degrees points right and 90 degrees points down in the picture.
    const auto linha = [&](double graus, bool vermelho) {
        const double a = graus * kPi / 180.0;
        p.setPen(QPen(vermelho ? QColor(255, 0, 0) : QColor(0, 0, 255), 1));
        p.drawLine(cx, cy, Arredonda(L * std::cos(a) + cx), Arredonda(L * std::sin(a) + cy));
    };
    // At posicao 90 both conditions hold and both lines are red; below 90 the line at meridiano -
    // 180 is blue and the other red, above 90 the reverse.
    linha(meridiano - 180, posicao >= 90);
    linha(meridiano, posicao <= 90);
    return m;
}

TitulosTabular TitulosDoOlho(const Sessao &sessao)
{
    // The header is checked only when it has more than three lines; a shorter header gives the
    // right-eye titles.
    const bool esquerdo = sessao.Cabecalho.size() > 3 && sessao.Cabecalho[3] == "Olho Esquerdo";
    return esquerdo ? TitulosTabular{"Temporal", "Nasal"} : TitulosTabular{"Nasal", "Temporal"};
}

QImage DesenhaTabelaRelatorio(const Sessao &sessao, int posicao)
{
    QImage t(640, 480, QImage::Format_ARGB32);
    t.fill(Qt::white);
    // Without a GUI application the picture comes back white with no titles or tables.
    if (!PodeDesenharTexto()) return t;
    QPainter p(&t);
    QFont fonte = FonteMapa(QStringLiteral("Arial"), 15);
    fonte.setBold(true);
    p.setFont(fonte);
    p.setPen(QColor(255, 0, 0));
    const TitulosTabular titulos = TitulosDoOlho(sessao);
    TextoEm(p, 135, 10, QString::fromUtf8(titulos.meridiano));
    p.setPen(QColor(0, 0, 255));
    TextoEm(p, 440, 10, QString::fromUtf8(titulos.oposto));
    p.setPen(Qt::black);
    p.drawLine(320, 0, 320, 480);
    fonte = FonteMapa(QStringLiteral("Arial"), 10);
    fonte.setBold(true);
    p.setFont(fonte);
    const char *colunas[] = {"Anel", "Dist(mm)", "Raio", "Dioptria"};
    // Four column positions per half, left from 45 and right from 365; colunas[i % 4] repeats the
    // same four headers over both halves.
    const int xs[] = {45, 105, 175, 225, 365, 425, 495, 545};
    for (int i = 0; i < 8; ++i) TextoEm(p, xs[i], 50, QString::fromUtf8(colunas[i % 4]));
    fonte.setBold(false);
    p.setFont(fonte);
    const MeridianosTabela m = MeridianosDaPosicao(posicao, sessao.ModuloMapa);
    // The nasal meridian's rows fill the left half from x 60 and the temporal meridian's the right
    // half from x 380, with columns 60 pixels apart and rows 20 pixels apart from y 80.
    const struct { int meridiano, x0; } lados[] = {{m.Nasal, 60}, {m.Temporal, 380}};
    for (const auto &lado : lados) {
        const auto linhas = LinhasTabela(sessao, lado.meridiano);
        for (int j = 0; j < kLinhasTabela; ++j) {
            const int y = 80 + 20 * j;
            const LinhaTabela &l = linhas[j];
            const std::string colunas[] = {l.Disco, l.Dist, l.Raio, l.Dioptria};
            for (int c = 0; c < 4; ++c) TextoEm(p, lado.x0 + 60 * c, y, QString::fromStdString(colunas[c]));
        }
    }
    return t;
}

}  // namespace vk::mapa
