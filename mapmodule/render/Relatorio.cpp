/*
 * Builds the printed report. RelatorioDaSessao gathers a DadosRelatorio, DesenhaRelatorio paints
 * the page in fixed page coordinates, and RelatorioPdf or GravaRelatorio turn that painting into a
 * PDF or an image file. The map area comes from MapaRelatorio and the legend from
 * LegendaRelatorio; both switch on the report type: 1 colour, 2 3D chart, 3 threshold, 4 table, 5
 * numeric, 6 absolute. Most items sit in a detail band offset by (38, 38). DadosRelatorio holds a
 * pointer to the session, so the session must outlive it.
 */
#include "Relatorio.h"

#include "ArquivoIni.h"
#include "Arquivos.h"
#include "Indices.h"
#include "Legendas.h"
#include "Mapas.h"
#include "FormatoNumero.h"
#include "Limiar.h"
#include "RegrasPagina.h"
#include "Sobreposicoes.h"
#include "Tabelas.h"
#include "Texto.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetrics>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

namespace vk::mapa {

namespace {

// The band offset is added by Rotulo (unless naBanda is false), Moldura, Imagem and Fundo. Band
// point (160, 192) lands at page (198, 230).
constexpr int kBandaX = 38, kBandaY = 38;
constexpr int kLarguraMapaRelatorio = 640, kAlturaMapaRelatorio = 480;

int Arredonda(double v) { return static_cast<int>(std::nearbyint(v)); }

QString Texto(const std::string &s) { return QString::fromStdString(s); }

// Settings files from a Windows installation may be Windows-1252.
QString DoArquivo(const std::string &bytes)
{
    // Decoded as UTF-8 first. Any invalid sequence makes the whole value decode again as Latin-1,
    // one character per byte.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString texto = utf8(QByteArray::fromStdString(bytes));
    if (!utf8.hasError()) return texto;
    QStringDecoder latin(QStringDecoder::Latin1);
    return latin(QByteArray::fromStdString(bytes));
}

struct Fonte {
    const char *nome = "Arial";
    int pontos = 10;
    bool negrito = false;
};

// Text with its top-left corner at (x, y) of the detail band.
void Rotulo(QPainter &p, int x, int y, const QString &texto, Fonte f, QColor cor = Qt::black, bool naBanda = true)
{
    // Empty text draws nothing, so an absent header line or clinic field leaves its place blank.
    if (texto.isEmpty()) return;
    QFont fonte = FonteMapa(QString::fromUtf8(f.nome), f.pontos);
    fonte.setBold(f.negrito);
    fonte.setStyleStrategy(QFont::PreferDefault);
    p.setFont(fonte);
    p.setPen(cor);
    const int dx = naBanda ? kBandaX : 0, dy = naBanda ? kBandaY : 0;
    TextoEm(p, x + dx, y + dy, texto);
}

// A caption ending a few pixels left of its value at `xValor`: in regular
// type, so that the value (bold) reads first and the two never touch.
void Legenda(QPainter &p, int xValor, int y, const QString &texto, int pontos, bool naBanda = true)
{
    QFont fonte = FonteMapa(QStringLiteral("Arial"), pontos);
    fonte.setStyleStrategy(QFont::PreferDefault);
    // Measured in the regular font of the same size, so the caption ends 5 pixels left of xValor.
    // An 80-pixel caption before a value at 716 starts at 631.
    const int largura = QFontMetrics(fonte).horizontalAdvance(texto);
    Rotulo(p, xValor - 5 - largura, y, texto, {"Arial", pontos, false}, Qt::black, naBanda);
}

// Blocks of text that lie over the map's picture get a white ground, so
// that neither the grid nor the map runs through them.
void Fundo(QPainter &p, const QRect &retangulo, bool naBanda = true)
{
    p.fillRect(naBanda ? retangulo.translated(kBandaX, kBandaY) : retangulo, Qt::white);
}

void Moldura(QPainter &p, int x, int y, int w, int h, QColor cor = Qt::black)
{
    p.setPen(QPen(cor, 1));
    p.setBrush(Qt::NoBrush);
    // w - 1 and h - 1 because a 1-pixel pen outlines one pixel past the given size. Moldura(160,
    // 192, 640, 480) frames page x 198 to 837 and y 230 to 709.
    p.drawRect(kBandaX + x, kBandaY + y, w - 1, h - 1);
}

void Imagem(QPainter &p, int x, int y, int w, int h, const QImage &imagem)
{
    if (!imagem.isNull()) p.drawImage(QRect(kBandaX + x, kBandaY + y, w, h), imagem);
}

QColor CorIndice(ClasseIndice c)
{
    switch (c) {
    case ClasseIndice::Alterado: return QColor(255, 0, 0);
    case ClasseIndice::Suspeito: return QColor(184, 193, 0);
    case ClasseIndice::Normal: break;
    }
    // Normal, and any value the switch does not list, gives green.
    return QColor(0, 128, 0);
}

}  // namespace

// A 118 x 480 white legend. Types 1, 2 and 5 use the standard scale at 10 points, with rows of
// round(455 / 15) = 30 pixels. Type 6 uses the absolute scale at 9 points. Type 4 and unknown
// types stay white, and no row is ever framed.
QImage LegendaRelatorio(const DadosRelatorio &d)
{
    QImage legenda(118, 480, QImage::Format_ARGB32);
    legenda.fill(Qt::white);
    const Sessao &s = *d.sessao;
    EstiloLegenda estilo;
    estilo.corTexto = Qt::black;
    estilo.corContorno = Qt::black;
    switch (d.tipo) {
    case 1:
    case 2:
    case 5:
        estilo.tamanhoFonte = 10;
        DesenhaEscala(legenda, 45, 10, 75, 465, 0, s.Escala.NiveisPadrao.data(), s.Escala.RaiosPadrao.data(), false,
                      estilo, s.PaletaPadrao.data());
        break;
    case 3: {
        QPainter p(&legenda);
        // A QRect built from two points includes both corners, so each swatch is 66 x 21 pixels.
        p.fillRect(QRect(QPoint(10, 10), QPoint(75, 30)), QColor(0, 21, 162));
        p.fillRect(QRect(QPoint(10, 40), QPoint(75, 60)), QColor(255, 0, 0));
        if (PodeDesenharTexto()) {
            p.setFont(FonteMapa(QStringLiteral("Arial"), 10));
            p.setPen(Qt::black);
            TextoEm(p, 79, 13, Texto(d.lblMenorThre));
            TextoEm(p, 79, 43, Texto(d.lblMaiorThre));
        }
        break;
    }
    case 6:
        estilo.tamanhoFonte = 9;
        DesenhaEscalaAbsoluta(legenda, 45, 15, 75, 465, 0, s.NiveisAbsolutos.data(), s.RaiosAbsolutos.data(), estilo,
                              s.PaletaAbsoluta.data());
        break;
    default: break;
    }
    return legenda;
}

DadosClinica LeDadosClinica(const std::filesystem::path &pasta)
{
    DadosClinica c;
    ArquivoIni ini(pasta / "DadosClinica.ini");
    // Each field from the DADOS section passes through DoArquivo, so UTF-8 and single-byte files
    // both give text.
    c.Nome = DoArquivo(ini.leTexto("DADOS", "Nome"));
    c.Endereco = DoArquivo(ini.leTexto("DADOS", "Endereco"));
    c.CidadeEst = DoArquivo(ini.leTexto("DADOS", "CidadeEst"));
    c.Fone = DoArquivo(ini.leTexto("DADOS", "Fone"));
    std::string bytes;
    const auto logo = pasta / "LogoClinica.bmp";
    // If the bytes give no loadable picture, Logo stays null and the letterhead is drawn without
    // it.
    if (!LeArquivo(logo, 64u << 20, bytes))
        c.Logo.loadFromData(reinterpret_cast<const uchar *>(bytes.data()), static_cast<int>(bytes.size()));
    return c;
}

// The session is non-const because IniciaLimiar writes the threshold statistics and slider, and
// the threshold captions are read from them afterwards. The overlays use the Redesenho order.
// imagem3D, the photographs, the pinned readings and the click point are not filled here.
DadosRelatorio RelatorioDaSessao(Sessao &sessao, int tipo, const std::filesystem::path &pastaClinica)
{
    DadosRelatorio d;
    d.tipo = tipo;
    d.sessao = &sessao;
    d.opcoes = OpcoesDaSessao(sessao);
    d.opcoes.Ordem = OrdemDesenho::Redesenho;
    // "Mostrar Pupila" opens unchecked when the exam has no pupil.
    d.opcoes.MostrarPupila = !(sessao.Pupila.Esquerda == 0 && sessao.Pupila.Topo == 0);
    IniciaLimiar(sessao);
    d.lblMenorThre = lblMenorThre(sessao.Limiar);
    d.lblMaiorThre = lblMaiorThre(sessao.Limiar);
    d.tabelaRelatorio = DesenhaTabelaRelatorio(sessao, 90);
    d.rotulos = sessao.Rotulos;
    d.centrais = sessao.Centrais;
    d.aviso = sessao.Aviso;
    d.clinica = LeDadosClinica(pastaClinica);
    return d;
}

// Drawn at scale 1.0 around the session's own centre, because the report map has the full 640 x
// 480 frontal size; screen pages use 0.77. The map goes into its own black picture and is composed
// over white, so unmeasured positions print white. The 3D and table pages copy their picture into
// the area and return without overlays.
QImage MapaRelatorio(const DadosRelatorio &d)
{
    QImage area(kLarguraMapaRelatorio, kAlturaMapaRelatorio, QImage::Format_ARGB32);
    area.fill(Qt::white);
    if (d.sessao == nullptr) return area;
    const Sessao &s = *d.sessao;
    const int cx = s.CentroX, cy = s.CentroY;
    const int w = kLarguraMapaRelatorio, h = kAlturaMapaRelatorio;
    QImage mapa = NovoMapa(w, h);
    switch (d.tipo) {
    case 1: DesenhaMapaCor(s, mapa, w, h, 1.0, cx, cy, 0xFF000000u); break;
    case 2:
        if (!d.imagem3D.isNull()) {
            ComporMapa(d.imagem3D.convertToFormat(QImage::Format_ARGB32), area, nullptr);
        } else {
            // No OpenGL on this computer: the page says why it has no chart.
            QPainter p(&area);
            p.setPen(Qt::black);
            p.drawText(area.rect(), Qt::AlignCenter | Qt::TextWordWrap,
                       QStringLiteral("O gráfico 3D não pode ser desenhado: este computador não oferece OpenGL."));
        }
        return area;
    case 3: DesenhaMapaLimiar(s, mapa, w, h, 1.0, cx, cy); break;
    case 4:
        if (!d.tabelaRelatorio.isNull()) {
            QPainter p(&area);
            p.drawImage(0, 0, d.tabelaRelatorio);
        }
        return area;
    case 5: DesenhaMapaNumerico(s, mapa, 8, 1.0, cx, cy); break;
    case 6: DesenhaMapaAbsoluto(s, mapa, w, h, 1.0, cx, cy); break;
    default: return area;
    }
    // Report overlays: the map over white, black counting as transparent.
    ComporMapa(mapa, area, nullptr);
    // A dotted circle of radius 215, with its centre 4 pixels right of the map's centre.
    CirculoPontilhado(area, static_cast<long long>(cx) + 4, cy, 215, Qt::black);
    const bool tangencial = s.ModuloMapa == Modulo::Tangencial;
    // The numeric page gets no grid, zones, cross or pupil.
    if (d.tipo != 5) {
        if (d.opcoes.MostrarGrade) Grade(area, 1.0, s.FatorCorrecao);
        if (d.opcoes.Ceratometria) EixosCeratometria(area, cx, cy, d.opcoes.Zonas, 1.0, d.opcoes.Eixos, s.Tabela);
        CruzCentro(area, cx, cy, tangencial ? 4 : 8);
        if (d.opcoes.MostrarPupila) DesenhaPupila(area, s.Pupila, 1.0);
    }
    // Screen positions come from clicks on the picture; clamped all the same
    // so that no text of a mark can take a coordinate past the int range.
    const auto naEscalaDoRelatorio = [](int v) {
        return Arredonda(std::clamp(v / kEscalaTela, -1e6, 1e6)) + 1;
    };
    if (tangencial) {
        // Tangential reports mark the pinned click with a small cross, except on the threshold
        // page, and draw no text marks.
        if (!d.fixadaCor.Angulo.empty() && d.tipo != 3)
            CruzCentro(area, naEscalaDoRelatorio(d.PontoCliqueX), naEscalaDoRelatorio(d.PontoCliqueY), 4);
    } else if (PodeDesenharTexto()) {
        QPainter p(&area);
        p.setFont(FonteMapa(QStringLiteral("Arial"), 7));
        p.setPen(Qt::black);
        for (const std::string &linha : d.opcoes.ListaMarcas) {
            // Each mark has the form "x%y%text". "100%50%A" writes A at report (131, 66). Lines
            // without two '%' are skipped, and atoi turns a non-numeric coordinate into 0.
            const auto p1 = linha.find('%'), p2 = linha.find('%', p1 == std::string::npos ? 0 : p1 + 1);
            if (p1 == std::string::npos || p2 == std::string::npos) continue;
            const int x = std::atoi(linha.substr(0, p1).c_str()), y = std::atoi(linha.substr(p1 + 1, p2 - p1 - 1).c_str());
            TextoEm(p, naEscalaDoRelatorio(x), naEscalaDoRelatorio(y), Texto(linha.substr(p2 + 1)));
        }
    }
    // The angle labels go last, above every other overlay.
    RotulosAngulo(area, 230, cx, cy, 10, Qt::black);
    return area;
}

QString TituloRelatorio(const Sessao &sessao)
{
    return sessao.ModuloMapa == Modulo::Tangencial ? QStringLiteral("Relatorio - Mapa Tangencial")
                                                   : QStringLiteral("Relatorio - Mapa Axial");
}

QString NomePdfRelatorio(const DadosRelatorio &d)
{
    QStringList partes;
    if (d.sessao != nullptr) {
        const auto &c = d.sessao->Cabecalho;
        for (const size_t i : {size_t(0), size_t(3), size_t(4)})
            if (i < c.size()) partes << Texto(c[i]).simplified();
    }
    partes << QString::fromStdString(NomeRelatorio(d.tipo));
    partes.removeAll(QString());
    QString nome = partes.join(QStringLiteral(" - "));
    // Separators, reserved characters and control characters become "-",
    // so the name stays one file in the chosen folder on every system.
    for (QChar &c : nome)
        if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c)) c = QLatin1Char('-');
    while (nome.startsWith(QLatin1Char('.'))) nome.remove(0, 1);
    if (nome.isEmpty()) nome = QStringLiteral("Relatorio");
    return nome + QStringLiteral(".pdf");
}

