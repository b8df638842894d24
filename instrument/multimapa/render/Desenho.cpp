/*
 * Draws the multi-exam results with Qt: a panel of three maps with their legends, two landscape
 * reports (difference and progression), the clinic letterhead read from a folder, and PDF output.
 * Exam maps and the standard legend come from the map core. The difference map is rasterised here:
 * each pixel is mapped through PontoDaImagem to a table position, then to a class of the
 * difference scale. Both reports lay out on a 1123 x 794 design page scaled to the device, and
 * they save and restore the painter. GravaPdf runs any drawing callback on one A4 landscape page
 * at 150 dpi in memory before the bytes are written to the file.
 */
#include "Desenho.h"

#include "Arquivos.h"
#include "ArquivoIni.h"
#include "Escalas.h"
#include "FormatoNumero.h"
#include "Legendas.h"
#include "Mapas.h"
#include "Paginas.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace vk::multimapa {

namespace {

QString Utf8(const std::string &s) { return QString::fromStdString(s); }

// Report texts are sized in the design page's pixels (96 per inch), so that
// they keep their place on any device the page is scaled to.
QFont Fonte(const QString &familia, int pontos, QFont::Weight peso = QFont::Normal)
{
    // Points are turned into design-page pixels at 96 per inch: 10 pt gives qRound(13.33) = 13 px
    // and 12 pt gives 16 px.
    QFont f(familia);
    f.setPixelSize(qRound(pontos * 96.0 / 72.0));
    f.setWeight(peso);
    return f;
}

QString Cabecalho(const ExameCalculado &e)
{
    // Example result: "Patient — Eye — date time (label)"; the label part is added only when the
    // exam has one.
    QString t = Utf8(e.Paciente) + " — " + Utf8(e.Olho) + " — " + Utf8(e.Data) + " " + Utf8(e.Hora);
    if (!e.Rotulo.empty()) t += " (" + Utf8(e.Rotulo) + ")";
    return t;
}

}  // namespace

// Both screen centres come from the fixed frontal-image centre through the map core. MapaDiferenca
// uses them, so the difference map is centred on the same point as the exam maps.
int CentroTelaX() { return mapa::CentroTela(static_cast<int>(kCentroX)); }
int CentroTelaY() { return mapa::CentroTela(static_cast<int>(kCentroY)); }

QImage MapaExame(const mapa::Sessao &sessao)
{
    // The bare colour map is computed first, then composed into the full screen picture with the
    // session's own options.
    const QImage nu = mapa::MapaNu(sessao, mapa::TipoMapa::Cor);
    return mapa::ComporPagina(sessao, mapa::TipoMapa::Cor, nu, nullptr, mapa::OpcoesDaSessao(sessao));
}

QImage MapaDiferenca(const TabelasDiferenca &t, const EscalaDiferenca &escala)
{
    // The palette is converted to pixels once, not once per pixel.
    QImage imagem = mapa::NovoMapa(mapa::kLarguraMapaTela, mapa::kAlturaMapaTela);
    std::array<QRgb, kClassesDiferenca> pixels{};
    for (int i = 0; i < kClassesDiferenca; ++i) pixels[i] = mapa::PixelDe(escala.Paleta[i]);
    const int cx = CentroTelaX(), cy = CentroTelaY();
    // As the colour map: a position is written one pixel right and down.
    for (int y = 0; y + 1 < imagem.height(); ++y) {
        // Rows and columns stop one short of the image edge because each position is written one
        // pixel right and down.
        auto *linha = reinterpret_cast<QRgb *>(imagem.scanLine(y + 1));
        for (int x = 0; x + 1 < imagem.width(); ++x) {
            const auto ponto = PontoDaImagem(x, y, cx, cy, mapa::kEscalaTela);
            // Pixels beyond the table's last step keep the background that NovoMapa gave them.
            if (!ponto) continue;
            const double d = t.Diferenca[ponto->linha][ponto->passo];
            // A NaN difference means one of the exams measured nothing there, so the pixel stays
            // background. ClasseDiferenca is 1-based, hence the - 1 on the palette index.
            if (!std::isnan(d)) linha[x + 1] = pixels[ClasseDiferenca(escala, d) - 1];
        }
    }
    return imagem;
}

