// What the multi-exam commands share: exams read from files into the
// multi-exam computation's input, and the summary as JSON.
#pragma once

#include "Exame.h"
#include "Multimapa.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vkmapa {

// One exam file read, kept alive as long as the input points into it.
struct ExameLido {
    std::unique_ptr<vk::TExame> exame;
    vk::multimapa::EntradaExame entrada;
};

// Reads the files; the reading error is printed and nothing returned when
// one of them cannot be read.
std::optional<std::vector<ExameLido>> LeExames(const std::vector<std::string> &arquivos);

std::string ResumoEmJson(const vk::multimapa::Resumo &r);

// Positional arguments, "--json" and "--name value" options.
struct LinhaMulti {
    std::vector<std::string> arquivos;
    bool json = false;
    std::map<std::string, std::string> opcoes;
    bool valida = true;
};
LinhaMulti AnalisaMulti(const std::vector<std::string> &argumentos);

}  // namespace vkmapa

namespace vkmapa {

// The difference's three maps (.png) or its report (.pdf); the progression's
// report (.pdf). Whole or not at all; false after a message on stderr.
bool GravaDiferenca(const vk::multimapa::Comparacao &comparacao, const std::string &arquivo);
bool GravaProgressao(const vk::multimapa::Progressao &progressao, const std::string &arquivo);

}  // namespace vkmapa
