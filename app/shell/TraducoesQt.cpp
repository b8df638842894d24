/*
 * Loads Qt's own "qtbase" catalogue for Brazilian Portuguese from Qt's translations folder and
 * installs it. The application owns the translator. Returns the file loaded, or an empty string
 * when none loads.
 */
#include "TraducoesQt.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vk {

QString CarregaTraducoesQt(QCoreApplication &aplicacao)
{
    const QString pasta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // "qtbase" holds the widgets' and the print support's texts.
    auto *traducao = new QTranslator(&aplicacao);
    if (!traducao->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                        pasta)) {
        // A translator that loaded nothing is never installed, so it is freed here.
        delete traducao;
        return {};
    }
    QCoreApplication::installTranslator(traducao);
    // If filePath() is already absolute, QDir::filePath returns it unchanged.
    return QDir(pasta).filePath(traducao->filePath());
}

}  // namespace vk
