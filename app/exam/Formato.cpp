// Number texts of the exam file.
#include "Exame.h"

#include <charconv>
#include <cmath>

namespace vk {

std::string FormataValorMatriz(double valor)
{
    // Two decimals from the exact binary value, ties to even; at least two
    // integer digits; a value that rounds to zero carries no minus sign.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, valor, std::chars_format::fixed, 2);
    std::string texto(buf, r.ptr);
    bool negativo = !texto.empty() && texto[0] == '-';
    if (negativo) texto.erase(0, 1);
    if (texto == "0.00") negativo = false;
    if (texto.find('.') == 1) texto = "0" + texto;
    return negativo ? "-" + texto : texto;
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
