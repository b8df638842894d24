// The choice of exams for a multi-exam map, from their names alone (all the
// choice receives): the program names a patient's exams "OD_ddmmyy_hhnnss"
// and the examples "OD - Nome01", so a name tells the eye and, for a
// patient's exam, when it was made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vk::multimapa {

enum class OlhoDoExame { Desconhecido, Direito, Esquerdo };

// "OD" or "OS" at the start of the name, before "_", " " or "-".
OlhoDoExame OlhoDoNome(std::string_view nome);

// The moment of "OD_ddmmyy_hhnnss" as yyyymmddhhnnss (years 2000..2099);
// nothing for any other name.
std::optional<std::int64_t> MomentoDoNome(std::string_view nome);

// The eye the choice starts with: the eye of the most recent exam when the
// names give moments, else of the first exam with an eye; Desconhecido when
// no name tells its eye.
OlhoDoExame OlhoInicial(const std::vector<std::string> &nomes);

// The positions of the names of `olho` (names that tell no eye go with any).
std::vector<std::size_t> NomesDoOlho(const std::vector<std::string> &nomes, OlhoDoExame olho);

// A and B of the difference among `posicoes` (at least two) of `nomes`: A
// the most recent exam and B the one before it when every name gives its
// moment; otherwise A the last listed and B the first.
struct ParInicial {
    std::size_t A = 0, B = 0;
};
ParInicial ParPadrao(const std::vector<std::string> &nomes, const std::vector<std::size_t> &posicoes);

}  // namespace vk::multimapa
