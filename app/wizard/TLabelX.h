// A label with four fonts: normal, focus (mouse over it), down (pressed)
// and up (released over it). It reports a click on release.
#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>

namespace vk {

class TLabelX : public QLabel {
    Q_OBJECT
public:
    enum class Estado { Normal, Foco, Baixo, Cima };
    struct Fonte {
        QFont fonte;
        QColor cor;
    };

    explicit TLabelX(const QString &texto, QWidget *pai = nullptr);

    void defineFonte(Estado estado, const Fonte &fonte);
    const Fonte &fonte(Estado estado) const { return fontes_[int(estado)]; }
    Estado estado() const { return estado_; }

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent *evento) override;
    void leaveEvent(QEvent *evento) override;
    void mousePressEvent(QMouseEvent *evento) override;
    void mouseReleaseEvent(QMouseEvent *evento) override;

private:
    void muda(Estado estado);
    Fonte fontes_[4];
    Estado estado_ = Estado::Normal;
};

}  // namespace vk
