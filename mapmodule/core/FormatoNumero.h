// Number texts of the map module: always "." as decimal separator, whatever
// the process locale, and never a minus sign on a value shown as zero.
#pragma once

#include <string>
#include <string_view>

namespace vk::mapa {

// Fixed point with `casas` decimals ("0.00" is FormataFixo(v, 2)).
std::string FormataFixo(double valor, int casas);

// The number at the start of an edit's text: leading blanks skipped, reading
// stops at the first character that cannot continue the number ("43,50" is
// 43); no number at all is 0.
double LeNumeroInicial(std::string_view texto);

}  // namespace vk::mapa
