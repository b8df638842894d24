// The sub-commands of vkmapa; each takes the arguments after its name and
// returns the process exit code (0 success, 1 bad input, 2 usage).
#pragma once

#include <string>
#include <vector>

int ComandoInspect(const std::vector<std::string> &argumentos);
int ComandoRender(const std::vector<std::string> &argumentos);
int ComandoMiniatura(const std::vector<std::string> &argumentos);
