/*
 * Gives a label one font and text colour per mouse state and applies the one for the current
 * state. Entering, leaving, pressing and releasing move between the states. clicked is emitted
 * only when a left press ends with the release inside the label.
 */
#include "TLabelX.h"

#include <QMouseEvent>

namespace vk {

TLabelX::TLabelX(const QString &texto, QWidget *pai) : QLabel(texto, pai)
{
    // All four states start with the label's own font and text colour, so a state never set by
    // defineFonte looks like the plain label.
    for (Fonte &f : fontes_) f = {font(), palette().color(QPalette::WindowText)};
    setCursor(Qt::PointingHandCursor);
}

void TLabelX::defineFonte(Estado estado, const Fonte &fonte)
{
    fontes_[int(estado)] = fonte;
    // The change shows at once only when it is for the current state; otherwise it shows on the
    // next change to that state.
    if (estado == estado_) muda(estado_);
}

void TLabelX::muda(Estado estado)
{
    estado_ = estado;
    const Fonte &f = fontes_[int(estado)];
    setFont(f.fonte);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, f.cor);
    setPalette(p);
}

void TLabelX::enterEvent(QEnterEvent *) { muda(Estado::Foco); }

void TLabelX::leaveEvent(QEvent *) { muda(Estado::Normal); }

void TLabelX::mousePressEvent(QMouseEvent *evento)
{
    if (evento->button() == Qt::LeftButton) muda(Estado::Baixo);
}

void TLabelX::mouseReleaseEvent(QMouseEvent *evento)
{
    // A release counts only if the left button was pressed on this label, that is, if the state is
    // still Baixo.
    if (evento->button() != Qt::LeftButton || estado_ != Estado::Baixo) return;
    const bool dentro = rect().contains(evento->position().toPoint());
    muda(dentro ? Estado::Cima : Estado::Normal);
    if (dentro) emit clicked();
}

}  // namespace vk
