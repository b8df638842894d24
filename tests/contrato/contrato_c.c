/* The contract must compile as plain C: its size checks run here too. */
#include "vkmodulo.h"

int vk_contrato_compila_em_c(void) { return VK_VERSAO_CONTRATO; }
