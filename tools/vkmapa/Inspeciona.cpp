#include "Comandos.h"

#include <cstdio>

int ComandoInspect(const std::vector<std::string> &)
{
    std::fprintf(stderr, "vkmapa inspect: não implementado\n");
    return 2;
}
