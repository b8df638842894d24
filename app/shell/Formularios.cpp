#include "Formularios.h"

#include "AbreAssistente.h"
#include "TfrmExames.h"

namespace vk {

// Each subsystem's window is bound here as it arrives: the exam browser
// (criaNavegador, montaBarraMapas), the doctors registry, the calibration
// and the tools dialog.
FormulariosPrincipal FormulariosDoPrograma()
{
    FormulariosPrincipal formularios;
    formularios.criaNavegador = [](QWidget *pai, Programa &programa) -> QDialog * {
        // The browser's "Exame para novo Paciente" and "Novo exame para
        // paciente existente" open the new-exam wizard.
        TfrmExames::defineAssistente([&programa](QWidget *janela, bool novoPaciente, const QString &paciente) {
            return AbreAssistente(programa, janela, novoPaciente, paciente);
        });
        return new TfrmExames(programa, pai);
    };
    formularios.montaBarraMapas = [](QDialog *navegador, const BarraMapas &barra) {
        if (auto *exames = qobject_cast<TfrmExames *>(navegador)) exames->MontaBarraMapas(barra);
    };
    return formularios;
}

}  // namespace vk