QImage LegendaPadrao(const mapa::Sessao &sessao, int destaque) { return mapa::LegendaPadraoTela(sessao, destaque); }

QImage LegendaDiferenca(const EscalaDiferenca &escala, int destaque)
{
    // The 115 px width is the same legend width that PainelDiferenca reserves twice. The image is
    // filled opaque black before the scale is drawn on it.
    QImage imagem(115, mapa::kAlturaMapaTela, QImage::Format_ARGB32);
    imagem.fill(0xFF000000u);
    mapa::DesenhaEscala(imagem, 42, 5, 68, 360, destaque, escala.Valores.data(), nullptr, true, mapa::EstiloLegenda{},
                        escala.Paleta.data());
    return imagem;
}

QImage MiniMapa(const mapa::Sessao &sessao, int largura)
{
    // The image is scaled to the given width, and the height follows the map's aspect ratio.
    return MapaExame(sessao).scaledToWidth(largura, Qt::SmoothTransformation);
}

QImage LegendaFaixa(const mapa::Sessao &sessao, int altura)
{
    return LegendaPadrao(sessao).scaledToHeight(altura, Qt::SmoothTransformation);
}

FaixaEixo FaixaDoEixo(double menor, double maior)
{
    // A reversed, NaN or infinite range falls back to 0..1.
    if (!(menor <= maior) || !std::isfinite(menor) || !std::isfinite(maior)) return {0, 1};
    // The margin is 10% of the span, at least 0.5. Example: 42..46 gets a margin of 0.5 (0.4 is
    // too small) and becomes 41.5..46.5.
    const double folga = std::max(0.5, (maior - menor) * 0.1);
    FaixaEixo f{menor - folga, maior + folga};
    // Non-negative data never gets a negative axis. Example: 0.2..0.8 would start at -0.3, so it
    // is clamped to 0.
    if (menor >= 0 && f.minimo < 0) f.minimo = 0;
    return f;
}

QString Numero(double valor, int casas)
{
    // A missing value (kSemValor) is shown as an em dash rather than "nan".
    if (std::isnan(valor)) return QStringLiteral("—");
    return Utf8(mapa::FormataFixo(valor, casas));
}

Timbre TimbreDaPasta(const QString &pasta)
{
    Timbre t;
    const QDir dir(pasta);
    // If DadosClinica.ini is absent, the four letterhead texts stay empty.
    const std::filesystem::path ini = dir.filePath("DadosClinica.ini").toStdString();
    if (std::filesystem::exists(ini)) {
        vk::ArquivoIni dados(ini);
        t.nome = Utf8(dados.leTexto("DADOS", "Nome"));
        t.endereco = Utf8(dados.leTexto("DADOS", "Endereco"));
        t.cidadeEstado = Utf8(dados.leTexto("DADOS", "CidadeEst"));
        t.fone = Utf8(dados.leTexto("DADOS", "Fone"));
    }
    const QString logo = dir.filePath("LogoClinica.bmp");
    // The logo is read only when it is a regular file under 1 MiB.
    if (QFileInfo(logo).isFile() && QFileInfo(logo).size() < (1 << 20)) t.logo.load(logo, "BMP");
    // A logo larger than 100 px on either side is shrunk to fit 100 x 100, keeping its aspect
    // ratio. A missing logo has size 0 and is left null.
    if (t.logo.width() > 100 || t.logo.height() > 100) t.logo = t.logo.scaled(100, 100, Qt::KeepAspectRatio);
    return t;
}

