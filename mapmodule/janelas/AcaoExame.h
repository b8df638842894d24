// The program's own work on the exam a map window shows (writing or sending
// its DICOM objects), handed to a map module through its optional
// DefineAcaoExame entry and offered by the module's windows.
#pragma once

#include "vkmodulo.h"

#include <functional>

class QMenu;
class QWidget;

namespace vk::mapa {

// Runs action `acao` (VK_ACAO_EXPORTAR_DICOM, VK_ACAO_ENVIAR_PACS) with
// `janela` as the parent of the program's dialogs; true when it was done.
using AcaoExame = std::function<bool(QWidget *janela, int acao)>;

// DefineAcaoExame's body: the host's callback for the next map windows (the
// host takes it back with nulls).
void DefineAcaoExame(TAcaoExame acao, void *contexto);

// The callback in force, for the window about to open; empty when the host
// gave none.
AcaoExame AcaoExameAtual();

// "Exportar DICOM..." and "Enviar ao PACS" on `menu` (named mnuDicom), run
// through `acao` with `janela` as the parent.
void AcrescentaAcoesDicom(QMenu &menu, QWidget *janela, const AcaoExame &acao);

}  // namespace vk::mapa