void DesenhaRelatorio(QPainter &p, const DadosRelatorio &d)
{
    // Without a session nothing is drawn, not even the white page.
    if (d.sessao == nullptr) return;
    const Sessao &s = *d.sessao;
    const bool tangencial = s.ModuloMapa == Modulo::Tangencial;
    const auto linha = [&](size_t i) { return i < s.Cabecalho.size() ? Texto(s.Cabecalho[i]) : QString(); };
    p.fillRect(QRect(0, 0, kLarguraRelatorio, kAlturaRelatorio), Qt::white);

    // Letterhead.
    if (!d.clinica.Logo.isNull()) {
        const QImage logo = d.clinica.Logo.scaled(100, 100, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Scaled to fit 100 x 100 with its aspect kept, then centred in that cell. A 200 x 100
        // logo becomes 100 x 50, placed at band (14, 25).
        Imagem(p, 14 + (100 - logo.width()) / 2, (100 - logo.height()) / 2, logo.width(), logo.height(), logo);
    }
    Rotulo(p, 127, 13, d.clinica.Nome, {"Arial", 16, true});
    Rotulo(p, 127, 39, d.clinica.Endereco, {"MS Sans Serif", 10});
    Rotulo(p, 127, 57, d.clinica.CidadeEst, {"MS Sans Serif", 10});
    Rotulo(p, 127, 75, d.clinica.Fone, {"MS Sans Serif", 10});
    Rotulo(p, 895, 67, QStringLiteral("Topógrafo de Córnea"), {"Arial", 11, true});
    Rotulo(p, 886, 14, QStringLiteral("VK7315"), {"Arial Black", 20, true}, QColor(61, 101, 131));
    p.fillRect(QRect(kBandaX + 8, kBandaY + 107, 1031, 1), Qt::black);

    // Patient.
    Rotulo(p, 28, 113, linha(0), {"Arial", 14, true});
    if (tangencial) {
        // The date above the time, as on the axial report.
        Rotulo(p, 478, 118, QStringLiteral("Data do Exame:"), {"Arial", 10, true});
        Rotulo(p, 587, 118, linha(4), {"Arial", 10, true});
        Rotulo(p, 478, 141, QStringLiteral("Hora do exame:"), {"Arial", 10, true});
        Rotulo(p, 585, 141, linha(5), {"Arial", 10, true});
    } else {
        Rotulo(p, 475, 113, QStringLiteral("Data do Exame:"), {"Arial", 10, true});
        Rotulo(p, 585, 115, linha(4), {"Arial", 10, true});
        Rotulo(p, 477, 140, QStringLiteral("Hora do exame:"), {"Arial", 10, true});
        Rotulo(p, 585, 142, linha(5), {"Arial", 10, true});
    }
    Rotulo(p, 28, 142, QStringLiteral("Responsável:"), {"Arial", 11, true});
    Rotulo(p, 121, 140, linha(6), {"Arial", 11, true});
    Rotulo(p, 160, 169, tangencial ? QStringLiteral("Mapa Tangencial - ") : QStringLiteral("Mapa Axial - "),
           {"Arial Black", 11});
    Rotulo(p, tangencial ? 314 : 266, 169, QString::fromStdString(NomeRelatorio(d.tipo)), {"Arial Black", 11});
    Rotulo(p, 712, 169, linha(3), {"Arial", 11, true});

    // Legend and map.
    if (d.tipo != 4) {
        // The threshold legend uses only its top 70 rows, the two swatches. The table page has no
        // legend.
        const int altura = d.tipo == 3 ? 70 : 480;
        Imagem(p, 28, 192, 118, altura, LegendaRelatorio(d).copy(0, 0, 118, altura));
        Moldura(p, 28, 192, 118, altura);
    }
    Imagem(p, 160, 192, 640, 480, MapaRelatorio(d));
    Moldura(p, 160, 192, 640, 480);

    // The pinned reading, for the colour and absolute maps.
    const LeituraSonda &fixada = d.tipo == 6 ? d.fixadaAbs : d.fixadaCor;
    if ((d.tipo == 1 || d.tipo == 6) && !fixada.Angulo.empty()) {
        // A white ground inside the map's top-right corner: the map spans band x 160 to 799 and
        // the box 648 to 797.
        p.fillRect(QRect(kBandaX + 648, kBandaY + 194, 150, 82), Qt::white);
        Moldura(p, 648, 194, 150, 82);
        const char *rotulos[] = {"Ângulo:", "Distância:", "Dioptria:", "Raio:"};
        const std::string *valores[] = {&fixada.Angulo, &fixada.Dist, &fixada.Dioptria, &fixada.Raio};
        const int ys[] = {198, 218, 238, 256};
        for (int i = 0; i < 4; ++i) {
            Legenda(p, 716, ys[i], QString::fromUtf8(rotulos[i]), 9);
            Rotulo(p, 716, ys[i], Texto(*valores[i]), {"Arial", 9, true});
        }
    }

    // Keratometry of the three zones.
    Rotulo(p, 872, 396, QStringLiteral("Ceratometrias"), {"Arial", 10, true});
    // Three entries, indexed by z below, so kZonas must not exceed 3 and d.rotulos must hold as
    // many zones.
    const struct { int caixaY, altura, largura; int ys[3]; const char *zona; } zonas[] = {
        {416, 78, 200, {426, 446, 466}, "3 mm"},
        {503, 80, 200, {513, 535, 555}, "5 mm"},
        {592, 80, 197, {600, 622, 642}, "7 mm"},
    };
    for (int z = 0; z < kZonas; ++z) {
        Moldura(p, 816, zonas[z].caixaY, zonas[z].largura, zonas[z].altura);
        Rotulo(p, 820, zonas[z].caixaY - 12, QString::fromUtf8(zonas[z].zona), {"Arial", 8, true});
        Rotulo(p, 828, zonas[z].ys[0], Texto(d.rotulos[z].MaisCurvo), {"Arial", 9, true}, QColor(255, 0, 0));
        Rotulo(p, 828, zonas[z].ys[1], Texto(d.rotulos[z].MaisPlano), {"Arial", 9, true}, QColor(0, 0, 255));
        Rotulo(p, 828, zonas[z].ys[2], Texto(d.rotulos[z].Dif), {"Arial", 9, true}, QColor(0, 128, 0));
    }

    // Central values.
    if (tangencial) {
        Fundo(p, QRect(640, 610, 159, 40));
        // This box and the Maior Diop. line use page coordinates, not band ones.
        Fundo(p, QRect(690, 685, 110, 20), false);
        Legenda(p, 745, 614, QStringLiteral("Dioptria Central:"), 9);
        Rotulo(p, 745, 614, Texto(d.centrais.DiopCentral), {"Arial", 9, true});
        Legenda(p, 745, 633, QStringLiteral("Raio Central:"), 9);
        Rotulo(p, 745, 633, Texto(d.centrais.RaioCentral), {"Arial", 9, true});
        Legenda(p, 785, 689, QStringLiteral("Maior Diop.:"), 9, false);
        Rotulo(p, 785, 689, Texto(d.centrais.MaiorDioptria), {"Arial", 9, true}, Qt::black, false);
    } else {
        Fundo(p, QRect(640, 618, 159, 53));
        Legenda(p, 743, 622, QStringLiteral("Dioptria Central:"), 9);
        Rotulo(p, 743, 622, Texto(d.centrais.DiopCentral), {"Arial", 9, true});
        Legenda(p, 743, 638, QStringLiteral("Raio Central:"), 9);
        Rotulo(p, 743, 638, Texto(d.centrais.RaioCentral), {"Arial", 9, true});
        Legenda(p, 743, 654, QStringLiteral("Maior Diop.:"), 9);
        Rotulo(p, 743, 654, Texto(d.centrais.MaiorDioptria), {"Arial", 9, true});
    }

    // Photographs.
    if (!d.fotoFrontal.isNull()) {
        Rotulo(p, 934, 118, QStringLiteral("Imagem Frontal"), {"Arial", 8, true});
        // Stretched to 140 x 110 without keeping aspect, then cut to its top 140 x 108.
        const QImage reduzida = d.fotoFrontal.scaled(140, 110, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        Imagem(p, 883, 136, 140, 108, reduzida.copy(0, 0, 140, 108));
    }
    if (!d.fotoLateral.isNull()) {
        Rotulo(p, 933, 254, QStringLiteral("Imagem Lateral"), {"Arial", 8, true});
        // Not scaled: only the lateral photograph's top-left 140 x 108 pixels show, and a smaller
        // photograph leaves white around it.
        QImage lateral(140, 108, QImage::Format_ARGB32);
        lateral.fill(Qt::white);
        QPainter(&lateral).drawImage(0, 0, d.fotoLateral);
        Imagem(p, 883, 272, 140, 108, lateral);
        // The yellow cross belongs to the lateral photograph: it comes and
        // goes with it, over its thumbnail.
        p.fillRect(QRect(kBandaX + 953, kBandaY + 272, 1, 108), Qt::yellow);
        p.fillRect(QRect(kBandaX + 883, kBandaY + 327, 140, 1), Qt::yellow);
    }

    // Tangential reports end here, with no notice and no indices.
    if (tangencial) return;
    // Outside the band: the notice and, from the colour page, the indices.
    if (!d.aviso.empty()) Rotulo(p, 66, 712, Texto(d.aviso), {"Arial", 10, true}, QColor(255, 0, 0), false);
    if (d.tipo == 1 && s.Indices.Calculado) {
        // Over the map's corner: a white ground under the box.
        p.fillRect(QRect(199, 643, 111, 66), Qt::white);
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        // A 110 x 65 outline drawn with a 1-pixel pen covers the same 111 x 66 area as the fill.
        // I-S and KISA take their class colour; CONF stays black.
        p.drawRect(199, 643, 110, 65);
        const struct { const char *rotulo; int y; } linhas[] = {{"I-S:", 648}, {"KISA %:", 668}, {"CONF %:", 689}};
        for (const auto &l : linhas) Legenda(p, 266, l.y, QString::fromUtf8(l.rotulo), 10, false);
        Rotulo(p, 266, 648, Texto(FormataFixo(s.Indices.IS, 2)), {"Arial", 10, true},
               CorIndice(ClassificaIS(s.Indices.IS)), false);
        Rotulo(p, 266, 668, Texto(FormataFixo(s.Indices.KISA, 2)), {"Arial", 10, true},
               CorIndice(ClassificaKISA(s.Indices.KISA)), false);
        Rotulo(p, 266, 689, Texto(FormataFixo(s.Indices.CONF, 0)), {"Arial", 10, true}, Qt::black, false);
    }
}

void AjustaPainelRelatorio(QPainter &p, const QRect &alvo)
{
    // One uniform scale, the smaller of the two ratios, so the page keeps its proportions. It sits
    // at the target's top-left corner and is not centred. A target twice the page's width but 1.5
    // times its height gives scale 1.5 and leaves the right side empty.
    const double escala = std::min(alvo.width() / double(kLarguraRelatorio), alvo.height() / double(kAlturaRelatorio));
    p.translate(alvo.x(), alvo.y());
    p.scale(escala, escala);
}

QByteArray RelatorioPdf(const DadosRelatorio &dados)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
        pdf.setResolution(96);
        pdf.setTitle(dados.sessao ? TituloRelatorio(*dados.sessao) : QStringLiteral("Relatorio"));
        QPainter p(&pdf);
        AjustaPainelRelatorio(p, QRect(0, 0, pdf.width(), pdf.height()));
        DesenhaRelatorio(p, dados);
    }
    return bytes;
}

