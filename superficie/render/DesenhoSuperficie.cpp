/*
 * Turns a computed MapaSuperficie into images: colour and numeric maps, legends, screen and report
 * pages, the thumbnail, and probe readings. A picture position becomes a meridian row and a radial
 * step in PontoDoMapa, so the colour map and Sonda agree on which value lies under a pixel. Screen
 * pictures scale the exam centre by kEscalaTela; report pictures and the thumbnail use scale 1.
 * Overlays (angle labels, dotted circle, optional pupil and grid, centre cross) are painted after
 * the map.
 */
#include "DesenhoSuperficie.h"

#include "Curvatura.h"
#include "Escalas.h"
#include "Legendas.h"
#include "Mapas.h"
#include "Sobreposicoes.h"
#include "Texto.h"

#include <QPainter>

#include <cmath>

namespace vk::superficie {

namespace {

using vk::mapa::kPaletaPadrao;

int Arredonda(double v) { return static_cast<int>(std::nearbyint(v)); }

// classe is 1-based into the palette.
QRgb CorDaClasse(int classe) { return vk::mapa::PixelDe(kPaletaPadrao[classe - 1]); }

// The radial step and the meridian row of a picture position.
bool PontoDoMapa(const MapaSuperficie &mapa, int x, int y, double escala, int cx, int cy, int &linha, int &k)
{
    const double dx = x - cx, dy = y - cy;
    // The step is the rounded distance over the scale: dx 30, dy 40 at escala 2.5 gives 50 / 2.5 =
    // step 20.
    k = Arredonda(std::sqrt(dx * dx + dy * dy) / escala);
    // MeridianoDaDirecao counts from 1; rows count from 0.
    linha = vk::mapa::MeridianoDaDirecao(dx, dy) - 1;
    // A step at or past kPassos, or a cell without a value, leaves the pixel as background.
    return k < kPassos && TemValor(ValorEm(mapa, linha, k));
}

void Sobreposicoes(QImage &imagem, const MapaSuperficie &mapa, const Exame &e, double escala, int cx, int cy,
                   bool grade, bool pupila, int raioRotulos, int raioCirculo, int fonte, QColor cor)
{
    using namespace vk::mapa;
    // The cross is drawn last so it stays on top.
    RotulosAngulo(imagem, raioRotulos, cx, cy, fonte, cor);
    CirculoPontilhado(imagem, cx, cy, raioCirculo, cor);
    if (pupila) DesenhaPupila(imagem, e.Pupila, escala);
    if (grade) Grade(imagem, escala, mapa.Fator);
    CruzCentro(imagem, cx, cy, 4);
}

}  // namespace

QImage DesenhaMapaCor(const MapaSuperficie &mapa, int largura, int altura, double escala, int cx, int cy,
                      QRgb fundo)
{
    QImage imagem(largura, altura, QImage::Format_ARGB32);
    imagem.fill(fundo);
    for (int y = 0; y < altura; ++y) {
        // Pixels are written straight into the scan line as QRgb, which matches Format_ARGB32.
        auto *linhaPixels = reinterpret_cast<QRgb *>(imagem.scanLine(y));
        for (int x = 0; x < largura; ++x) {
            int m, k;
            if (PontoDoMapa(mapa, x, y, escala, cx, cy, m, k)) linhaPixels[x] = CorDaClasse(ClasseDoValor(mapa, mapa.Valores(m, k)));
        }
    }
    return imagem;
}

QImage DesenhaMapaNumerico(const MapaSuperficie &mapa, int largura, int altura, double escala, int cx, int cy,
                           int tamanhoFonte)
{
    QImage imagem(largura, altura, QImage::Format_ARGB32);
    imagem.fill(0xFF000000u);
    // Without text drawing the page stays plain black.
    if (!vk::mapa::PodeDesenharTexto()) return imagem;
    QPainter p(&imagem);
    p.setFont(vk::mapa::FonteMapa(QStringLiteral("Arial"), tamanhoFonte));
    // 18 meridians, 360 down to 20 in steps of 20 degrees, with radii 0 to 300 picture pixels.
    // Radius 0 is written once per meridian at the same spot.
    for (int meridiano = 360; meridiano >= 20; meridiano -= 20) {
        const double a = meridiano * 3.14159265358979 / 180;
        for (int d = 0; d <= 300; d += 20) {
            if (d == 20) continue;  // the centre's value stands there
            const int k = Arredonda(d / escala);
            const double v = ValorEm(mapa, meridiano - 1, k);
            if (!TemValor(v)) continue;
            const QString texto = QString::fromStdString(TextoValor(mapa, v, false));
            p.setPen(QColor::fromRgb(CorDaClasse(ClasseDoValor(mapa, v))));
            // The text is shifted left by about 4 px per character: five characters move it 10 px.
            vk::mapa::TextoEm(p, Arredonda(cx + d * std::cos(a)) - 4 * texto.size() / 2,
                              cy + Arredonda(d * std::sin(a)) - 4, texto);
        }
    }
    return imagem;
}

QImage LegendaTela(const MapaSuperficie &mapa, int destaque)
{
    QImage legenda(115, 369, QImage::Format_ARGB32);
    legenda.fill(0xFF000000u);
    vk::mapa::EstiloLegenda estilo;
    // destaque picks the highlighted class; 0 highlights none.
    vk::mapa::DesenhaEscala(legenda, 42, 5, 68, 360, destaque, mapa.Niveis.data(), mapa.Niveis.data(), true, estilo,
                            kPaletaPadrao.data());
    return legenda;
}

QImage LegendaRelatorio(const MapaSuperficie &mapa)
{
    QImage legenda(118, 480, QImage::Format_ARGB32);
    legenda.fill(Qt::white);
    vk::mapa::EstiloLegenda estilo;
    estilo.tamanhoFonte = 10;
    estilo.corTexto = Qt::black;
    estilo.corContorno = Qt::black;
    vk::mapa::DesenhaEscala(legenda, 45, 10, 75, 465, 0, mapa.Niveis.data(), mapa.Niveis.data(), true, estilo,
                            kPaletaPadrao.data());
    if (vk::mapa::PodeDesenharTexto()) {
        QPainter p(&legenda);
        p.setFont(vk::mapa::FonteMapa(QStringLiteral("Arial"), 10));
        p.setPen(Qt::black);
        // The unit is written below the scale, which ends at 10 + 465 px.
        vk::mapa::TextoEm(p, 40, 466, QString::fromUtf8(Descricao(mapa.Tipo).unidade));
    }
    return legenda;
}

QImage PaginaTela(const MapaSuperficie &mapa, const Exame &e, PaginaSuperficie pagina, bool grade, bool pupila)
{
    using namespace vk::mapa;
    // The exam centre is rounded to screen pixels exactly as JanelaSuperficie's CentroTela does.
    const int cx = Arredonda(e.CentroX * kEscalaTela), cy = Arredonda(e.CentroY * kEscalaTela);
    const QImage nu = pagina == PaginaSuperficie::Cor
                          ? DesenhaMapaCor(mapa, kLarguraMapaTela, kAlturaMapaTela, kEscalaTela, cx, cy, 0xFF000000u)
                          : DesenhaMapaNumerico(mapa, kLarguraMapaTela, kAlturaMapaTela, kEscalaTela, cx, cy, 7);
    QImage visivel = nu;
    const bool cor = pagina == PaginaSuperficie::Cor;
    // Grid and pupil are drawn only on the colour page; labels at radius 170, circle at 160.
    Sobreposicoes(visivel, mapa, e, kEscalaTela, cx, cy, cor && grade, cor && pupila, 170, 160, 7, Qt::yellow);
    return visivel;
}

QImage MapaRelatorio(const MapaSuperficie &mapa, const Exame &e, PaginaSuperficie pagina)
{
    using namespace vk::mapa;
    QImage area(640, 480, QImage::Format_ARGB32);
    area.fill(Qt::white);
    const QImage nu = pagina == PaginaSuperficie::Cor
                          ? DesenhaMapaCor(mapa, 640, 480, 1.0, e.CentroX, e.CentroY, 0xFF000000u)
                          : DesenhaMapaNumerico(mapa, 640, 480, 1.0, e.CentroX, e.CentroY, 8);
    // The map is composed onto the white area first; the overlays are then drawn on the result.
    ComporMapa(nu, area, nullptr);
    const bool cor = pagina == PaginaSuperficie::Cor;
    Sobreposicoes(area, mapa, e, 1.0, e.CentroX, e.CentroY, cor, cor, 230, 215, 10, Qt::black);
    return area;
}

QImage Miniatura(const MapaSuperficie &mapa)
{
    // Always centred at 320, 240 whatever the exam centre, with no pupil or grid.
    QImage imagem = DesenhaMapaCor(mapa, 640, 480, 1.0, 320, 240, 0xFF000000u);
    vk::mapa::RotulosAngulo(imagem, 200, 320, 240, 7, Qt::black);
    vk::mapa::CirculoPontilhado(imagem, 320, 240, 200, Qt::black);
    vk::mapa::CruzCentro(imagem, 320, 240, 4);
    return imagem;
}

Leitura Sonda(const MapaSuperficie &mapa, int x, int y, double escala, int cx, int cy)
{
    Leitura l;
    int m, k;
    // Off the map, the default Leitura is returned unchanged.
    if (!PontoDoMapa(mapa, x, y, escala, cx, cy, m, k)) return l;
    const double v = mapa.Valores(m, k);
    l.Valido = true;
    l.Classe = ClasseDoValor(mapa, v);
    l.Angulo = std::to_string(AnguloOftalmico(m)) + "º";
    // The distance is the step times the map's Fator, with two decimals.
    l.Distancia = Fixo(k * mapa.Fator, 2) + " mm";
    l.Valor = TextoValor(mapa, v);
    return l;
}

}  // namespace vk::superficie
