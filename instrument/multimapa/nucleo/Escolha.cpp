/*
 * Reads each exam name as a string only: its eye from the leading "O" plus a side letter, and its
 * moment as a yyyymmddhhnnss integer whose numeric order is chronological order. OlhoInicial,
 * NomesDoOlho and ParPadrao build on those two readings to pick a starting eye, the positions to
 * list for it and a default A and B.
 */
#include "Escolha.h"

#include <algorithm>
#include <cctype>

namespace vk::multimapa {

OlhoDoExame OlhoDoNome(std::string_view nome)
{
    if (nome.size() < 3) return OlhoDoExame::Desconhecido;
    // Case does not matter: "od_", "Os-" and "oe " all count, with E taken as left too; any third
    // character other than the three separators makes the eye unknown.
    const char o = char(std::toupper(static_cast<unsigned char>(nome[0])));
    const char lado = char(std::toupper(static_cast<unsigned char>(nome[1])));
    const char depois = nome[2];
    if (o != 'O' || (depois != '_' && depois != ' ' && depois != '-')) return OlhoDoExame::Desconhecido;
    if (lado == 'D') return OlhoDoExame::Direito;
    if (lado == 'S' || lado == 'E') return OlhoDoExame::Esquerdo;
    return OlhoDoExame::Desconhecido;
}

std::optional<std::int64_t> MomentoDoNome(std::string_view nome)
{
    // "OD_" + ddmmyy + "_" + hhnnss, nothing after.
    if (nome.size() != 16 || OlhoDoNome(nome) == OlhoDoExame::Desconhecido || nome[2] != '_' || nome[9] != '_')
        return std::nullopt;
    const auto numero = [&](std::size_t inicio) -> int {
        const char a = nome[inicio], b = nome[inicio + 1];
        if (!std::isdigit(static_cast<unsigned char>(a)) || !std::isdigit(static_cast<unsigned char>(b))) return -1;
        return (a - '0') * 10 + (b - '0');
    };
    const int dia = numero(3), mes = numero(5), ano = numero(7), hora = numero(10), minuto = numero(12),
              segundo = numero(14);
    if (dia < 1 || dia > 31 || mes < 1 || mes > 12 || ano < 0 || hora < 0 || hora > 23 || minuto < 0 ||
        minuto > 59 || segundo < 0 || segundo > 59)
        return std::nullopt;
    // E.g. "OD_150324_093015" gives 20240315093015.
    return ((((std::int64_t(2000 + ano) * 100 + mes) * 100 + dia) * 100 + hora) * 100 + minuto) * 100 + segundo;
}

OlhoDoExame OlhoInicial(const std::vector<std::string> &nomes)
{
    std::optional<std::int64_t> maisRecente;
    OlhoDoExame olho = OlhoDoExame::Desconhecido;
    for (const auto &n : nomes) {
        const OlhoDoExame o = OlhoDoNome(n);
        if (o == OlhoDoExame::Desconhecido) continue;
        const auto momento = MomentoDoNome(n);
        // A dated name wins only when strictly later, so ties keep the first listed; an undated
        // name sets the eye only while no dated name has been seen and no eye is set.
        if (momento && (!maisRecente || *momento > *maisRecente)) {
            maisRecente = momento;
            olho = o;
        } else if (!maisRecente && olho == OlhoDoExame::Desconhecido) {
            olho = o;
        }
    }
    return olho;
}

std::vector<std::size_t> NomesDoOlho(const std::vector<std::string> &nomes, OlhoDoExame olho)
{
    std::vector<std::size_t> posicoes;
    for (std::size_t i = 0; i < nomes.size(); ++i) {
        const OlhoDoExame o = OlhoDoNome(nomes[i]);
        // With no eye to filter by, every position is kept.
        if (olho == OlhoDoExame::Desconhecido || o == OlhoDoExame::Desconhecido || o == olho) posicoes.push_back(i);
    }
    return posicoes;
}

ParInicial ParPadrao(const std::vector<std::string> &nomes, const std::vector<std::size_t> &posicoes)
{
    if (posicoes.size() < 2) return {};
    const bool datados = std::all_of(posicoes.begin(), posicoes.end(),
                                     [&](std::size_t i) { return MomentoDoNome(nomes[i]).has_value(); });
    if (!datados) return {posicoes.back(), posicoes.front()};
    std::vector<std::size_t> ordem = posicoes;
    std::stable_sort(ordem.begin(), ordem.end(),
                     [&](std::size_t x, std::size_t y) { return *MomentoDoNome(nomes[x]) < *MomentoDoNome(nomes[y]); });
    // Stable sort, so equal moments keep listed order; A is the latest and B the one just before
    // it.
    return {ordem[ordem.size() - 1], ordem[ordem.size() - 2]};
}

}  // namespace vk::multimapa
