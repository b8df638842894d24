// A picture that acts as a button: its normal picture, the focus picture
// while the mouse is over it, the down picture while pressed and the up
// picture after release; the caption is part of the pictures.
// From the keyboard it takes the focus by Tab, shows a dotted focus mark,
// passes the focus to its neighbour buttons with the arrow keys and is
// pressed with Space (down while held, click on release) or Enter.
#pragma once

#include <QImage>
#include <QWidget>

namespace vk {

class TBtnImage : public QWidget {
    Q_OBJECT
public:
    enum class Estado { Normal, Foco, Baixo, Cima };

    explicit TBtnImage(QWidget *pai = nullptr);

    void definePicturas(QImage normal, QImage foco, QImage baixo, QImage cima);
    Estado estado() const { return estado_; }
    QImage imagemAtual() const;
    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mousePressEvent(QMouseEvent *evento) override;
    void mouseReleaseEvent(QMouseEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;
    void keyReleaseEvent(QKeyEvent *evento) override;
    void focusInEvent(QFocusEvent *evento) override;
    void focusOutEvent(QFocusEvent *evento) override;

private:
    void muda(Estado estado);
    void focaVizinho(int passo);
    QImage imagens_[4];
    Estado estado_ = Estado::Normal;
    bool pressionado_ = false;
};

}  // namespace vk

namespace vk {

// A picture that reports a click (the banner and the maker's mark).
class ImagemClicavel : public QWidget {
    Q_OBJECT
public:
    explicit ImagemClicavel(QWidget *pai = nullptr) : QWidget(pai) {}
    void defineImagem(QImage imagem);
    const QImage &imagem() const { return imagem_; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *evento) override;

private:
    QImage imagem_;
};

}  // namespace vk
