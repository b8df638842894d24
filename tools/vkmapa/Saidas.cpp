// Pictures and reports of the multi-exam commands.
#include "Multiexame.h"

#include <cstdio>

namespace vkmapa {

bool GravaDiferenca(const vk::multimapa::Comparacao &, const std::string &arquivo)
{
    std::fprintf(stderr, "vkmapa: %s: a gravação de imagens e relatórios ainda não existe\n", arquivo.c_str());
    return false;
}

bool GravaProgressao(const vk::multimapa::Progressao &, const std::string &arquivo)
{
    std::fprintf(stderr, "vkmapa: %s: a gravação de relatórios ainda não existe\n", arquivo.c_str());
    return false;
}

}  // namespace vkmapa
