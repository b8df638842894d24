/*
 * A label that shows its pixmap stretched over the whole widget and turns widget positions into
 * pixmap pixels before it emits its move and press signals.
 */
#include "ImagemMapa.h"

#include <QMouseEvent>

#include <cmath>

namespace vk::mapa {

ImagemMapa::ImagemMapa(QWidget *pai) : QLabel(pai)
{
    // With tracking on, moves are reported even when no button is held.
    setMouseTracking(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setScaledContents(true);
}

QPoint ImagemMapa::NaImagem(QPointF ponto) const
{
    const QSize imagem = pixmap().size();
    // With no pixmap or a zero-sized widget, the widget point is returned as it is.
    if (imagem.isEmpty() || width() <= 0 || height() <= 0) return ponto.toPoint();
    // Example: a 493-pixel-wide picture shown 986 pixels wide maps x = 500 to 250; floor keeps
    // each point inside its pixel.
    return QPoint(int(std::floor(ponto.x() * imagem.width() / width())),
                  int(std::floor(ponto.y() * imagem.height() / height())));
}

void ImagemMapa::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint p = NaImagem(e->position());
    emit moveu(p.x(), p.y());
}

void ImagemMapa::mousePressEvent(QMouseEvent *e)
{
    const QPoint p = NaImagem(e->position());
    emit pressionou(p.x(), p.y(), e->button());
}

void ImagemMapa::mouseReleaseEvent(QMouseEvent *) { emit soltou(); }

}  // namespace vk::mapa