std::vector<std::array<QString, 4>> LinhasComparacao(const Comparacao &c)
{
    const Resumo &a = c.A.Valores, &b = c.B.Valores, &d = c.Diferenca;
    struct Campo {
        const char *rotulo;
        double Resumo::*valor;
        int casas;
    };
    // Each entry pairs a label with a pointer to a Resumo member and its decimals. The same member
    // is read from A, B and the difference, so a new summary value needs only one entry here. The
    // order of entries is the order of the table rows.
    static const Campo campos[] = {
        {"SimK 3 mm curvo (D)", &Resumo::KCurvo, 2},   {"Eixo curvo (º)", &Resumo::EixoCurvo, 0},
        {"SimK 3 mm plano (D)", &Resumo::KPlano, 2},   {"Eixo plano (º)", &Resumo::EixoPlano, 0},
        {"Dioptria central (D)", &Resumo::Central, 2}, {"Maior dioptria (D)", &Resumo::MaiorDioptria, 2},
        {"I-S (D)", &Resumo::IS, 2},                   {"KISA %", &Resumo::KISA, 1},
    };
    std::vector<std::array<QString, 4>> linhas;
    for (const Campo &f : campos)
        linhas.push_back({Utf8(f.rotulo), Numero(a.*f.valor, f.casas), Numero(b.*f.valor, f.casas),
                          Numero(d.*f.valor, f.casas)});
    return linhas;
}

namespace {

// Three maps with titles above and the two legends at the sides, drawn at
// (x, y) at 1:1.
void DesenhaTresMapas(QPainter &p, int x, int y, const Comparacao &c)
{
    // The standard legend is taken from exam A's session only.
    const QImage legendaPadrao = LegendaPadrao(*c.A.Sessao);
    const QImage legendaDiferenca = LegendaDiferenca(c.Escala);
    const QImage mapas[3] = {MapaExame(*c.A.Sessao), MapaExame(*c.B.Sessao),
                             MapaDiferenca(*c.Tabelas, c.Escala)};
    const QString titulos[3] = {QStringLiteral("Exame A"), QStringLiteral("Exame B"),
                                QStringLiteral("Diferença A − B (D)")};
    p.setFont(Fonte(QStringLiteral("Arial"), 11, QFont::Bold));
    // Layout from left to right: standard legend, the three maps with 4 px gaps, then the
    // difference legend. Titles sit in a 22 px band, and the images start 24 px below y.
    p.drawImage(x, y + 24, legendaPadrao);
    int xm = x + legendaPadrao.width() + 4;
    for (int i = 0; i < 3; ++i) {
        p.drawText(QRect(xm, y, mapas[i].width(), 22), Qt::AlignCenter, titulos[i]);
        p.drawImage(xm, y + 24, mapas[i]);
        xm += mapas[i].width() + 4;
    }
    p.drawImage(xm, y + 24, legendaDiferenca);
}

}  // namespace

QImage PainelDiferenca(const Comparacao &c)
{
    // The width is two 115 px legends, three maps, four 4 px gaps and 10 px margins on each side,
    // matching DesenhaTresMapas drawn at x = 10.
    const int largura = 2 * 115 + 3 * mapa::kLarguraMapaTela + 4 * 4 + 20;
    // The two header lines take the top 50 px. The maps start 24 px below that and leave 30 px
    // below them.
    QImage imagem(largura, mapa::kAlturaMapaTela + 24 + 20 + 60, QImage::Format_ARGB32);
    imagem.fill(Qt::white);
    QPainter p(&imagem);
    p.setPen(Qt::black);
    p.setFont(Fonte(QStringLiteral("Arial"), 10));
    p.drawText(QRect(10, 4, largura - 20, 18), Qt::AlignLeft, "A: " + Cabecalho(c.A));
    p.drawText(QRect(10, 22, largura - 20, 18), Qt::AlignLeft, "B: " + Cabecalho(c.B));
    DesenhaTresMapas(p, 10, 50, c);
    return imagem;
}

