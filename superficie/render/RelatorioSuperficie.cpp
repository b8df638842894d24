/*
 * Lays out the one-page report of a surface map on the fixed report canvas and saves it to disk.
 * DesenhaRelatorioSuperficie paints the whole canvas white and then draws, in order, the
 * letterhead, the patient header, and either the legend with the colour or numeric map from
 * DesenhoSuperficie or the table from TabelaCoeficientes, followed by the pinned probe reading and
 * the summary. Rotulo and Moldura add the same kBandaX/kBandaY margin to every position, so the
 * design coordinates start at that band's corner. GravaRelatorioSuperficie renders into an
 * in-memory buffer, as a PDF or as a picture chosen by the file's extension, and only then passes
 * the whole byte block to SubstituiArquivo.
 */
#include "RelatorioSuperficie.h"

#include "Arquivos.h"
#include "Texto.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

namespace vk::superficie {

namespace {

// Margin added to every design coordinate. Rotulo and Moldura add it themselves, and the direct
// drawImage calls add it explicitly, so a design point (160, 192) lands at (198, 230) on the
// canvas.
constexpr int kBandaX = 38, kBandaY = 38;

QString Q(const std::string &s) { return QString::fromStdString(s); }

void Rotulo(QPainter &p, int x, int y, const QString &texto, int pontos, bool negrito = false,
            const char *fonte = "Arial", QColor cor = Qt::black)
{
    // Empty text draws nothing, and so do all labels when vk::mapa::PodeDesenharTexto returns
    // false. The rest of the page is still drawn in that case.
    if (texto.isEmpty() || !vk::mapa::PodeDesenharTexto()) return;
    QFont f = vk::mapa::FonteMapa(QString::fromUtf8(fonte), pontos);
    f.setBold(negrito);
    p.setFont(f);
    p.setPen(cor);
    vk::mapa::TextoEm(p, kBandaX + x, kBandaY + y, texto);
}

void Moldura(QPainter &p, int x, int y, int w, int h)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    // The size is shortened by one because a 1-pixel outline from drawRect spans one pixel more
    // than the given width and height. A frame of w = 640 therefore outlines exactly the
    // 640-pixel-wide image drawn at the same corner.
    p.drawRect(kBandaX + x, kBandaY + y, w - 1, h - 1);
}

}  // namespace

const char *NomePagina(PaginaRelatorio pagina)
{
    switch (pagina) {
    case PaginaRelatorio::Cor: return "Color";
    case PaginaRelatorio::Numerico: return "Numérico";
    case PaginaRelatorio::Coeficientes: return "Coeficientes";
    }
    // Reached only for a value outside the three enumerators. It yields an empty title rather than
    // a null pointer, which the caller passes on to QString::fromUtf8.
    return "";
}

QImage TabelaCoeficientes(const MapaSuperficie &mapa, QColor fundo, QColor corTexto)
{
    QImage tabela(640, 480, QImage::Format_ARGB32);
    // The image is always returned at 640 x 480 and filled. Without text support it is just the
    // background colour.
    tabela.fill(fundo);
    if (!vk::mapa::PodeDesenharTexto()) return tabela;
    QPainter p(&tabela);
    p.setPen(corTexto);
    QFont negrito = vk::mapa::FonteMapa(QStringLiteral("Arial"), 9);
    negrito.setBold(true);
    const QFont normal = vk::mapa::FonteMapa(QStringLiteral("Arial"), 9);
    // The x positions are relative to the table image, not to the page band. Header titles and
    // data columns share these same six positions.
    const int colunas[] = {20, 60, 100, 140, 250, 400};
    const char *titulos[] = {"j", "n", "m", "Termo", "6 mm (µm)", "4 mm (µm)"};
    p.setFont(negrito);
    for (int c = 0; c < 6; ++c) vk::mapa::TextoEm(p, colunas[c], 4, QString::fromUtf8(titulos[c]));
    p.setFont(normal);
    // Indexed by the term index j. An empty entry leaves that row's term column blank while its
    // numbers are still drawn.
    static const char *nomes[kTermosZernike] = {
        "pistão", "incl. vert.", "incl. horiz.", "astig. obl.", "desfoco", "astig. vert.", "trifólio", "coma vert.",
        "coma horiz.", "trifólio", "quadrifólio", "astig. sec.", "esférica", "astig. sec.", "quadrifólio", "", "",
        "coma sec.", "coma sec.", "", "", "", "", "", "esférica sec.", "", "", ""};
    for (int j = 0; j < kTermosZernike; ++j) {
        // Rows are 14 pixels apart, starting below the header row at y = 4. For example, j = 0
        // sits at y = 22 and j = 10 at y = 162.
        const int y = 22 + j * 14;
        // Splits the single index j into the pair printed in the n and m columns.
        const auto [n, m] = OrdemDoIndice(j);
        vk::mapa::TextoEm(p, colunas[0], y, QString::number(j));
        vk::mapa::TextoEm(p, colunas[1], y, QString::number(n));
        vk::mapa::TextoEm(p, colunas[2], y, QString::number(m));
        vk::mapa::TextoEm(p, colunas[3], y, QString::fromUtf8(nomes[j]));
        // A pupil's column stays empty when that pupil's result is absent. Values are formatted by
        // Fixo with 4 digits.
        if (mapa.Pupila6) vk::mapa::TextoEm(p, colunas[4], y, Q(Fixo(mapa.Pupila6->Coeficientes[j], 4)));
        if (mapa.Pupila4) vk::mapa::TextoEm(p, colunas[5], y, Q(Fixo(mapa.Pupila4->Coeficientes[j], 4)));
    }
    return tabela;
}

