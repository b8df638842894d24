// TfrmIndexes: the strip under the colour map with I-S, KISA % and CONF %,
// coloured by their screening class each time it is activated.
#pragma once

#include "Sessao.h"

#include <QColor>
#include <QWidget>

class QLabel;

namespace vk::mapa {


class TfrmIndexes : public QWidget {
    Q_OBJECT
public:
    TfrmIndexes(const ResultadoIndices &indices, QWidget *pai);
    // Reads the values and colours them (the strip's activation).
    void Atualiza();

protected:
    void showEvent(QShowEvent *evento) override;

private:
    const ResultadoIndices &indices_;
    QLabel *lblIS_, *lblKISA_, *lblconf_;
};

}  // namespace vk::mapa
