/* A map module that only describes itself: what the start-up discovery
 * loads twenty times in the start-up benchmark. */
#include "vkmodulo.h"

#include <string.h>

VK_EXPORTA int32_t InfoMapa(VKFluxo *Saida)
{
    static const char texto[] = "Mapa de referência\r\n1\r\n1\r\n1.0.0\r\n";
    return Saida->Escreve(Saida, texto, (int64_t)strlen(texto)) == (int64_t)strlen(texto);
}
