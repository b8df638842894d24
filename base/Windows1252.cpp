// Conversion never loses a character: text that Windows-1252 cannot hold
// is refused, not replaced.
#include "Windows1252.h"

#include <array>
#include <cstdint>

namespace vk {

namespace {

// Code points of bytes 0x80..0x9F. The five bytes Windows-1252 leaves
// undefined map to the C1 control of the same value, so that any byte
// read from a file comes back unchanged when written again.
constexpr std::array<char32_t, 32> kFaixa80 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void anexaUtf8(std::string &saida, char32_t c)
{
    if (c < 0x80) {
        saida += static_cast<char>(c);
    } else if (c < 0x800) {
        saida += static_cast<char>(0xC0 | (c >> 6));
        saida += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        saida += static_cast<char>(0xE0 | (c >> 12));
        saida += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        saida += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Next code point of UTF-8 text; false on a malformed sequence.
bool proximoCodigo(std::string_view texto, size_t &i, char32_t &c)
{
    const auto b0 = static_cast<unsigned char>(texto[i]);
    int extras = 0;
    if (b0 < 0x80) {
        c = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        c = b0 & 0x1F;
        extras = 1;
    } else if ((b0 & 0xF0) == 0xE0) {
        c = b0 & 0x0F;
        extras = 2;
    } else if ((b0 & 0xF8) == 0xF0) {
        c = b0 & 0x07;
        extras = 3;
    } else {
        return false;
    }
    if (i + static_cast<size_t>(extras) >= texto.size() && extras > 0) return false;
    for (int k = 1; k <= extras; ++k) {
        const auto b = static_cast<unsigned char>(texto[i + k]);
        if ((b & 0xC0) != 0x80) return false;
        c = (c << 6) | (b & 0x3F);
    }
    static constexpr char32_t kMinimo[] = {0, 0x80, 0x800, 0x10000};
    if (c < kMinimo[extras] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += static_cast<size_t>(extras) + 1;
    return true;
}

int byteWindows1252(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    for (size_t k = 0; k < kFaixa80.size(); ++k)
        if (kFaixa80[k] == c) return static_cast<int>(0x80 + k);
    return -1;
}

}  // namespace

std::optional<std::string> ParaWindows1252(const std::string &utf8, std::string *caractere)
{
    bool simples = true;  // plain ASCII without control characters converts as it is
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        simples &= b < 0x80 && (b >= 0x20 || b == '\t' || b == '\r' || b == '\n');
    }
    if (simples) return utf8;
    std::string saida;
    saida.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const size_t inicio = i;
        char32_t c = 0;
        if (!proximoCodigo(utf8, i, c)) {
            if (caractere) *caractere = "byte inválido";
            return std::nullopt;
        }
        const int b = byteWindows1252(c);
        // Control characters other than tab and line breaks have no place in
        // an exam line; the scrambled file could not keep them apart from
        // the line structure.
        const bool controle = c < 0x20 && c != '\t' && c != '\r' && c != '\n';
        if (b < 0 || controle) {
            if (caractere) *caractere = utf8.substr(inicio, i - inicio);
            return std::nullopt;
        }
        saida += static_cast<char>(b);
    }
    return saida;
}

std::string DeWindows1252(const std::string &bytes)
{
    bool ascii = true;
    for (const char c : bytes) ascii &= static_cast<unsigned char>(c) < 0x80;
    if (ascii) return bytes;
    std::string saida;
    saida.reserve(bytes.size() + bytes.size() / 8);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x80 && b <= 0x9F)
            anexaUtf8(saida, kFaixa80[b - 0x80]);
        else
            anexaUtf8(saida, b);
    }
    return saida;
}

bool Utf8Valido(std::string_view bytes)
{
    for (size_t i = 0; i < bytes.size();) {
        char32_t c = 0;
        if (!proximoCodigo(bytes, i, c)) return false;
    }
    return true;
}

Codificacao DetectaCodificacao(std::string_view bytes)
{
    return Utf8Valido(bytes) ? Codificacao::Utf8 : Codificacao::Windows1252;
}

std::string ParaUtf8(const std::string &bytes, Codificacao codificacao)
{
    return codificacao == Codificacao::Windows1252 ? DeWindows1252(bytes) : bytes;
}

std::optional<std::string> DeUtf8(const std::string &utf8, Codificacao codificacao, std::string *caractere)
{
    if (codificacao == Codificacao::Utf8) return utf8;
    return ParaWindows1252(utf8, caractere);
}

}  // namespace vk
