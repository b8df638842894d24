/*
 * Implements an image button and a clickable picture as plain QWidgets. TBtnImage paints one of
 * four images, indexed by estado_ in the Estado order that definePicturas fills. Mouse, keyboard
 * and focus events change the state only through muda, which repaints only when the state changes.
 * pressionado_ records that a press began on this button, so a release clicks only after that
 * press. The focus mark is drawn on top of whichever picture is current and is independent of the
 * state.
 */
#include "TBtnImage.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace vk {

TBtnImage::TBtnImage(QWidget *pai) : QWidget(pai)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // StrongFocus lets the button take the focus both by Tab and by click.
    setFocusPolicy(Qt::StrongFocus);
}

void TBtnImage::definePicturas(QImage normal, QImage foco, QImage baixo, QImage cima)
{
    // Slot order must match Estado's values, because imagemAtual indexes by the enum cast to int.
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
    // The normal picture's size; 60 x 30 applies only until pictures are set.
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
    if (!hasFocus()) return;
    // Black and white dots in turn, so the mark shows on the light and on
    // the dark pictures alike.
    const QRectF marca = QRectF(rect()).adjusted(4.5, 4.5, -5.5, -5.5);
    const double raio = std::max(0.0, marca.height() / 2.0);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    // One pixel on, one off in white; the black pass below, offset by one, fills the gaps.
    QPen pena(Qt::white, 1, Qt::CustomDashLine);
    pena.setDashPattern({1, 1});
    p.setPen(pena);
    p.drawRoundedRect(marca, raio, raio);
    pena.setColor(Qt::black);
    pena.setDashOffset(1);
    p.setPen(pena);
    p.drawRoundedRect(marca, raio, raio);
}

void TBtnImage::focusInEvent(QFocusEvent *evento)
{
    QWidget::focusInEvent(evento);
    // Repaints so the focus mark appears; focusOutEvent repaints to remove it.
    update();
}

void TBtnImage::focusOutEvent(QFocusEvent *evento)
{
    QWidget::focusOutEvent(evento);
    // Space held while the focus leaves: no click, the button comes back up.
    if (pressionado_) muda(Estado::Normal);
    pressionado_ = false;
    update();
}

void TBtnImage::keyPressEvent(QKeyEvent *evento)
{
    switch (evento->key()) {
    case Qt::Key_Space:
        // Auto-repeat is ignored, so holding Space presses only once.
        if (!evento->isAutoRepeat()) {
            pressionado_ = true;
            muda(Estado::Baixo);
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter clicks at once, without showing the down picture.
        if (!evento->isAutoRepeat()) emit clicked();
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
        focaVizinho(-1);
        return;
    case Qt::Key_Right:
    case Qt::Key_Down:
        focaVizinho(+1);
        return;
    default:
        QWidget::keyPressEvent(evento);
    }
}

void TBtnImage::keyReleaseEvent(QKeyEvent *evento)
{
    if (evento->key() != Qt::Key_Space || evento->isAutoRepeat()) {
        QWidget::keyReleaseEvent(evento);
        return;
    }
    // Only a Space press seen here clicks; a release without one still shows the up picture.
    const bool clicou = pressionado_;
    pressionado_ = false;
    muda(Estado::Cima);
    if (clicou) emit clicked();
}

// The arrows move among the image buttons that share this one's parent, in
// their creation order, going round at the ends.
void TBtnImage::focaVizinho(int passo)
{
    if (parentWidget() == nullptr) return;
    QList<TBtnImage *> grupo;
    for (TBtnImage *b : parentWidget()->findChildren<TBtnImage *>(Qt::FindDirectChildrenOnly))
        if (b == this || (b->isVisible() && b->isEnabled())) grupo << b;
    const auto n = grupo.size();
    const auto i = grupo.indexOf(this);
    // Wraps around: with 3 buttons, i 0 and passo -1 give (0 - 1 + 3) % 3 = 2, the last one.
    grupo[(i + passo + n) % n]->setFocus(passo > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void TBtnImage::enterEvent(QEnterEvent *)
{
    muda(Estado::Foco);
}

void TBtnImage::leaveEvent(QEvent *)
{
    // Leaving cancels the press, so a later release gives no click.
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
    // A click needs a press on this button and a release inside its rectangle.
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
    // Clicks on any left release inside the widget; presses are not tracked.
    if (evento->button() == Qt::LeftButton && rect().contains(evento->position().toPoint())) emit clicked();
}

}  // namespace vk
