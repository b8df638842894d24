/*
 * Runs the start-up module discovery through a PassosIniciando: show, clean the module folder,
 * mark step 1 and scan with the reader, then mark step 2, fill the bar, pause and close, returning
 * the scan's result.
 */
#include "DescobertaInicial.h"

namespace vk {

BarraMapas DescobertaInicial(const std::filesystem::path &pastaModulos, PassosIniciando &passos,
                             const LeitorInfo &leitor, std::chrono::milliseconds espera)
{
    passos.mostra();
    LimpaModulos(pastaModulos);

    passos.progresso(0);
    passos.marcaPasso(1);
    passos.progresso(25);
    BarraMapas barra = ProcuraModulos(pastaModulos, leitor);
    passos.progresso(50);

    passos.progresso(0);
    passos.marcaPasso(2);
    passos.progresso(100);
    passos.espera(espera);
    passos.fecha();
    return barra;
}

}  // namespace vk
