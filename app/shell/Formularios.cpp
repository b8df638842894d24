#include "Formularios.h"

#include "TfrmCadastroMedicos.h"

namespace vk {

// Each subsystem's window is bound here as it arrives: the exam browser
// (criaNavegador, montaBarraMapas), the doctors registry, the calibration
// and the tools dialog.
FormulariosPrincipal FormulariosDoPrograma()
{
    FormulariosPrincipal formularios;
    formularios.abreCadastroMedicos = [](QWidget *pai, Programa &programa) {
        auto *janela = new TfrmCadastroMedicos(programa.medicos(), programa.arquivo(kArquivoMedicos), pai);
        janela->exec();
    };
    return formularios;
}

}  // namespace vk
