/*
 * Draws every picture of the main window at run time with QPainter, so nothing is loaded from disk
 * and nothing is cached. Each call builds a fresh image on a canvas from tela. The image is
 * transparent unless a colour is given. Text uses fonts from fonte, sized in pixels. The disc
 * motif comes from desenhaAneis, which stacks alternating filled discs. Faixa and Marca paint
 * Emblema into themselves at the exact side they need, so the emblem is never scaled. Botao is
 * called once for each EstadoBotao, and the differences between states come only from the flags it
 * derives.
 */
#include "Arte.h"

#include "Fontes.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace vk::arte {

namespace {

// The three blues shared by banner, emblem and buttons: the dark one ends gradients and outlines
// lit buttons, and the light one tops a lit button.
const QColor kAzulEscuro(31, 64, 104);
const QColor kAzul(49, 102, 160);
const QColor kAzulClaro(120, 166, 214);

// A transparent default lets a picture laid over the background show it wherever nothing is
// painted; the premultiplied format is the one QPainter draws into fastest.
QImage tela(const QSize &tamanho, QColor cor = Qt::transparent)
{
    QImage imagem(tamanho, QImage::Format_ARGB32_Premultiplied);
    imagem.fill(cor);
    return imagem;
}

// The point size passed to fonteWindows is replaced by setPixelSize, so the text fills the same
// pixels in the fixed-size pictures whatever the screen's DPI.
QFont fonte(const char *nome, int pixels, QFont::Weight peso = QFont::Normal)
{
    QFont f = fonteWindows(QString::fromLatin1(nome), 10);
    f.setPixelSize(pixels);
    f.setWeight(peso);
    return f;
}

// Concentric rings: the instrument's Placido disc, as the product's motif.
void desenhaAneis(QPainter &p, QPointF centro, double raioMaior, int aneis, QColor escuro, QColor claro)
{
    // Outermost first, so each smaller disc covers the centre of the previous one and leaves a
    // ring. With raioMaior 430 and 16 rings the radii step down by 26.875, from 430 to 26.875.
    // Even i takes escuro, so the outermost ring is escuro. With zero rings nothing is drawn.
    for (int i = aneis; i >= 1; --i) {
        const double r = raioMaior * i / aneis;
        p.setPen(Qt::NoPen);
        p.setBrush(i % 2 == 0 ? escuro : claro);
        p.drawEllipse(centro, r, r);
    }
}

}  // namespace

