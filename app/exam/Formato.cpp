// Number texts of the exam file.
#include "Exame.h"

#include <charconv>
#include <cmath>

namespace vk {

void AnexaValorMatriz(std::string &linha, double valor)
{
    // Two decimals from the exact binary value, ties to even; at least two
    // integer digits; a value that rounds to zero carries no minus sign.
    const double centesimos = valor * 100.0;
    const double fracao = centesimos - std::floor(centesimos);
    if (std::fabs(centesimos) < 1e12 && std::fabs(fracao - 0.5) > 1e-6) {
        // Away from a tie the product's rounding error cannot change the
        // result: format the integer number of hundredths directly.
        long long n = std::llround(centesimos);
        if (n < 0) {
            linha += '-';
            n = -n;
        }
        char digitos[24];
        int k = 0;
        do {
            digitos[k++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n > 0 || k < 4);
        while (k > 2) linha += digitos[--k];
        linha += '.';
        linha += digitos[1];
        linha += digitos[0];
        linha += ' ';
        return;
    }
    // Room for the largest double in fixed notation (309 digits).
    char buf[400];
    char *inicio = buf + 1;
    auto r = std::to_chars(inicio, buf + sizeof buf, valor, std::chars_format::fixed, 2);
    const bool negativo = *inicio == '-';
    if (negativo) ++inicio;
    if (r.ptr - inicio == 4) *--inicio = '0';  // "7.73" -> "07.73"
    if (negativo && !(r.ptr - inicio == 5 && std::string_view(inicio, 5) == "00.00")) *--inicio = '-';
    linha.append(inicio, r.ptr);
    linha += ' ';
}

std::string FormataValorMatriz(double valor)
{
    std::string texto;
    AnexaValorMatriz(texto, valor);
    texto.pop_back();
    return texto;
}

std::string FormataGeral(double valor)
{
    // The general format of 15 significant digits, as %.15g: no trailing
    // zeros, no exponent for pixel values.
    if (valor == 0) return "0";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, valor, std::chars_format::general, 15);
    return std::string(buf, r.ptr);
}

std::string NormalizaSeparador(const std::string &texto)
{
    if (texto.find('.') != std::string::npos) return texto;
    std::string saida = texto;
    for (char &c : saida)
        if (c == ',') c = '.';
    return saida;
}

}  // namespace vk
