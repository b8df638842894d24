// vkmapa progressao: the progression of a series of exams of one eye over
// time, as JSON or as a report, without a window.
#include "Comandos.h"
#include "Multiexame.h"

#include "../comum/Json.h"

#include <cstdio>

#ifndef VK_FATOR_PADRAO
#define VK_FATOR_PADRAO 0.02
#endif

namespace {
const char *const kUsoProgressao = "uso: vkmapa progressao EXAME... [--json] [--fator F] [--out ARQUIVO.pdf]\n";
}

// Needs at least one exam, in the order given, plus --json, --out or both. The factor is checked
// first and exits 2 without usage.
int ComandoProgressao(const std::vector<std::string> &argumentos)
{
    using namespace vkmapa;
    using vk::json::numero;
    using vk::json::texto;
    const LinhaMulti l = AnalisaMulti(argumentos);
    double fator = VK_FATOR_PADRAO;
    if (const auto it = l.opcoes.find("--fator");
        it != l.opcoes.end() && !LeNumeroArgumento(it->first, it->second, fator, kFatorMinimo, kFatorMaximo))
        return 2;
    const auto saida = l.opcoes.find("--out");
    if (!l.valida || l.arquivos.empty() || (!l.json && saida == l.opcoes.end())) {
        std::fputs(kUsoProgressao, stderr);
        return 2;
    }
    auto lidos = LeExames(l.arquivos);
    if (!lidos) return 1;
    std::vector<vk::multimapa::EntradaExame> entradas;
    // The entries copy pointers into lidos, which stays alive until the function returns.
    for (const auto &e : *lidos) entradas.push_back(e.entrada);
    vk::multimapa::Progressao p;
    // The maps' sessions (2 MB each) only for the report's strip of maps;
    // the JSON needs each exam's values alone.
    const bool relatorio = saida != l.opcoes.end();
    if (const auto erro = vk::multimapa::CalculaProgressao(entradas, fator, p, relatorio)) {
        std::fprintf(stderr, "%s\n", erro->c_str());
        return 1;
    }
    // The report is written before the JSON, and its failure returns 1 with no JSON.
    if (saida != l.opcoes.end() && !GravaProgressao(p, saida->second)) return 1;
    if (l.json) {
        std::string json = "{\"Exames\": [";
        for (size_t i = 0; i < p.Exames.size(); ++i) {
            const auto &e = p.Exames[i];
            // Anos is indexed in step with Exames, so Anos[i] belongs to exam i.
            json += (i ? ", " : "") + std::string("{\"Arquivo\": ") + texto(e.Rotulo) + ", \"Data\": " +
                    texto(e.Data) + ", \"Hora\": " + texto(e.Hora) + ", \"Anos\": " + numero(p.Anos[i]) +
                    ", \"Resumo\": " + ResumoEmJson(e.Valores) + "}";
        }
        // Progride is written as a bare JSON true or false, and Alerta as the alert text.
        json += "], \"VariacaoKmax\": " + numero(p.VariacaoKmax) + ", \"KmaxPorAno\": " + numero(p.KmaxPorAno) +
                ", \"Progride\": " + (p.Progride ? "true" : "false") + ", \"Alerta\": " +
                texto(vk::multimapa::TextoAlerta(p)) + "}\n";
        std::fwrite(json.data(), 1, json.size(), stdout);
    }
    return std::ferror(stdout) ? 1 : 0;
}
