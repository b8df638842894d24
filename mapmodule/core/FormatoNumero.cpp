#include "FormatoNumero.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace vk::mapa {

std::string FormataFixo(double valor, int casas)
{
    if (!std::isfinite(valor)) return std::isnan(valor) ? "NAN" : (valor > 0 ? "INF" : "-INF");
    if (casas < 0) casas = 0;
    char texto[64];
    std::snprintf(texto, sizeof texto, "%.*f", casas, valor);
    std::string s(texto);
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
