/*
 * Reads section [DICOM] into ConfiguracaoDicom. Spaces are trimmed from text values, and a value
 * that is empty or out of range falls back to its default. AE titles are also checked before they
 * are used.
 */
#include "ConfiguracaoDicom.h"

#include <algorithm>

namespace vk::dicom {

namespace {

const char *const kSecao = "DICOM";

std::string SemEspacos(std::string s)
{
    while (!s.empty() && s.back() == ' ') s.pop_back();
    // min guards against npos; the loop above has already emptied a value made only of spaces.
    s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
    return s;
}

Nodo LeNodo(const ArquivoIni &ini, const char *ae, const char *host, const char *porta)
{
    Nodo n;
    n.AETitulo = SemEspacos(ini.leTexto(kSecao, ae));
    n.Host = SemEspacos(ini.leTexto(kSecao, host));
    n.Porta = ini.leInteiro(kSecao, porta, kPortaPadrao);
    // A port out of range falls back to 104: both 0 and 70000 become 104.
    if (n.Porta < 1 || n.Porta > 65535) n.Porta = kPortaPadrao;
    return n;
}

}  // namespace

ConfiguracaoDicom LeConfiguracaoDicom(const ArquivoIni &ini)
{
    ConfiguracaoDicom c;
    const std::string raiz = SemEspacos(ini.leTexto(kSecao, "RAIZUID"));
    // An empty root or AE title keeps the struct's default; the serial number may stay empty.
    if (!raiz.empty()) c.RaizUid = raiz;
    const std::string ae = SemEspacos(ini.leTexto(kSecao, "AETITULO"));
    if (!ae.empty()) c.AETitulo = ae;
    c.Pacs = LeNodo(ini, "AEPACS", "HOSTPACS", "PORTAPACS");
    c.Worklist = LeNodo(ini, "AEWORKLIST", "HOSTWORKLIST", "PORTAWORKLIST");
    // Clamped to 1..300 seconds: 0 becomes 1 and 999 becomes 300.
    c.TempoLimite = std::clamp(ini.leInteiro(kSecao, "TEMPOLIMITE", kTempoLimitePadrao), 1, kTempoLimiteMaximo);
    c.NumeroSerie = SemEspacos(ini.leTexto(kSecao, "NUMEROSERIE"));
    return c;
}

std::optional<std::string> ValidaAETitulo(const std::string &titulo)
{
    if (titulo.empty()) return "o título AE está vazio";
    if (titulo.size() > 16) return "o título AE \"" + titulo + "\" tem mais de 16 caracteres";
    // Length is counted in bytes, and only printable ASCII other than backslash passes, so any
    // accented letter fails.
    for (const char c : titulo)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E || c == '\\')
            return "o título AE \"" + titulo + "\" tem um caractere que não é permitido";
    return std::nullopt;
}

}  // namespace vk::dicom
