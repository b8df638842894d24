/*
 * Parses integers and finite reals with std::from_chars, which ignores the process locale: both
 * trim spaces and tabs with apara, drop one leading '+', and accept only text that from_chars
 * consumes entirely.
 */
#include "Numeros.h"

#include <charconv>
#include <cmath>
#include <string>

namespace vk {

namespace {

std::string_view apara(std::string_view t)
{
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    return t;
}

template <typename T>
std::optional<T> inteiro(std::string_view t)
{
    t = apara(t);
    // One sign at most: "+-1" is not a number.
    if (!t.empty() && t.front() == '+' && (t.size() == 1 || t[1] != '-')) t.remove_prefix(1);
    T valor{};
    const auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), valor);
    // A value outside the type's range gives errc::result_out_of_range, so "2147483648" yields
    // nothing for int32_t.
    if (t.empty() || erro != std::errc() || fim != t.data() + t.size()) return std::nullopt;
    return valor;
}

}  // namespace

std::optional<int32_t> LeInteiro(std::string_view texto) { return inteiro<int32_t>(texto); }

std::optional<double> LeReal(std::string_view texto, Separador separador)
{
    std::string_view t = apara(texto);
    std::string comPonto;
    if (separador == Separador::PontoOuVirgula && t.find(',') != std::string_view::npos) {
        // "1,5" reads as 1.5; "1,000.5" is not a number.
        if (t.find('.') != std::string_view::npos || t.find(',') != t.rfind(',')) return std::nullopt;
        // The comma is replaced in a copy because t views the caller's text; t then views
        // comPonto, which lives until the function returns.
        comPonto.assign(t);
        comPonto[comPonto.find(',')] = '.';
        t = comPonto;
    }
    if (!t.empty() && t.front() == '+' && (t.size() == 1 || t[1] != '-')) t.remove_prefix(1);
    double valor = 0;
    const auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), valor);
    // from_chars for double accepts "inf" and "nan", hence the isfinite test; "1e999" fails
    // earlier as out of range.
    if (t.empty() || erro != std::errc() || fim != t.data() + t.size() || !std::isfinite(valor)) return std::nullopt;
    return valor;
}

}  // namespace vk
