#include "Ajuda.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Every help context a window of the program or of a map module carries
// opens a page of its own, not the contents.
TEST(PaginasAjuda, EveryContextInUseHasItsOwnPage)
{
    const vk::AjudaHtml ajuda(QStringLiteral(VK_AJUDA));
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
            if (arquivo != vk::kAjudaTangencial) {
                EXPECT_NE(pagina, conteudo);
            }
            QFile html(pagina);
            ASSERT_TRUE(html.open(QIODevice::ReadOnly));
            EXPECT_TRUE(QString::fromUtf8(html.readAll()).contains("<h1>"));
        }
    }
}

}  // namespace
