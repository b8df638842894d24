// Text on map pictures: Windows font names at the pixel heights a 96-dpi
// screen gives them, whatever the resolution of the image or the screen.
#pragma once

#include <QFont>
#include <QPainter>
#include <QString>

namespace vk::mapa {

// "Arial" at `pontos` points: its em height is pontos x 96 / 72 pixels,
// rounded half up as the platform's MulDiv does (7 pt is 9 px, 10 pt 13 px).
QFont FonteMapa(const QString &nomeWindows, int pontos);

// Draws `texto` with its top-left corner at (x, y), no background.
void TextoEm(QPainter &pintor, int x, int y, const QString &texto);

// Text needs a QGuiApplication (the font database); without one the
// pictures are drawn without their texts instead of aborting.
bool PodeDesenharTexto();

}  // namespace vk::mapa
