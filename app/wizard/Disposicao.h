// The wizard window's two layouts and where it is placed.
#pragma once

#include <QPoint>
#include <QSize>

#include <cmath>

namespace vk {

struct Disposicao {
    int altura;          // window height
    int chanfroInferior; // top of the bottom bevel
    int separador;       // height of the middle separator (and of the eyes' boxes)
    int botoes;          // top of the check box and the two buttons
};
inline constexpr Disposicao kRecolhida{350, 290, 158, 300};
inline constexpr Disposicao kExpandida{524, 465, 331, 472};
inline constexpr int kLarguraAssistente = 640;

// Centred on the screen, each coordinate rounded (ties to even): on the
// program's 800 by 600 screen, left = (800 - width) / 2, top = (600 - height) / 2.
inline QPoint PosicaoCentrada(QSize tela, QSize janela)
{
    return {int(std::nearbyint((tela.width() - janela.width()) / 2.0)),
            int(std::nearbyint((tela.height() - janela.height()) / 2.0))};
}

}  // namespace vk
