/* A library that is not a module: it exports no entry of the module
 * contract, and its initialiser leaves a mark in the environment the moment
 * it is loaded. The loader must refuse it without ever loading it. */
#include <stdlib.h>

__attribute__((constructor)) static void marca(void) { setenv("VK_ESTRANGEIRA_CARREGADA", "1", 1); }

int Processa(void) { return 1; }         /* near the contract's names, not one of them */
int ProcessaMapaX(void) { return 1; }
