#include "Escalas.h"

namespace vk::mapa {

void MontaEscalaPadrao(Sessao &, bool) {}

}  // namespace vk::mapa
