// A map picture on the window that reports the pointer: moves (with no
// button held too) and presses, in the picture's pixels. The picture fills
// the widget, which the window enlarges on a large screen; positions are
// given back in the picture's own pixels whatever its size on screen.
#pragma once

#include <QLabel>

namespace vk::mapa {

class ImagemMapa : public QLabel {
    Q_OBJECT
public:
    explicit ImagemMapa(QWidget *pai = nullptr);

    // A point of the widget in the picture's pixels.
    QPoint NaImagem(QPointF ponto) const;

signals:
    void moveu(int x, int y);
    void pressionou(int x, int y, Qt::MouseButton botao);
    void soltou();

protected:
    void mouseMoveEvent(QMouseEvent *evento) override;
    void mousePressEvent(QMouseEvent *evento) override;
    void mouseReleaseEvent(QMouseEvent *evento) override;
};

}  // namespace vk::mapa
