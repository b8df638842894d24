#include "TBtnImage.h"

#include <QMouseEvent>
#include <QPainter>

namespace vk {

TBtnImage::TBtnImage(QWidget *pai) : QWidget(pai)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void TBtnImage::definePicturas(QImage normal, QImage foco, QImage baixo, QImage cima)
{
    imagens_[0] = std::move(normal);
    imagens_[1] = std::move(foco);
    imagens_[2] = std::move(baixo);
    imagens_[3] = std::move(cima);
    update();
}

QImage TBtnImage::imagemAtual() const
{
    return imagens_[static_cast<int>(estado_)];
}

QSize TBtnImage::sizeHint() const
{
    return imagens_[0].isNull() ? QSize(60, 30) : imagens_[0].size();
}

void TBtnImage::muda(Estado estado)
{
    if (estado_ == estado) return;
    estado_ = estado;
    update();
}

void TBtnImage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(QPoint(0, 0), imagemAtual());
}

void TBtnImage::enterEvent(QEnterEvent *)
{
    muda(Estado::Foco);
}

void TBtnImage::leaveEvent(QEvent *)
{
    pressionado_ = false;
    muda(Estado::Normal);
}

void TBtnImage::mousePressEvent(QMouseEvent *evento)
{
    if (evento->button() != Qt::LeftButton) return;
    pressionado_ = true;
    muda(Estado::Baixo);
}

void TBtnImage::mouseReleaseEvent(QMouseEvent *evento)
{
    if (evento->button() != Qt::LeftButton) return;
    const bool clicou = pressionado_ && rect().contains(evento->position().toPoint());
    pressionado_ = false;
    muda(Estado::Cima);
    if (clicou) emit clicked();
}

}  // namespace vk

namespace vk {

void ImagemClicavel::defineImagem(QImage imagem)
{
    imagem_ = std::move(imagem);
    update();
}

void ImagemClicavel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(QPoint(0, 0), imagem_);
}

void ImagemClicavel::mouseReleaseEvent(QMouseEvent *evento)
{
    if (evento->button() == Qt::LeftButton && rect().contains(evento->position().toPoint())) emit clicked();
}

}  // namespace vk
