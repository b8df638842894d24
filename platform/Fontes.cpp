/*
 * Maps Windows font names, ignoring case, onto free font families, with Liberation Sans for any
 * name it does not know. registraFontesWindows feeds that same mapping into Qt's substitution
 * table, and fonteWindows builds a sized, antialiased QFont from it.
 */
#include "Fontes.h"

#include <QHash>

namespace vk {

namespace {
const QHash<QString, QString> &mapaFontes()
{
    // Built once, on the first call. Keys are lower case because familiaFonte lowers its argument
    // before the lookup.
    static const QHash<QString, QString> mapa = {
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("arial black"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("ms sans serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("verdana"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("small fonts"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("tahoma"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
    };
    return mapa;
}
}  // namespace

QString familiaFonte(const QString &nomeWindows)
{
    // For example, "Courier New" becomes "courier new" and gives Liberation Mono, while an unknown
    // name such as "Wingdings" falls back to Liberation Sans.
    return mapaFontes().value(nomeWindows.toLower(), QStringLiteral("Liberation Sans"));
}

void registraFontesWindows()
{
    static const QStringList nomes = {"Arial", "Arial Black", "MS Sans Serif", "Verdana",
                                      "Small Fonts", "Tahoma", "Times New Roman", "Courier New"};
    // Registers each of the eight listed names under the family familiaFonte gives it, so lookups
    // of the Windows names resolve to the free fonts.
    for (const auto &nome : nomes) QFont::insertSubstitution(nome, familiaFonte(nome));
}

QFont fonteWindows(const QString &nomeWindows, qreal pontos, bool negrito)
{
    // "Arial Black" resolves to DejaVu Sans here; its heaviness comes only from the weight set
    // below, even when negrito is false.
    QFont f(familiaFonte(nomeWindows));
    f.setPointSizeF(pontos);
    // "Arial Black" is a heavy weight of its family, not a family of its own here.
    if (negrito || nomeWindows.compare(QStringLiteral("Arial Black"), Qt::CaseInsensitive) == 0)
        f.setWeight(nomeWindows.compare(QStringLiteral("Arial Black"), Qt::CaseInsensitive) == 0 ? QFont::Black
                                                                                                   : QFont::Bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

}  // namespace vk
