#pragma once

#include <QFont>
#include <QString>

namespace vk {

// The design names Windows fonts ("Arial", "Verdana", "MS Sans Serif", ...).
// Each is mapped once, here, onto a metric-compatible free font, so that
// pictures and reports look the same on every machine.
QString familiaFonte(const QString &nomeWindows);

// Installs the mapping as Qt font substitutions; safe to call many times.
void registraFontesWindows();

// A font by its Windows name, in points.
QFont fonteWindows(const QString &nomeWindows, qreal pontos, bool negrito = false);

}  // namespace vk
