#include "Formularios.h"

namespace vk {

// Each subsystem's window is bound here as it arrives: the exam browser
// (criaNavegador, montaBarraMapas), the doctors registry, the calibration
// and the tools dialog.
FormulariosPrincipal FormulariosDoPrograma()
{
    FormulariosPrincipal formularios;
    return formularios;
}

}  // namespace vk
