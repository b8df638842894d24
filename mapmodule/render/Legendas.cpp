/*
 * Draws the vertical scale legends: coloured class boxes with each class's level to the right and,
 * optionally, its radius to the left. DesenhaEscala and DesenhaEscalaAbsoluta only fix row height
 * and box edges, then pass a row-geometry lambda to DesenhaLegenda, which paints every row. The
 * two screen functions make 115 x 369 black pictures and draw into them with the default style.
 */
#include "Legendas.h"

#include "Escalas.h"
#include "Texto.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vk::mapa {

namespace {

// Rounded to the nearest integer, ties to even; NaN gives 0 and far-off
// values stop at +-10^9, so no coordinate can overflow an int.
int Arredonda(double v)
{
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::clamp(std::nearbyint(v), -1e9, 1e9));
}

// A rectangle as the platform fills and outlines a box: right and bottom
// edges excluded.
QRect Caixa(int esquerda, int topo, int direita, int base)
{
    return QRect(esquerda, topo, direita - esquerda - 1, base - topo - 1);
}

struct Linha {
    int topo, base;
};

// Row 0 is at the top, and `linha(i)` gives its top and bottom. niveis, raios and paleta must each
// hold `linhas` entries. Boxes are drawn even where PodeDesenharTexto is false; only the texts are
// skipped.
void DesenhaLegenda(QImage &imagem, int x1, int x2, int linhas, const double *niveis, const double *raios,
                    bool mostraRaios, int destaque, const EstiloLegenda &estilo, const CorRGB *paleta,
                    int caixaDireita, int deslocamentoTexto, auto &&linha)
{
    if (imagem.isNull()) return;
    QPainter p(&imagem);
    const QPen contorno(estilo.corContorno, estilo.larguraCaneta);
    const bool texto = PodeDesenharTexto();
    if (texto) p.setFont(FonteMapa(estilo.fonte, estilo.tamanhoFonte));
    // Screen legend (x1 = 42, x2 = 68, font size 9): the box starts at x 45, levels are written at
    // x 73 and radii at x 6.
    const int caixaEsquerda = Arredonda(x1 + 0.1 * (x2 - x1));
    const int xNivel = Arredonda(x1 + 1.2 * (x2 - x1));
    const int xRaio = Arredonda(x1 - 4.0 * estilo.tamanhoFonte);
    for (int i = 0; i < linhas; ++i) {
        // Rows go top-down and classes bottom-up, so the top row shows the last class.
        const int indice = linhas - 1 - i;
        const Linha l = linha(i);
        const CorRGB c = paleta[indice];
        p.setPen(contorno);
        p.setBrush(QColor(c.r, c.g, c.b));
        p.drawRect(Caixa(caixaEsquerda, l.topo, caixaDireita, l.base));
        // Cleared so that the highlight frame below is only an outline.
        p.setBrush(Qt::NoBrush);
        if (texto) {
            p.setPen(estilo.corTexto);
            TextoEm(p, xNivel, l.topo + deslocamentoTexto, QString::fromStdString(TextoLegenda(niveis[indice])));
            if (mostraRaios)
                TextoEm(p, xRaio, l.topo + deslocamentoTexto, QString::fromStdString(TextoLegenda(raios[indice])));
        }
        // Classes count from 1, so destaque 0 frames no row.
        if (destaque == indice + 1) {
            p.setPen(QPen(estilo.corTexto, estilo.larguraCaneta));
            p.drawRect(Caixa(xRaio - 3, l.topo - 1, x2 + 5 * estilo.tamanhoFonte, l.base + 1));
        }
    }
}

}  // namespace

void DesenhaEscala(QImage &imagem, int x1, int y1, int x2, int y2, int destaque, const double *niveis,
                   const double *raios, bool semRaios, const EstiloLegenda &estilo, const CorRGB *paleta)
{
    // Screen legend: y1 = 5 and y2 = 360 give h = round(23.67) = 24. Row 0's box spans y 7 to 27
    // and row 1's spans 31 to 51, bottom edges excluded.
    const int h = Arredonda((y2 - y1) / 15.0);
    const int caixaDireita = Arredonda(x1 + 0.9 * (x2 - x1));
    DesenhaLegenda(imagem, x1, x2, kClassesPadrao, niveis, raios, !semRaios, destaque, estilo, paleta,
                   caixaDireita, 1, [&](int i) {
                       return Linha{Arredonda(y1 + i * h + 0.1 * h), Arredonda(y1 + i * h + 0.9 * h)};
                   });
}

void DesenhaEscalaAbsoluta(QImage &imagem, int x1, int y1, int x2, int y2, int destaque, const double *niveis,
                           const double *raios, const EstiloLegenda &estilo, const CorRGB *paleta)
{
    const int h = Arredonda((y2 - y1) / 25.0);
    DesenhaLegenda(imagem, x1, x2, kClassesAbsolutas, niveis, raios, true, destaque, estilo, paleta, x2, -1,
                   [&](int i) { return Linha{Arredonda(y1 + i * h + 0.1 * h), y1 + i * h + h}; });
}

QImage LegendaPadraoTela(const Sessao &sessao, int destaque)
{
    QImage imagem(115, 369, QImage::Format_ARGB32);
    imagem.fill(0xFF000000u);
    DesenhaEscala(imagem, 42, 5, 68, 360, destaque, sessao.Escala.NiveisPadrao.data(),
                  sessao.Escala.RaiosPadrao.data(), false, EstiloLegenda{}, sessao.PaletaPadrao.data());
    return imagem;
}

QImage LegendaAbsolutaTela(const Sessao &sessao, int destaque)
{
    QImage imagem(115, 369, QImage::Format_ARGB32);
    imagem.fill(0xFF000000u);
    DesenhaEscalaAbsoluta(imagem, 42, 5, 68, 360, destaque, sessao.NiveisAbsolutos.data(),
                          sessao.RaiosAbsolutos.data(), EstiloLegenda{}, sessao.PaletaAbsoluta.data());
    return imagem;
}

}  // namespace vk::mapa
