/*
 * The default reader passes each module path and type straight to LeInfoModulo.
 */
#include "ModulosMapa.h"

#include "Sequencias.h"

namespace vk {

LeitorInfo leitorInfoPadrao()
{
    return [](const std::filesystem::path &modulo, int tipo) { return LeInfoModulo(modulo, tipo); };
}

}  // namespace vk