void DesenhaRelatorioSuperficie(QPainter &p, const DadosRelatorioSuperficie &d)
{
    // The canvas is cleared before the null check, so a report without a map still comes out as a
    // blank white page.
    p.fillRect(QRect(0, 0, vk::mapa::kLarguraRelatorio, vk::mapa::kAlturaRelatorio), Qt::white);
    if (d.mapa == nullptr) return;
    const MapaSuperficie &mapa = *d.mapa;
    // Header lines past the end of cabecalho read as empty strings, which Rotulo skips. Of the
    // header, only indices 0, 3, 4, 5 and 6 are printed.
    const auto linha = [&](size_t i) { return i < d.cabecalho.size() ? Q(d.cabecalho[i]) : QString(); };

    // Letterhead.
    if (!d.clinica.Logo.isNull()) {
        // The logo is fitted into a 100 x 100 box with its aspect ratio kept, then centred in that
        // box. A 200 x 100 logo, for instance, becomes 100 x 50 and is placed 25 pixels lower.
        const QImage logo = d.clinica.Logo.scaled(100, 100, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawImage(kBandaX + 14 + (100 - logo.width()) / 2, kBandaY + (100 - logo.height()) / 2, logo);
    }
    Rotulo(p, 127, 13, d.clinica.Nome, 16, true);
    Rotulo(p, 127, 39, d.clinica.Endereco, 10, false, "MS Sans Serif");
    Rotulo(p, 127, 57, d.clinica.CidadeEst, 10, false, "MS Sans Serif");
    Rotulo(p, 127, 75, d.clinica.Fone, 10, false, "MS Sans Serif");
    Rotulo(p, 886, 14, QStringLiteral("VK7315"), 20, true, "Arial Black", QColor(61, 101, 131));
    Rotulo(p, 895, 67, QStringLiteral("Topógrafo de Córnea"), 11, true);
    p.fillRect(QRect(kBandaX + 8, kBandaY + 107, 1031, 1), Qt::black);

    // Patient.
    Rotulo(p, 28, 113, linha(0), 14, true);
    Rotulo(p, 475, 113, QStringLiteral("Data do Exame:"), 10, true);
    Rotulo(p, 585, 115, linha(4), 10, true);
    Rotulo(p, 477, 140, QStringLiteral("Hora do exame:"), 10, true);
    Rotulo(p, 585, 142, linha(5), 10, true);
    Rotulo(p, 28, 142, QStringLiteral("Responsável:"), 11, true);
    Rotulo(p, 121, 140, linha(6), 11, true);
    // The title joins the map type's title with the page name from NomePagina.
    Rotulo(p, 160, 169, QString::fromUtf8(Descricao(mapa.Tipo).titulo) + " - " + QString::fromUtf8(NomePagina(d.pagina)),
           11, false, "Arial Black");
    Rotulo(p, 712, 169, linha(3), 11, true);

    // Legend and map (or the coefficients).
    if (d.pagina == PaginaRelatorio::Coeficientes) {
        // The coefficients page fills the same 640 x 480 slot that the map uses, and it has no
        // legend.
        p.drawImage(kBandaX + 160, kBandaY + 192, TabelaCoeficientes(mapa, Qt::white, Qt::black));
    } else {
        p.drawImage(kBandaX + 28, kBandaY + 192, LegendaRelatorio(mapa));
        Moldura(p, 28, 192, 118, 480);
        // Only Cor and Numerico reach this branch, so the two-way mapping to PaginaSuperficie
        // covers every case here.
        const auto pagina = d.pagina == PaginaRelatorio::Cor ? PaginaSuperficie::Cor : PaginaSuperficie::Numerico;
        p.drawImage(kBandaX + 160, kBandaY + 192, MapaRelatorio(mapa, d.exame, pagina));
    }
    // Drawn on all three pages, this frames either the map or the table in its slot.
    Moldura(p, 160, 192, 640, 480);

    // The pinned reading (colour page).
    if (d.pagina == PaginaRelatorio::Cor && d.fixada.Valido) {
        Moldura(p, 816, 192, 200, 72);
        const QString rotulos[] = {QStringLiteral("Ângulo:"), QStringLiteral("Distância:"),
                                   QString::fromUtf8(Descricao(mapa.Tipo).rotuloValor)};
        // These pointers follow the same order as rotulos, so each label is paired with its own
        // value.
        const std::string *valores[] = {&d.fixada.Angulo, &d.fixada.Distancia, &d.fixada.Valor};
        for (int i = 0; i < 3; ++i) {
            Rotulo(p, 822, 198 + 20 * i, rotulos[i], 9, true);
            Rotulo(p, 912, 198 + 20 * i, Q(*valores[i]), 9);
        }
    }

    // Summary.
    Rotulo(p, 816, 290, QStringLiteral("Resumo"), 10, true);
    // Each summary entry takes 34 pixels: the label at y and the value 14 pixels lower, indented
    // by 20. The first entry sits at 312 and the third at 380.
    int y = 312;
    for (const LinhaResumo &l : mapa.Resumo) {
        Rotulo(p, 816, y, Q(l.rotulo), 8, true);
        Rotulo(p, 836, y + 14, Q(l.valor), 9);
        y += 34;
    }
}

std::optional<std::string> GravaRelatorioSuperficie(const std::filesystem::path &arquivo,
                                                   const DadosRelatorioSuperficie &dados)
{
    std::string extensao = arquivo.extension().string();
    // The extension is lowercased so that ".PDF" or ".Jpg" match. The unsigned char cast keeps
    // std::tolower defined for bytes above 127.
    for (char &c : extensao) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The page is built entirely in memory, so the target file is only touched once the bytes are
    // complete.
    buffer.open(QIODevice::WriteOnly);
    if (extensao == ".pdf") {
        QPdfWriter pdf(&buffer);
        // A4 landscape with no margins at 96 dpi. AjustaPainelRelatorio is then given the full
        // page rectangle in device units to fit the pixel design onto it.
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
        pdf.setResolution(96);
        pdf.setTitle(QStringLiteral("Relatório"));
        // The painter ends when this branch closes, which finishes the PDF data in the buffer
        // before buffer.close().
        QPainter p(&pdf);
        vk::mapa::AjustaPainelRelatorio(p, QRect(0, 0, pdf.width(), pdf.height()));
        DesenhaRelatorioSuperficie(p, dados);
    } else if (extensao == ".png" || extensao == ".bmp" || extensao == ".jpg") {
        // Fixed report size. DesenhaRelatorioSuperficie fills it white first, so the new image's
        // uninitialised pixels never show.
        QImage pagina(vk::mapa::kLarguraRelatorio, vk::mapa::kAlturaRelatorio, QImage::Format_ARGB32);
        {
            QPainter p(&pagina);
            DesenhaRelatorioSuperficie(p, dados);
        }
        // The format name is the extension without its dot: "png", "bmp" or "jpg".
        QImageWriter escritor(&buffer, QByteArray::fromStdString(extensao.substr(1)));
        // An encoding failure returns the writer's message before SubstituiArquivo runs, so the
        // existing file is left as it was.
        if (!escritor.write(pagina)) return escritor.errorString().toStdString();
    } else {
        // Any other extension is refused before anything is rendered or written.
        return "formato desconhecido: use .pdf, .png, .bmp ou .jpg";
    }
    buffer.close();
    // SubstituiArquivo reports a failure with a reason, which is passed up unchanged. No failure
    // gives std::nullopt.
    if (auto falha = SubstituiArquivo(arquivo, std::string_view(bytes.constData(), size_t(bytes.size()))))
        return falha->motivo;
    return std::nullopt;
}

}  // namespace vk::superficie
