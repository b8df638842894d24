#include "PassosOlho.h"

namespace vk {

AparenciaPassos PassosOlho::aparencia() const
{
    AparenciaPassos a;
    a.seta = passo_ == kConcluido ? 0 : passo_;
    for (int etapa = 1; etapa <= kEtapas; ++etapa) {
        a.marcas[etapa - 1] = etapa < passo_;
        a.azuis[etapa - 1] = clicavel(etapa);
    }
    a.botaoHabilitado = passo_ != kConcluido;
    return a;
}

bool PassosOlho::clicavel(int etiqueta) const
{
    // Once the eye is saved its row is closed: a new exam starts with a new opening.
    return passo_ != kConcluido && etiqueta >= kDigitalizar && etiqueta <= passo_;
}

bool PassosOlho::volta(int etiqueta)
{
    if (!clicavel(etiqueta)) return false;
    passo_ = etiqueta;
    return true;
}

void PassosOlho::avanca()
{
    if (passo_ < kConcluido) ++passo_;
}

}  // namespace vk
