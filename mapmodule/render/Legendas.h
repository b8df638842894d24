// The vertical scale legends beside the maps, on screen and on the report.
#pragma once

#include "Sessao.h"

#include <QColor>
#include <QImage>
#include <QString>

namespace vk::mapa {

struct EstiloLegenda {
    QString fonte = QStringLiteral("Arial");
    int tamanhoFonte = 9;
    QColor corTexto = Qt::yellow;
    QColor corContorno = Qt::white;
    int larguraCaneta = 1;
};

// 15 rows, class 15 at the top: box, level, radius (unless semRaios) and a
// frame around the row whose class equals `destaque` (0 frames none).
void DesenhaEscala(QImage &imagem, int x1, int y1, int x2, int y2, int destaque, const double *niveis,
                   const double *raios, bool semRaios, const EstiloLegenda &estilo,
                   const CorRGB *paleta);

// 25 touching rows of the absolute scale; the radius column is always shown.
void DesenhaEscalaAbsoluta(QImage &imagem, int x1, int y1, int x2, int y2, int destaque, const double *niveis,
                           const double *raios, const EstiloLegenda &estilo, const CorRGB *paleta);

// The map window's legends (115 x 369, black): standard and absolute.
QImage LegendaPadraoTela(const Sessao &sessao, int destaque);
QImage LegendaAbsolutaTela(const Sessao &sessao, int destaque);

}  // namespace vk::mapa