namespace {

// The letterhead band: logo, clinic lines, rule; returns the y below it.
int DesenhaTimbre(QPainter &p, const QRect &pagina, const Timbre &t, const QString &titulo)
{
    const int x = pagina.left(), y = pagina.top();
    if (!t.logo.isNull()) p.drawImage(QRect(x, y, t.logo.width(), t.logo.height()), t.logo);
    // The text column starts at 115, beside a logo of at most 100 px.
    const int xt = x + 115;
    p.setFont(Fonte(QStringLiteral("Arial"), 16, QFont::Bold));
    p.drawText(QPoint(xt, y + 28), t.nome);
    p.setFont(Fonte(QStringLiteral("MS Sans Serif"), 10));
    p.drawText(QPoint(xt, y + 52), t.endereco);
    p.drawText(QPoint(xt, y + 70), t.cidadeEstado);
    p.drawText(QPoint(xt, y + 88), t.fone);
    p.setFont(Fonte(QStringLiteral("Arial Black"), 13));
    p.drawText(QRect(pagina.left(), y, pagina.width(), 40), Qt::AlignRight | Qt::AlignTop, titulo);
    // The rule is drawn at 104 px, and the caller continues at 110.
    p.drawLine(pagina.left(), y + 104, pagina.right(), y + 104);
    return y + 110;
}

int DesenhaCabecalhoExame(QPainter &p, int x, int y, int largura, const QString &rotulo, const ExameCalculado &e)
{
    // The returned y is 40 below the top: a 20 px bold line, then an 18 px date line.
    p.setFont(Fonte(QStringLiteral("Arial"), 11, QFont::Bold));
    p.drawText(QRect(x, y, largura, 20), Qt::AlignLeft | Qt::AlignVCenter,
               rotulo + Utf8(e.Paciente) + "   " + Utf8(e.Olho));
    p.setFont(Fonte(QStringLiteral("Arial"), 10));
    p.drawText(QRect(x, y + 20, largura, 18), Qt::AlignLeft | Qt::AlignVCenter,
               "Data do Exame: " + Utf8(e.Data) + "   Hora do exame: " + Utf8(e.Hora) +
                   (e.Rotulo.empty() ? QString() : "   (" + Utf8(e.Rotulo) + ")"));
    return y + 40;
}

// A simple grid table: first row bold; returns the y below it.
int DesenhaTabela(QPainter &p, int x, int y, const std::vector<int> &larguras,
                  const std::vector<std::vector<QString>> &linhas, int altura = 18)
{
    // Cells are padded 4 px on each side. The first column is left-aligned and the others
    // right-aligned. Cells with no matching width are not drawn.
    const QFont normal = Fonte(QStringLiteral("Arial"), 9), negrito = Fonte(QStringLiteral("Arial"), 9, QFont::Bold);
    int total = 0;
    for (int l : larguras) total += l;
    for (size_t i = 0; i < linhas.size(); ++i) {
        p.setFont(i == 0 ? negrito : normal);
        int xc = x;
        for (size_t j = 0; j < linhas[i].size() && j < larguras.size(); ++j) {
            p.drawText(QRect(xc + 4, y, larguras[j] - 8, altura),
                       (j == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, linhas[i][j]);
            xc += larguras[j];
        }
        p.drawLine(x, y + altura, x + total, y + altura);
        y += altura;
    }
    return y;
}

// Both reports are laid out on a 1123 x 794 design page and scaled to the
// device; the printable area of that page, with the pen set.
QRect IniciaPaginaRelatorio(QPainter &p, const QRect &pagina)
{
    // One scale factor for both axes keeps the design page undistorted and fully visible. Example:
    // A4 landscape at 150 dpi is about 1754 x 1240 px, so s = min(1.562, 1.562) ≈ 1.56.
    const double s = std::min(pagina.width() / 1123.0, pagina.height() / 794.0);
    p.translate(pagina.topLeft());
    p.scale(s, s);
    p.setPen(Qt::black);
    // Margins of 38 on every side: 1123 - 76 = 1047 and 794 - 76 = 718.
    return QRect(38, 38, 1047, 718);
}

}  // namespace

void DesenhaRelatorioDiferenca(QPainter &p, const QRect &pagina, const Comparacao &c, const Timbre &timbre)
{
    // The outer save and restore keep the page scaling from leaking into the caller's painter.
    p.save();
    const QRect area = IniciaPaginaRelatorio(p, pagina);
    int y = DesenhaTimbre(p, area, timbre, QString::fromUtf8(kTituloDiferenca));
    // The two headers sit side by side at the same y, so only the second call's returned y is
    // kept.
    DesenhaCabecalhoExame(p, area.left(), y, 520, QStringLiteral("A: "), c.A);
    y = DesenhaCabecalhoExame(p, area.left() + 527, y, 520, QStringLiteral("B: "), c.B);
    // The three maps at 0.62 of screen size to fit the width.
    p.save();
    p.translate(area.left(), y + 4);
    p.scale(0.62, 0.62);
    DesenhaTresMapas(p, 0, 0, c);
    p.restore();
    // The cursor moves past the scaled title band and maps, because their height shrinks by the
    // same 0.62.
    y += 4 + static_cast<int>((mapa::kAlturaMapaTela + 24) * 0.62) + 12;
    std::vector<std::vector<QString>> linhas = {{"", "Exame A", "Exame B", "A − B"}};
    for (const auto &l : LinhasComparacao(c)) linhas.push_back({l[0], l[1], l[2], l[3]});
    // The table is indented 150 px. Its first row holds the column names and is drawn bold.
    const int fimTabela = DesenhaTabela(p, area.left() + 150, y, {220, 160, 160, 160}, linhas);
    p.setFont(Fonte(QStringLiteral("Arial"), 9));
    p.drawText(QRect(area.left() + 150, fimTabela + 6, 700, 18), Qt::AlignLeft,
               "Escala da diferença: passo de " + Numero(c.Escala.Passo) + " D; maior |A − B| = " +
                   Numero(c.MaiorModulo) + " D.");
    p.restore();
}

EixoTempo EixoDaProgressao(const Progressao &p)
{
    // Years are used only when a yearly rate exists. Otherwise the exams are plotted by their
    // order, 1..n, because same-day exams would all sit near year 0.
    if (!std::isnan(p.KmaxPorAno)) return {p.Anos, QStringLiteral("anos desde o primeiro exame")};
    EixoTempo e{{}, QStringLiteral("exame, em ordem de data e hora")};
    for (size_t i = 0; i < p.Exames.size(); ++i) e.valores.push_back(static_cast<double>(i + 1));
    return e;
}

void DesenhaGrafico(QPainter &p, const QRectF &area, const QString &titulo, const std::vector<double> &anos,
                    const std::vector<Serie> &series, const QString &tituloEixo)
{
    p.save();
    p.setPen(Qt::black);
    p.setFont(Fonte(QStringLiteral("Arial"), 9, QFont::Bold));
    p.drawText(QRectF(area.left(), area.top(), area.width(), 16), Qt::AlignCenter, titulo);
    const QRectF g(area.left() + 44, area.top() + 20, area.width() - 54, area.height() - 56);
    // The vertical range covers only finite values across all series.
    double vmin = HUGE_VAL, vmax = -HUGE_VAL;
    for (const auto &s : series)
        for (double v : s.valores)
            if (std::isfinite(v)) vmin = std::min(vmin, v), vmax = std::max(vmax, v);
    const double amin = anos.empty() ? 0 : anos.front(), amax = anos.empty() ? 0 : anos.back();
    // With no finite value the range becomes 0..1. A span under 1 D is widened to 1 D around its
    // middle: 43.2..43.6 becomes 42.9..43.9.
    if (!(vmin <= vmax)) vmin = 0, vmax = 1;
    if (vmax - vmin < 1) {
        const double meio = (vmax + vmin) / 2;
        vmin = meio - 0.5, vmax = meio + 0.5;
    }
    // A single exam, or equal first and last x, gets a width of 1 so px never divides by zero.
    const double largura = amax > amin ? amax - amin : 1;
    const auto px = [&](double a) { return g.left() + g.width() * (a - amin) / largura; };
    const auto py = [&](double v) { return g.bottom() - g.height() * (v - vmin) / (vmax - vmin); };
    p.setFont(Fonte(QStringLiteral("Arial"), 8));
    p.drawRect(g);
    // Five ticks are labelled with one decimal, from vmin to vmax.
    for (int i = 0; i <= 4; ++i) {
        const double v = vmin + (vmax - vmin) * i / 4;
        p.drawText(QRectF(area.left(), py(v) - 7, 40, 14), Qt::AlignRight | Qt::AlignVCenter, Numero(v, 1));
    }
    p.drawText(QRectF(g.left(), g.bottom() + 2, 40, 14), Qt::AlignLeft, Numero(amin, 2));
    p.drawText(QRectF(g.right() - 60, g.bottom() + 2, 60, 14), Qt::AlignRight, Numero(amax, 2));
    p.drawText(QRectF(g.left(), g.bottom() + 2, g.width(), 14), Qt::AlignCenter, tituloEixo);
    double xl = g.left();
    for (const auto &s : series) {
        QPen caneta(s.cor, 2);
        p.setPen(caneta);
        QPointF anterior;
        bool temAnterior = false;
        for (size_t i = 0; i < s.valores.size() && i < anos.size(); ++i) {
            // A missing value breaks the line, and the next measured point starts a new segment.
            if (!std::isfinite(s.valores[i])) {
                temAnterior = false;
                continue;
            }
            const QPointF ponto(px(anos[i]), py(s.valores[i]));
            if (temAnterior) p.drawLine(anterior, ponto);
            p.drawEllipse(ponto, 2.5, 2.5);
            anterior = ponto;
            temAnterior = true;
        }
        // Legend entries go below the axis, left to right. Each takes a 14 px swatch plus its
        // name's width and a gap.
        p.drawLine(QPointF(xl, g.bottom() + 26), QPointF(xl + 14, g.bottom() + 26));
        p.setPen(Qt::black);
        p.drawText(QPointF(xl + 18, g.bottom() + 30), s.nome);
        xl += 24 + p.fontMetrics().horizontalAdvance(s.nome) + 10;
    }
    p.restore();
}

static std::vector<Serie> SeriesDePotencia(const Progressao &pr)
{
    Serie kmax{QStringLiteral("Kmax"), QColor(200, 0, 0), {}}, curvo{QStringLiteral("SimK curvo"), QColor(230, 120, 0), {}},
        plano{QStringLiteral("SimK plano"), QColor(0, 0, 200), {}}, central{QStringLiteral("Central"), QColor(0, 140, 0), {}};
    for (const auto &e : pr.Exames) {
        kmax.valores.push_back(e.Valores.MaiorDioptria);
        curvo.valores.push_back(e.Valores.KCurvo);
        plano.valores.push_back(e.Valores.KPlano);
        central.valores.push_back(e.Valores.Central);
    }
    return {kmax, curvo, plano, central};
}

void DesenhaRelatorioProgressao(QPainter &p, const QRect &pagina, const Progressao &pr, const Timbre &timbre)
{
    p.save();
    const QRect area = IniciaPaginaRelatorio(p, pagina);
    int y = DesenhaTimbre(p, area, timbre, QString::fromUtf8(kTituloProgressao));
    // front() requires at least one exam in the series.
    const ExameCalculado &primeiro = pr.Exames.front();
    p.setFont(Fonte(QStringLiteral("Arial"), 12, QFont::Bold));
    p.drawText(QRect(area.left(), y, area.width(), 22), Qt::AlignLeft | Qt::AlignVCenter,
               Utf8(primeiro.Paciente) + "   " + Utf8(primeiro.Olho) + "   " + QString::number(pr.Exames.size()) +
                   " exames");
    y += 26;
    std::vector<std::vector<QString>> linhas = {
        {"Data", "Hora", "Kmax (D)", "SimK curvo (D)", "SimK plano (D)", "Central (D)", "I-S (D)", "KISA %"}};
    for (const auto &e : pr.Exames)
        linhas.push_back({Utf8(e.Data), Utf8(e.Hora), Numero(e.Valores.MaiorDioptria), Numero(e.Valores.KCurvo),
                          Numero(e.Valores.KPlano), Numero(e.Valores.Central), Numero(e.Valores.IS),
                          Numero(e.Valores.KISA, 1)});
    // Above 12 exams the rows shrink to 13 px so the table leaves room for the graphs.
    const int altura = pr.Exames.size() > 12 ? 13 : 17;
    y = DesenhaTabela(p, area.left(), y, {110, 80, 100, 120, 120, 100, 90, 90}, linhas, altura);
    p.setFont(Fonte(QStringLiteral("Arial"), 10, QFont::Bold));
    p.drawText(QRect(area.left(), y + 4, area.width(), 18), Qt::AlignLeft,
               "Variação do Kmax: " + Numero(pr.VariacaoKmax) + " D entre o primeiro e o último exame; " +
                   (std::isnan(pr.KmaxPorAno) ? QStringLiteral("sem taxa anual (exames no mesmo dia)")
                                              : Numero(pr.KmaxPorAno) + " D por ano"));
    y += 24;
    if (pr.Progride) {
        p.setPen(Qt::red);
        p.drawText(QRect(area.left(), y, area.width(), 36), Qt::AlignLeft | Qt::TextWordWrap, Utf8(TextoAlerta(pr)));
        p.setPen(Qt::black);
        y += 18;
    }
    y += 24;
    const EixoTempo eixo = EixoDaProgressao(pr);
    const std::vector<double> &anos = eixo.valores;
    Serie is{QStringLiteral("I-S"), QColor(120, 0, 160), {}}, kisa{QStringLiteral("KISA %"), QColor(0, 120, 160), {}};
    for (const auto &e : pr.Exames) {
        is.valores.push_back(e.Valores.IS);
        kisa.valores.push_back(e.Valores.KISA);
    }
    // The graphs get at least 150 px. Otherwise they leave 110 px below for the strip of maps.
    const int alturaGrafico = std::max(150, area.bottom() - y - 110);
    DesenhaGrafico(p, QRectF(area.left(), y, 500, alturaGrafico), QStringLiteral("Potências (D)"), anos,
                   SeriesDePotencia(pr), eixo.titulo);
    DesenhaGrafico(p, QRectF(area.left() + 520, y, 260, alturaGrafico), QStringLiteral("I-S (D)"), anos, {is}, eixo.titulo);
    DesenhaGrafico(p, QRectF(area.left() + 790, y, 257, alturaGrafico), QStringLiteral("KISA %"), anos, {kisa}, eixo.titulo);
    y += alturaGrafico + 6;
    // The strip of small maps on their one scale, with its legend first.
    const int n = static_cast<int>(pr.Exames.size());
    // Without kept sessions (progression computed without guardaSessoes) the strip is skipped.
    if (n == 0 || !pr.Exames.front().Sessao) {
        p.restore();
        return;
    }
    // Each mini map is at most 130 px wide, sharing the width after the 60 px legend column.
    // Example: 10 exams give 987 / 10 - 6 = 92 px.
    const int largura = std::min(130, (area.width() - 60) / std::max(1, n) - 6);
    const int alturaMini = largura * mapa::kAlturaMapaTela / mapa::kLarguraMapaTela;
    // The legend comes from the first exam's session only, at the height of the mini maps.
    p.drawImage(area.left(), y, LegendaFaixa(*pr.Exames.front().Sessao, alturaMini));
    for (int i = 0; i < n; ++i) {
        // An exam without a session leaves its slot empty, so the following maps keep their
        // positions.
        if (!pr.Exames[i].Sessao) continue;
        const QImage mini = MiniMapa(*pr.Exames[i].Sessao, largura);
        const int x = area.left() + 60 + i * (largura + 6);
        p.drawImage(x, y, mini);
        p.setFont(Fonte(QStringLiteral("Arial"), 7));
        p.drawText(QRect(x, y + mini.height(), largura, 12), Qt::AlignCenter, Utf8(pr.Exames[i].Data));
    }
    p.restore();
}

std::optional<std::string> GravaPdf(const std::string &arquivo,
                                    const std::function<void(QPainter &, const QRect &)> &desenha)
{
    // The PDF is built in a memory buffer. The writer and buffer are destroyed at the end of the
    // block, before the bytes are checked.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
        // At 150 dpi the device pixel size is what IniciaPaginaRelatorio scales the design page
        // to.
        pdf.setResolution(150);
        pdf.setCreator(QStringLiteral("VK7315"));
        QPainter p;
        if (!p.begin(&pdf)) return std::string("o PDF não pôde ser iniciado");
        desenha(p, QRect(0, 0, pdf.width(), pdf.height()));
        if (!p.end()) return std::string("o PDF não pôde ser concluído");
    }
    if (bytes.isEmpty()) return std::string("o PDF ficou vazio");
    // The bytes are written out through vk::SubstituiArquivo, and its reason is returned as the
    // message when that fails.
    if (auto falha = vk::SubstituiArquivo(arquivo, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))))
        return falha->motivo;
    return std::nullopt;
}

}  // namespace vk::multimapa
