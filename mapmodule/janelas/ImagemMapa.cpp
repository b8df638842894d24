#include "ImagemMapa.h"

#include <QMouseEvent>

namespace vk::mapa {

ImagemMapa::ImagemMapa(QWidget *pai) : QLabel(pai)
{
    setMouseTracking(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void ImagemMapa::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    emit moveu(p.x(), p.y());
}

void ImagemMapa::mousePressEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    emit pressionou(p.x(), p.y(), e->button());
}

void ImagemMapa::mouseReleaseEvent(QMouseEvent *) { emit soltou(); }

}  // namespace vk::mapa
