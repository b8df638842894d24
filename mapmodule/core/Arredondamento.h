// Rounding rules of the map module. "Rounded" always means to the nearest
// integer with ties to the even integer; texts with a fixed number of
// decimals round the exact binary value the same way, so a number written
// with FormataFixo and read back equals ArredondaCasas of it.
//
// The common cases are inline: the power table rounds about 100 000
// values per session.
#pragma once

#include <cmath>

namespace vk::mapa {

// Nearest integer, ties to even (43.5 -> 44, 42.5 -> 42), as a double.
inline double ArredondaPar(double valor)
{
    // Below 2^52 a magnitude plus 2^52 has no fraction bits left, so the
    // sum itself is rounded to the nearest integer, ties to even (2^52 is
    // even). From 2^52 on every double is whole.
    constexpr double kDeslocamento = 0x1p52;
    const double magnitude = std::fabs(valor);
    if (magnitude < kDeslocamento) {
        const double r = (magnitude + kDeslocamento) - kDeslocamento;
        return r == 0 ? 0.0 : std::copysign(r, valor);
    }
    return valor;  // already whole (or not a number)
}

// A whole double as an int: NaN gives 0 and values beyond the int range
// saturate, so no input can make an index or a loop bound undefined.
inline int SaturaInt(double inteiro)
{
    if (!(inteiro == inteiro)) return 0;
    if (inteiro >= 2147483647.0) return 2147483647;
    if (inteiro <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(inteiro);
}

// ArredondaPar as an int, saturating.
inline int ArredondaInt(double valor)
{
    return SaturaInt(ArredondaPar(valor));
}

// Drops the fraction (toward zero), saturating.
inline int TruncaInt(double valor)
{
    return SaturaInt(std::trunc(valor));
}

namespace detalhe {
double ArredondaCasasExato(double valor, int casas);
}

// The number that the text of `valor` with `casas` decimals reads back as
// (43.256 -> 43.26). -0.00 comes back as +0.
inline double ArredondaCasas(double valor, int casas)
{
    if (casas == 2) {
        // Far from a tie the rounded product alone decides: its error is
        // below 2^-13 while it stays under 2^40.
        const double magnitude = std::fabs(valor) * 100;
        if (magnitude < 0x1p40) {
            const auto inteiro = static_cast<long long>(magnitude);
            const double fracao = magnitude - static_cast<double>(inteiro);
            if (std::fabs(fracao - 0.5) > 1e-3) {
                const long long n = fracao > 0.5 ? inteiro + 1 : inteiro;
                if (n == 0) return 0.0;
                const double r = static_cast<double>(n) / 100;
                return valor < 0 ? -r : r;
            }
        }
    }
    return detalhe::ArredondaCasasExato(valor, casas);
}

}  // namespace vk::mapa
