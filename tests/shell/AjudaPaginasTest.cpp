/*
 * Checks the installed HTML help under VK_AJUDA. Each help context number listed for the main
 * window and the map modules must resolve to an openable page with a heading, and, except in the
 * tangential file, to a page other than the contents. A second test walks every installed page and
 * requires every relative link to point to an existing file.
 */
#include "Ajuda.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Every help context a window of the program or of a map module carries
// opens a page of its own, not the contents.
TEST(PaginasAjuda, EveryContextInUseHasItsOwnPage)
{
    const vk::AjudaHtml ajuda(QStringLiteral(VK_AJUDA));
    // Each help file is paired with the context numbers checked against it.
    const std::pair<QString, std::vector<int>> arquivos[] = {
        {vk::kAjudaPrincipal, {7, 8, 15, 16, 17}},
        {vk::kAjudaAxial, {1, 3, 4, 6, 7, 8}},
        {vk::kAjudaTangencial, {9}},
    };
    for (const auto &[arquivo, contextos] : arquivos) {
        const QString conteudo = ajuda.conteudo(arquivo);
        ASSERT_FALSE(conteudo.isEmpty()) << arquivo.toStdString();
        for (int contexto : contextos) {
            const QString pagina = ajuda.pagina(arquivo, contexto);
            SCOPED_TRACE(arquivo.toStdString() + " " + std::to_string(contexto));
            // The tangential file's context is not required to differ from its contents page.
            if (arquivo != vk::kAjudaTangencial) {
                EXPECT_NE(pagina, conteudo);
            }
            QFile html(pagina);
            ASSERT_TRUE(html.open(QIODevice::ReadOnly));
            EXPECT_TRUE(QString::fromUtf8(html.readAll()).contains("<h1>"));
        }
    }
}

// The installed pages link only to pages that were installed beside them.
TEST(PaginasAjuda, EveryLinkReachesAPage)
{
    // Captures href values with no quote, '#' or ':', so links with an anchor or a scheme such as
    // http: or mailto: are not checked. Each captured target is resolved against the linking
    // page's own folder.
    const QRegularExpression link(QStringLiteral("href=\"([^\"#:]+)\""));
    int paginas = 0;
    for (QDirIterator it(QStringLiteral(VK_AJUDA), {QStringLiteral("*.html")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString pagina = it.next();
        ++paginas;
        QFile html(pagina);
        ASSERT_TRUE(html.open(QIODevice::ReadOnly));
        const QString texto = QString::fromUtf8(html.readAll());
        for (auto m = link.globalMatch(texto); m.hasNext();) {
            const QString alvo = QFileInfo(pagina).dir().filePath(m.next().captured(1));
            EXPECT_TRUE(QFileInfo::exists(alvo)) << pagina.toStdString() << " -> " << alvo.toStdString();
        }
    }
    // Keeps a wrong or empty help folder from passing with nothing checked.
    EXPECT_GT(paginas, 0);
}

}  // namespace
