/*
 * Reads and rewrites the PDF folder setting through ArquivoIni. PastaDosPdfs resolves the stored
 * value against the settings file's own folder and falls back to the documents folder, then to
 * home. LembraPastaDosPdfs compares the new folder with what PastaDosPdfs resolves before writing,
 * so it relies on that function's resolution and fallbacks.
 */
#include "PastaRelatorios.h"

#include "ArquivoIni.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vk::mapa {

namespace {

constexpr const char *kSecao = "DIRETORIOS";
constexpr const char *kChave = "RELATORIOS";

}  // namespace

QString PastaDosPdfs(const std::filesystem::path &configuracao)
{
    const ArquivoIni ini(configuracao);
    const QString lida = QString::fromStdString(ini.leTexto(kSecao, kChave));
    // A relative setting counts from the program's folder.
    const QString pasta = lida.isEmpty() ? QString()
                                         : QDir(QString::fromStdString(configuracao.parent_path().string()))
                                               .absoluteFilePath(lida);
    // A value naming a folder that is gone falls back exactly like an unset one.
    if (!pasta.isEmpty() && QFileInfo(pasta).isDir()) return pasta;
    const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Home is the last resort when the documents location is empty or not a folder.
    return QFileInfo(documentos).isDir() ? documentos : QDir::homePath();
}

void LembraPastaDosPdfs(const std::filesystem::path &configuracao, const QString &pasta)
{
    ArquivoIni ini(configuracao);
    // Only into an existing settings file, and only when it changes.
    if (!ini.existe() || PastaDosPdfs(configuracao) == pasta) return;
    (void)ini.escreve(kSecao, kChave, pasta.toStdString());
}

}  // namespace vk::mapa
