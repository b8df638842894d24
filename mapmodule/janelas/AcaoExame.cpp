/*
 * Keeps the host's exam callback and its context in two globals and wraps them in a std::function
 * for each window about to open. AcrescentaAcoesDicom adds the two DICOM menu items that call it.
 */
#include "AcaoExame.h"

#include <QAction>
#include <QMenu>

namespace vk::mapa {

namespace {

TAcaoExame gAcaoExame = nullptr;
void *gContextoAcao = nullptr;

}  // namespace

void DefineAcaoExame(TAcaoExame acao, void *contexto)
{
    gAcaoExame = acao;
    // A null callback also clears the context, so no old context is left behind.
    gContextoAcao = acao ? contexto : nullptr;
}

AcaoExame AcaoExameAtual()
{
    if (!gAcaoExame) return {};
    // The values are captured now, so a later DefineAcaoExame does not change windows that are
    // already open. Only a return of 1 counts as done.
    return [acao = gAcaoExame, contexto = gContextoAcao](QWidget *janela, int qual) {
        return acao(contexto, reinterpret_cast<VKHandle>(janela), qual) == 1;
    };
}

void AcrescentaAcoesDicom(QMenu &menu, QWidget *janela, const AcaoExame &acao)
{
    menu.setObjectName(QStringLiteral("mnuDicom"));
    const auto item = [&](const QString &texto, const char *nome, int qual) {
        QAction *a = menu.addAction(texto);
        a->setObjectName(QString::fromUtf8(nome));
        // janela is the connection's context, so the connection ends with the window; the lambda
        // holds its own copy of acao.
        QObject::connect(a, &QAction::triggered, janela, [janela, acao, qual] { acao(janela, qual); });
    };
    item(QStringLiteral("Exportar DICOM..."), "actExportarDicom", VK_ACAO_EXPORTAR_DICOM);
    item(QStringLiteral("Enviar ao PACS"), "actEnviarPacs", VK_ACAO_ENVIAR_PACS);
}

}  // namespace vk::mapa
