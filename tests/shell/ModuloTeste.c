/* A stand-in map or instrument module whose information lines are fixed at
 * build time ("|" separates the lines). */
#include "vkmodulo.h"

#include <string.h>

static int32_t escreveLinhas(VKFluxo *saida, const char *texto)
{
    char linha[512];
    size_t n = 0;
    for (const char *c = texto;; ++c) {
        if (*c == '|' || *c == '\0') {
            linha[n++] = '\r';
            linha[n++] = '\n';
            if (saida->Escreve(saida, linha, (int64_t)n) != (int64_t)n) return 0;
            n = 0;
            if (*c == '\0') return 1;
        } else if (n < sizeof linha - 2) {
            linha[n++] = *c;
        }
    }
}

#ifdef VK_INFOMAPA
VK_EXPORTA int32_t InfoMapa(VKFluxo *Saida) { return escreveLinhas(Saida, VK_INFOMAPA); }
#endif

#ifdef VK_INFO
VK_EXPORTA int32_t Info(VKFluxo *Saida) { return escreveLinhas(Saida, VK_INFO); }
#endif

VK_EXPORTA int32_t ModuloDeTeste(void) { return 1; }
