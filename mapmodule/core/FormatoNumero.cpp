#include "FormatoNumero.h"

#include <charconv>
#include <cmath>

namespace vk::mapa {

std::string FormataFixo(double valor, int casas)
{
    if (!std::isfinite(valor)) return std::isnan(valor) ? "NAN" : (valor > 0 ? "INF" : "-INF");
    casas = casas < 0 ? 0 : casas > 20 ? 20 : casas;
    // The library's own conversion, which no process locale turns into a
    // decimal comma (the host program may run under any locale).
    char texto[400];
    const auto r = std::to_chars(texto, texto + sizeof texto, valor, std::chars_format::fixed, casas);
    if (r.ec != std::errc()) return "0";
    std::string s(texto, r.ptr);
    // -0.004 prints as "-0.00": a value that rounds to zero carries no sign.
    if (!s.empty() && s[0] == '-' && s.find_first_not_of("0.", 1) == std::string::npos) s.erase(0, 1);
    return s;
}

double LeNumeroInicial(std::string_view texto)
{
    size_t i = 0;
    while (i < texto.size() && (texto[i] == ' ' || texto[i] == '\t')) ++i;
    bool negativo = false;
    if (i < texto.size() && (texto[i] == '+' || texto[i] == '-')) {
        negativo = texto[i] == '-';
        ++i;
    }
    // Only digits or a point continue a number: the library would also
    // take "inf", "nan" or a second sign here.
    if (i >= texto.size() || !((texto[i] >= '0' && texto[i] <= '9') || texto[i] == '.')) return 0;
    double valor = 0;
    const char *inicio = texto.data() + i;
    const auto r = std::from_chars(inicio, texto.data() + texto.size(), valor, std::chars_format::fixed);
    if (r.ec != std::errc()) return 0;
    return negativo ? -valor : valor;
}

}  // namespace vk::mapa