QImage Fundo()
{
    // The base grey is kCinzaFundo, the same colour the main window's palette uses, so the screen
    // around the 800 x 600 stage matches it.
    QImage imagem = tela({800, 600}, QColor::fromRgb(kCinzaFundo));
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);

    // The light gradient starts at y 160, under the banner that TfrmPrincipal places from y 21 to
    // 164.
    QLinearGradient luz(0, 160, 0, 600);
    luz.setColorAt(0, QColor(222, 222, 222));
    luz.setColorAt(1, QColor(196, 196, 196));
    p.fillRect(QRect(0, 160, 800, 440), luz);

    // Faint rings around the lower left, behind the staircase of buttons.
    p.setOpacity(0.35);
    // The opacity set above applies to every disc, so the overlapping rings stay faint.
    desenhaAneis(p, QPointF(70, 470), 430, 16, QColor(176, 184, 194), QColor(214, 218, 224));
    p.setOpacity(1);

    // The eye whose reflection the instrument measures.
    const QPointF olho(150, 330);
    QRadialGradient iris(olho, 78);
    iris.setColorAt(0, QColor(20, 30, 40));
    iris.setColorAt(0.28, QColor(20, 30, 40));
    iris.setColorAt(0.32, QColor(58, 104, 140));
    iris.setColorAt(0.85, QColor(92, 140, 170));
    iris.setColorAt(1, QColor(60, 90, 120));
    // An almond outline: two quadratic curves join (20,330) and (280,330), and their control
    // points at y 220 and 440 bow them up and down around the iris.
    QPainterPath palpebra;
    palpebra.moveTo(20, 330);
    palpebra.quadTo(150, 220, 280, 330);
    palpebra.quadTo(150, 440, 20, 330);
    p.setPen(QPen(QColor(120, 120, 128), 2));
    p.setBrush(QColor(246, 246, 246));
    p.drawPath(palpebra);
    // save/restore confines the clip path to the iris and reflection; the rules and text after it
    // are not clipped.
    p.save();
    p.setClipPath(palpebra);
    p.setPen(Qt::NoPen);
    p.setBrush(iris);
    p.drawEllipse(olho, 78, 78);
    // The rings mirrored on the cornea.
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i <= 9; ++i) {
        p.setPen(QPen(QColor(255, 255, 255, 190), 1.6));
        // Slightly flattened ellipses, 8 by 7.6 per step; the ninth measures 72 by 68.4 and stays
        // inside the iris radius of 78.
        p.drawEllipse(olho, 8.0 * i, 7.6 * i);
    }
    p.restore();

    // A rule under the banner and one above the maker's mark.
    p.setPen(QPen(QColor(160, 160, 166), 1));
    // At y 165, one pixel below the banner's bottom edge.
    p.drawLine(0, 165, 800, 165);
    // Sits just above the maker's mark, which TfrmPrincipal places at y 518.
    p.drawLine(590, 508, 790, 508);

    p.setFont(fonte("Verdana", 11));
    p.setPen(QColor(96, 96, 104));
    p.drawText(QRect(20, 560, 400, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Sistema de topografia corneana por disco de Placido"));
    return imagem;
}

QImage Faixa(const QSize &tamanho)
{
    QImage imagem = tela(tamanho);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fundo(0, 0, 0, tamanho.height());
    fundo.setColorAt(0, kAzul);
    fundo.setColorAt(1, kAzulEscuro);
    p.fillRect(imagem.rect(), fundo);

    // The disc, cut by the right edge.
    p.setOpacity(0.22);
    // The centre lies 40 px inside the right edge and the radius is 190, so most of the disc falls
    // outside the image and is cut off.
    desenhaAneis(p, QPointF(tamanho.width() - 40, tamanho.height() / 2.0), 190, 12, QColor(10, 30, 60),
                 QColor(200, 220, 245));
    p.setOpacity(1);

    // Vertically centred: for the 143 px banner, (143 - 96) / 2 = 23.
    const QRect emblema(28, (tamanho.height() - 96) / 2, 96, 96);
    p.drawImage(emblema, Emblema(96));

    p.setPen(Qt::white);
    p.setFont(fonte("Verdana", 38, QFont::Bold));
    // The text starts at x 148, to the right of the emblem, which ends at 28 + 96 = 124.
    p.drawText(QRect(148, 22, tamanho.width() - 160, 56), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Topógrafo de Córnea"));
    p.setPen(QColor(200, 220, 245));
    p.setFont(fonte("Verdana", 17));
    p.drawText(QRect(150, 80, tamanho.width() - 160, 28), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("VK7315  ·  mapas axial e tangencial  ·  ceratometria"));
    p.setFont(fonte("Verdana", 11));
    p.setPen(QColor(170, 195, 225));
    p.drawText(QRect(150, 108, tamanho.width() - 170, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Clique aqui para ver a versão e os módulos do instrumento"));
    return imagem;
}

QImage Emblema(int lado)
{
    QImage imagem = tela({lado, lado});
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centro(lado / 2.0, lado / 2.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    // A near-opaque white disc with a 1 px margin; the rings start 4 px further in.
    p.drawEllipse(centro, lado / 2.0 - 1, lado / 2.0 - 1);
    desenhaAneis(p, centro, lado / 2.0 - 5, 8, kAzulEscuro, QColor(250, 250, 250));
    p.setBrush(QColor(214, 40, 40));
    // The red centre scales with the side: for 96 it has a radius of 4.8.
    p.drawEllipse(centro, lado / 20.0, lado / 20.0);
    return imagem;
}

QImage Marca(const QSize &tamanho)
{
    QImage imagem = tela(tamanho);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    // The emblem is 20 px shorter than the mark: 74 gives a 54 px emblem at (2,10), and the text
    // columns start 10 px to its right.
    const int lado = tamanho.height() - 20;
    p.drawImage(QRect(2, 10, lado, lado), Emblema(lado));
    p.setPen(kAzulEscuro);
    p.setFont(fonte("Arial", 19, QFont::Bold));
    p.drawText(QRect(lado + 10, 8, tamanho.width() - lado - 10, 26), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("VK Óptica"));
    p.setPen(QColor(70, 70, 78));
    p.setFont(fonte("Arial", 10));
    p.drawText(QRect(lado + 10, 33, tamanho.width() - lado - 10, 16), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Instrumentos oftálmicos"));
    p.setPen(kAzul);
    p.setFont(fonte("Arial", 10, QFont::Bold));
    p.drawText(QRect(lado + 10, 50, tamanho.width() - lado - 10, 16), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("www.vk7315.example"));
    return imagem;
}

QImage Botao(const QString &legenda, const QSize &tamanho, EstadoBotao estado)
{
    QImage imagem = tela(tamanho);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    const bool baixo = estado == EstadoBotao::Baixo;
    // Foco and Cima share the lit blue gradient; Cima also gets the light rim below.
    const bool aceso = estado == EstadoBotao::Foco || estado == EstadoBotao::Cima;
    // The body is inset 1.5 px at the top left and 2.5 px at the bottom right to leave room for
    // the 1.5 px shadow. When pressed it shifts 1 px down and right, and the shadow is dropped, so
    // it looks sunken. For 112 x 34 the body is 108 x 30 with a radius of 15, which gives
    // pill-shaped ends.
    const QRectF corpo = QRectF(imagem.rect()).adjusted(1.5, 1.5, -2.5, -2.5).translated(baixo ? 1 : 0, baixo ? 1 : 0);
    const double raio = corpo.height() / 2.0;

    if (!baixo) {  // a soft shadow under a raised button
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 40));
        p.drawRoundedRect(corpo.translated(1.5, 1.5), raio, raio);
    }
    // The gradient spans only the body, so its colours are the same for every button height.
    QLinearGradient cor(0, corpo.top(), 0, corpo.bottom());
    if (baixo) {
        cor.setColorAt(0, kAzulEscuro);
        cor.setColorAt(1, kAzul);
    } else if (aceso) {
        cor.setColorAt(0, kAzulClaro);
        cor.setColorAt(0.5, kAzul);
        cor.setColorAt(1, kAzulEscuro);
    } else {
        cor.setColorAt(0, QColor(252, 252, 252));
        cor.setColorAt(0.5, QColor(232, 234, 238));
        cor.setColorAt(1, QColor(204, 208, 214));
    }
    p.setPen(QPen(aceso || baixo ? kAzulEscuro : QColor(136, 142, 152), 1));
    p.setBrush(cor);
    p.drawRoundedRect(corpo, raio, raio);

    if (estado == EstadoBotao::Cima) {  // just released: a light rim acknowledges the click
        p.setPen(QPen(QColor(255, 255, 255, 150), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(corpo.adjusted(1.5, 1.5, -1.5, -1.5), raio - 1.5, raio - 1.5);
    }
    p.setPen(aceso || baixo ? Qt::white : kAzulEscuro);
    p.setFont(fonte("Verdana", 14, QFont::Bold));  // one size for every button, whatever its height
    p.drawText(corpo, Qt::AlignCenter, legenda);
    return imagem;
}

QImage Verificado(int lado)
{
    QImage imagem = tela({lado, lado});
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(46, 150, 70));
    // An inset of 1 px keeps the antialiased edge inside the image.
    p.drawEllipse(QRectF(1, 1, lado - 2, lado - 2));
    QPainterPath marca;
    marca.moveTo(lado * 0.26, lado * 0.52);
    marca.lineTo(lado * 0.43, lado * 0.70);
    marca.lineTo(lado * 0.75, lado * 0.32);
    // Every coordinate and the pen width are fractions of lado, so the mark scales: for 18 the
    // stroke is 2.25 px.
    p.setPen(QPen(Qt::white, lado / 8.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(marca);
    return imagem;
}

}  // namespace vk::arte
