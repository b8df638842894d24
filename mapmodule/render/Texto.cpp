#include "Texto.h"

#include "Fontes.h"

#include <QFontMetrics>
#include <QGuiApplication>

namespace vk::mapa {

QFont FonteMapa(const QString &nomeWindows, int pontos)
{
    QFont fonte = vk::fonteWindows(nomeWindows, pontos);
    fonte.setPixelSize(std::max(1, (pontos * 96 + 36) / 72));
    // Small map labels are drawn crisp, as on the original screen, and the
    // pictures stay the same on every machine.
    fonte.setStyleStrategy(QFont::NoAntialias);
    fonte.setHintingPreference(QFont::PreferFullHinting);
    return fonte;
}

void TextoEm(QPainter &pintor, int x, int y, const QString &texto)
{
    // Text far off any picture (a mark's coordinates are whatever its line
    // said) is not drawn, and its baseline cannot overflow.
    if (x < -1000000 || x > 1000000 || y < -1000000 || y > 1000000) return;
    const QFontMetrics medidas(pintor.font());
    pintor.drawText(x, y + medidas.ascent(), texto);
}

bool PodeDesenharTexto()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

}  // namespace vk::mapa