std::optional<std::string> GravaRelatorio(const std::filesystem::path &arquivo, const DadosRelatorio &dados)
{
    const QString nome = QString::fromStdString(arquivo.string());
    const std::string extensao = ExtensaoMinuscula(arquivo);
    // The extension is compared in lower case, so ".PDF" also gives a PDF.
    if (extensao == ".pdf") {
        const QByteArray bytes = RelatorioPdf(dados);
        if (auto falha = SubstituiArquivo(arquivo, std::string_view(bytes.constData(), size_t(bytes.size()))))
            return falha->motivo;
        return std::nullopt;
    }
    // Any other extension gives a raster page at page size, drawn without scaling.
    QImage pagina(kLarguraRelatorio, kAlturaRelatorio, QImage::Format_ARGB32);
    pagina.fill(Qt::white);
    {
        QPainter p(&pagina);
        DesenhaRelatorio(p, dados);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is the extension without its dot, or PNG when there is none. An extension
    // QImageWriter does not know makes write fail, and its error text is returned before the file
    // is touched.
    QImageWriter escritor(&buffer, QByteArray::fromStdString(extensao.empty() ? "png" : extensao.substr(1)));
    if (!escritor.write(pagina)) return escritor.errorString().toStdString();
    if (auto falha = SubstituiArquivo(arquivo, std::string_view(bytes.constData(), size_t(bytes.size()))))
        return falha->motivo;
    return std::nullopt;
}

}  // namespace vk::mapa
