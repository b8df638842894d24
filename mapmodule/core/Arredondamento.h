// Rounding rules of the map module. "Rounded" always means to the nearest
// integer with ties to the even integer; texts with a fixed number of
// decimals round the exact binary value the same way, so a number written
// with FormataFixo and read back equals ArredondaCasas of it.
#pragma once

namespace vk::mapa {

// Nearest integer, ties to even (43.5 -> 44, 42.5 -> 42), as a double.
double ArredondaPar(double valor);

// The same as an int; NaN gives 0 and values beyond the int range saturate,
// so no input can make an index or a loop bound undefined.
int ArredondaInt(double valor);

// Drops the fraction (toward zero), saturating like ArredondaInt.
int TruncaInt(double valor);

// The number that the text of `valor` with `casas` decimals reads back as
// (43.256 -> 43.26). Exact and allocation-free: the power table rounds
// about 100 000 values per session through it. -0.00 comes back as +0.
double ArredondaCasas(double valor, int casas);

}  // namespace vk::mapa
