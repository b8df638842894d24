/*
 * Turns the exam header's text into DICOM values and derives the exam's UIDs.
 * IdentidadeDoCabecalho checks the eye, date and time, cleans the names and picks one character
 * set for all of them, Latin-1 only when every cleaned text fits it. DerivaUids hashes the raw key
 * lines into a number of fixed length placed after the root, so the same header always yields the
 * same UIDs. ValidaRaizUid must accept the root first, since the digit count comes from the root's
 * length.
 */
#include "IdentidadeDicom.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vk::dicom {

namespace {

// Person names and long strings hold at most 64 characters.
constexpr std::size_t kMaximoNome = 64;
// The UID length limit; DigitosDisponiveis subtracts the root, its dot and the longest suffix from
// it.
constexpr std::size_t kMaximoUid = 64;
// The exam's number takes what the root leaves, but never fewer digits than
// this: fewer would make two exams of one clinic likely to share a UID.
constexpr std::size_t kDigitosMinimos = 10;
constexpr std::size_t kDigitosMaximos = 18;       // fits in 64 bits
// The longest suffix after the exam's number: Instancia with kind 4 and number 9 gives ".3.49";
// the series (".2.4"), study (".1") and frame (".4") suffixes are shorter.
constexpr std::size_t kSufixoMaximo = 5;          // ".3.49"

// Decodes UTF-8 by the lead byte: below 0x80 one byte, below 0xE0 two, below 0xF0 three, otherwise
// four; each following byte adds its low six bits.
std::vector<char32_t> PontosDeCodigo(const std::string &utf8)
{
    std::vector<char32_t> pontos;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t p = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k <= extra && i + k < utf8.size(); ++k)
            p = (p << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        pontos.push_back(p);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return pontos;
}

void AnexaUtf8(std::string &s, char32_t p)
{
    if (p < 0x80) {
        s += static_cast<char>(p);
    } else if (p < 0x800) {
        s += static_cast<char>(0xC0 | (p >> 6));
        s += static_cast<char>(0x80 | (p & 0x3F));
    } else if (p < 0x10000) {
        s += static_cast<char>(0xE0 | (p >> 12));
        s += static_cast<char>(0x80 | ((p >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (p & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (p >> 18));
        s += static_cast<char>(0x80 | ((p >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((p >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (p & 0x3F));
    }
}

// A text fit for a PN or LO value: control characters and the value's own
// delimiters ("\" between values; "^" and "=" between name parts) become
// spaces, runs of spaces one, none at either end, at most 64 characters.
std::vector<char32_t> Limpa(const std::string &utf8, bool nomePessoa)
{
    std::vector<char32_t> limpo;
    for (char32_t p : PontosDeCodigo(utf8)) {
        if (p < 0x20 || p == 0x7F || p == U'\\' || (nomePessoa && (p == U'^' || p == U'='))) p = U' ';
        // A space is dropped at the start and after another space, so runs collapse: "A ^ B" as a
        // person name becomes "A B".
        if (p == U' ' && (limpo.empty() || limpo.back() == U' ')) continue;
        limpo.push_back(p);
    }
    while (!limpo.empty() && limpo.back() == U' ') limpo.pop_back();
    // The cut counts code points, not bytes, and may leave a space at the new end, so trailing
    // spaces are trimmed again.
    if (limpo.size() > kMaximoNome) limpo.resize(kMaximoNome);
    while (!limpo.empty() && limpo.back() == U' ') limpo.pop_back();
    return limpo;
}

// Code points above 0xFF, and also those from 0x80 to 0x9F, send the text to UTF-8.
bool CabeEmLatin1(const std::vector<char32_t> &texto)
{
    for (char32_t p : texto)
        if (p > 0xFF || (p >= 0x80 && p <= 0x9F)) return false;
    return true;
}

std::string Codifica(const std::vector<char32_t> &texto, bool latin1)
{
    std::string s;
    for (char32_t p : texto) {
        // With Latin-1, each code point, at most 0xFF once CabeEmLatin1 has passed, becomes the
        // single byte of the same value.
        if (latin1) s += static_cast<char>(p);
        else AnexaUtf8(s, p);
    }
    return s;
}

bool Digitos(const std::string &s, std::size_t inicio, std::size_t n, int &valor)
{
    valor = 0;
    for (std::size_t i = inicio; i < inicio + n; ++i) {
        if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
        valor = valor * 10 + (s[i] - '0');
    }
    return true;
}

std::optional<std::string> DataDicom(const std::string &data)
{
    int dia = 0, mes = 0, ano = 0;
    if (data.size() != 10 || data[2] != '/' || data[5] != '/' || !Digitos(data, 0, 2, dia) ||
        !Digitos(data, 3, 2, mes) || !Digitos(data, 6, 4, ano))
        return std::nullopt;
    static constexpr std::array<int, 12> dias = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool bissexto = (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
    // The table allows February 29, and the leap-year test then refuses it in other years; years
    // before 1900 are refused.
    if (ano < 1900 || mes < 1 || mes > 12 || dia < 1 || dia > dias[mes - 1] || (mes == 2 && dia == 29 && !bissexto))
        return std::nullopt;
    return data.substr(6, 4) + data.substr(3, 2) + data.substr(0, 2);
}

std::optional<std::string> HoraDicom(const std::string &hora)
{
    int h = 0, m = 0, s = 0;
    if (hora.size() != 8 || hora[2] != ':' || hora[5] != ':' || !Digitos(hora, 0, 2, h) || !Digitos(hora, 3, 2, m) ||
        !Digitos(hora, 6, 2, s) || h > 23 || m > 59 || s > 59)
        return std::nullopt;
    // hh:mm:ss with hours up to 23 and minutes and seconds up to 59, colons removed: "14:05:09"
    // gives "140509".
    return hora.substr(0, 2) + hora.substr(3, 2) + hora.substr(6, 2);
}

// FNV-1a, then a final mix so that keys differing in one character spread
// over every digit of the number.
std::uint64_t Espalha(const std::string &chave)
{
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : chave) {
        h ^= c;
        h *= 1099511628211ull;
    }
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebull;
    h ^= h >> 31;
    return h;
}

std::size_t DigitosDisponiveis(const std::string &raiz)
{
    // Root, one dot and the longest suffix. A 20-character root occupies 26 and leaves 38, capped
    // at 18; a 48-character root leaves exactly 10; at 58 or more nothing is left.
    const std::size_t ocupado = raiz.size() + 1 + kSufixoMaximo;
    if (ocupado >= kMaximoUid) return 0;
    return std::min(kDigitosMaximos, kMaximoUid - ocupado);
}

}  // namespace

bool UidValido(const std::string &uid)
{
    // Components are split at dots. An empty one (a leading, trailing or doubled dot) or one with
    // a leading zero fails, though a lone "0" passes.
    if (uid.empty() || uid.size() > kMaximoUid) return false;
    std::size_t inicio = 0;
    while (true) {
        const std::size_t ponto = uid.find('.', inicio);
        const std::string parte = uid.substr(inicio, ponto == std::string::npos ? std::string::npos : ponto - inicio);
        if (parte.empty() || (parte.size() > 1 && parte[0] == '0')) return false;
        for (char c : parte)
            if (c < '0' || c > '9') return false;
        if (ponto == std::string::npos) return true;
        inicio = ponto + 1;
    }
}

std::optional<std::string> ValidaRaizUid(const std::string &raiz)
{
    if (!UidValido(raiz)) return "a raiz de UID \"" + raiz + "\" não é um UID válido (só dígitos e pontos, sem zeros à esquerda)";
    // Needs room for at least 10 digits, so the message asks for 16 free characters: the digits,
    // their dot and the 5-character suffix.
    if (DigitosDisponiveis(raiz) < kDigitosMinimos)
        return "a raiz de UID \"" + raiz + "\" é longa demais: deixe ao menos " +
               std::to_string(kDigitosMinimos + 1 + kSufixoMaximo) + " dos 64 caracteres de um UID para o exame";
    return std::nullopt;
}

std::variant<IdentidadeExame, std::string> IdentidadeDoCabecalho(const TExame &exame)
{
    const auto &c = exame.Cabecalho;
    IdentidadeExame id;
    if (c[kOlho] == kOlhoDireito) id.Lateralidade = "R";
    else if (c[kOlho] == kOlhoEsquerdo) id.Lateralidade = "L";
    else return "o olho do exame (\"" + c[kOlho] + "\") não é \"Olho Direito\" nem \"Olho Esquerdo\"";
    const auto data = DataDicom(c[kData]);
    if (!data) return "a data do exame (\"" + c[kData] + "\") não está no formato dd/mm/aaaa";
    const auto hora = HoraDicom(c[kHora]);
    if (!hora) return "a hora do exame (\"" + c[kHora] + "\") não está no formato hh:mm:ss";
    id.Data = *data;
    id.Hora = *hora;

    const auto nome = Limpa(c[kNomePaciente], true);
    if (nome.empty()) return "o exame não tem o nome do paciente";
    const auto rg = Limpa(c[kRG], false);
    const auto medico = Limpa(c[kMedico], true);
    // One character set covers all three texts: a single non-Latin-1 character in any of them puts
    // every one in UTF-8.
    const bool latin1 = CabeEmLatin1(nome) && CabeEmLatin1(rg) && CabeEmLatin1(medico);
    id.ConjuntoCaracteres = latin1 ? kConjuntoLatin1 : kConjuntoUtf8;
    id.NomePaciente = Codifica(nome, latin1);
    id.IdPaciente = Codifica(rg, latin1);
    id.Medico = Codifica(medico, latin1);
    // The lines that make the exam what it is; notes and doctor may change.
    id.ChaveExame = c[kNomePaciente] + '\n' + c[kRG] + '\n' + c[kOlho] + '\n' + c[kData] + '\n' + c[kHora];
    return id;
}

std::string UidsExame::Serie(TipoObjeto tipo) const
{
    return base + ".2." + std::to_string(static_cast<int>(tipo));
}

std::string UidsExame::Instancia(TipoObjeto tipo, int numero) const
{
    // Kind times ten plus the number, so kinds do not collide while numero stays within 1..9:
    // keratometry's second zone gives base.3.32.
    return base + ".3." + std::to_string(static_cast<int>(tipo) * 10 + numero);
}

UidsExame DerivaUids(const std::string &raiz, const std::string &chave, const std::string &uidEstudoAgendado)
{
    const std::size_t digitos = DigitosDisponiveis(raiz);
    std::uint64_t menor = 1;
    for (std::size_t i = 1; i < digitos; ++i) menor *= 10;
    // A number of exactly `digitos` digits: no leading zero.
    const std::uint64_t numero = menor + Espalha(chave) % (9 * menor);
    UidsExame uids;
    uids.base = raiz + "." + std::to_string(numero);
    // A scheduled study UID is used only when well formed; otherwise the study takes base.1.
    uids.Estudo = UidValido(uidEstudoAgendado) ? uidEstudoAgendado : uids.base + ".1";
    uids.FrameReferencia = uids.base + ".4";
    return uids;
}

}  // namespace vk::dicom
