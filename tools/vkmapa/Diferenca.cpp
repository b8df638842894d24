// vkmapa diferenca: the point-by-point difference of two exams of one eye,
// as JSON or as a picture or report, without a window.
#include "Arquivos.h"
#include "Comandos.h"
#include "Multiexame.h"

#include "../comum/Json.h"

#include <cstdio>
#include <cstdlib>

#ifndef VK_FATOR_PADRAO
#define VK_FATOR_PADRAO 0.02
#endif

namespace vkmapa {

using vk::json::numero;
using vk::json::texto;

// Files are read in order, and the first failure prints its message and returns nullopt,
// discarding what was read. Each entrada points into its own heap-held exam, so those pointers
// survive the move into the vector and any reallocation.
std::optional<std::vector<ExameLido>> LeExames(const std::vector<std::string> &arquivos)
{
    std::vector<ExameLido> lidos;
    for (const auto &arquivo : arquivos) {
        ExameLido l;
        l.exame = std::make_unique<vk::TExame>();
        vk::LinhasExame linhas;
        if (const auto erro = vk::LeExame(arquivo, *l.exame, &linhas)) {
            std::fprintf(stderr, "%s\n", erro->mensagem().c_str());
            return std::nullopt;
        }
        l.entrada.MatAnel1 = &l.exame->MatAnel1;
        l.entrada.MatAnel2 = &l.exame->MatAnel2;
        l.entrada.MatAng = &l.exame->MatAng;
        l.entrada.Pupila = &l.exame->Pupila;
        l.entrada.DadosPac = vk::MontaDadosPac(linhas);
        // The label is the file name without folder or extension: "/exames/ana_2020.exa" gives
        // "ana_2020".
        l.entrada.Rotulo = std::filesystem::path(arquivo).stem().string();
        lidos.push_back(std::move(l));
    }
    return lidos;
}

// Writes the eight summary values in a fixed order, for example {"KCurvo": 44.1, "KPlano": 43.2,
// ...}. The field names match the struct's members.
std::string ResumoEmJson(const vk::multimapa::Resumo &r)
{
    const std::pair<const char *, double> campos[] = {
        {"KCurvo", r.KCurvo},   {"KPlano", r.KPlano},   {"EixoCurvo", r.EixoCurvo},
        {"EixoPlano", r.EixoPlano}, {"Central", r.Central}, {"MaiorDioptria", r.MaiorDioptria},
        {"IS", r.IS},           {"KISA", r.KISA}};
    std::string json = "{";
    for (size_t i = 0; i < std::size(campos); ++i)
        json += (i ? ", " : "") + texto(campos[i].first) + ": " + numero(campos[i].second);
    return json + "}";
}

// --json is the only option without a value, and only --out and --fator are accepted with one. An
// unknown option still consumes its value and parsing goes on, so every unknown option gets
// reported. A missing value ends the loop.
LinhaMulti AnalisaMulti(const std::vector<std::string> &argumentos)
{
    LinhaMulti l;
    for (size_t i = 0; i < argumentos.size(); ++i) {
        const std::string &a = argumentos[i];
        if (a == "--json") {
            l.json = true;
        } else if (a.rfind("--", 0) == 0) {
            if (i + 1 >= argumentos.size()) {
                std::fprintf(stderr, "vkmapa: falta o valor de %s\n", a.c_str());
                l.valida = false;
                break;
            }
            if (a != "--out" && a != "--fator") {
                std::fprintf(stderr, "vkmapa: opção desconhecida: %s\n", a.c_str());
                l.valida = false;
            }
            l.opcoes[a] = argumentos[++i];
        } else {
            l.arquivos.push_back(a);
        }
    }
    return l;
}

namespace {

// Writes kMeridianos arrays of kPassosRadiais numbers each. With 2 meridians of 3 steps this gives
// [[a, b, c], [d, e, f]].
template <typename Tabela>
std::string TabelaEmJson(const Tabela &t)
{
    std::string json = "[";
    for (int m = 0; m < vk::mapa::kMeridianos; ++m) {
        json += m ? ", [" : "[";
        for (int k = 0; k < vk::mapa::kPassosRadiais; ++k) {
            if (k) json += ", ";
            json += numero(t[m][k]);
        }
        json += "]";
    }
    return json + "]";
}

// One exam's identification, its summary and its full diopter table, taken from the table passed
// in.
std::string ExameEmJson(const vk::multimapa::ExameCalculado &e, const double (&tabela)[vk::mapa::kMeridianos][vk::mapa::kPassosRadiais])
{
    return "{\"Arquivo\": " + texto(e.Rotulo) + ", \"Paciente\": " + texto(e.Paciente) + ", \"Olho\": " +
           texto(e.Olho) + ", \"Data\": " + texto(e.Data) + ", \"Hora\": " + texto(e.Hora) +
           ", \"Resumo\": " + ResumoEmJson(e.Valores) + ", \"Dioptria\": " + TabelaEmJson(tabela) + "}";
}

const char *const kUsoDiferenca = "uso: vkmapa diferenca EXAME_A EXAME_B [--json] [--fator F] [--out ARQUIVO.png|ARQUIVO.pdf]\n";

}  // namespace

}  // namespace vkmapa

// Exactly two exams are required, A then B in command-line order, plus --json, --out or both.
// --fator is checked before the usage test, so a bad factor exits 2 without the usage line.
int ComandoDiferenca(const std::vector<std::string> &argumentos)
{
    using namespace vkmapa;
    const LinhaMulti l = AnalisaMulti(argumentos);
    double fator = VK_FATOR_PADRAO;
    if (const auto it = l.opcoes.find("--fator");
        it != l.opcoes.end() && !LeNumeroArgumento(it->first, it->second, fator, kFatorMinimo, kFatorMaximo))
        return 2;
    const auto saida = l.opcoes.find("--out");
    if (!l.valida || l.arquivos.size() != 2 || (!l.json && saida == l.opcoes.end())) {
        std::fputs(kUsoDiferenca, stderr);
        return 2;
    }
    auto lidos = LeExames(l.arquivos);
    if (!lidos) return 1;
    vk::multimapa::Comparacao c;
    if (const auto erro = vk::multimapa::Compara((*lidos)[0].entrada, (*lidos)[1].entrada, fator, c)) {
        std::fprintf(stderr, "%s\n", erro->c_str());
        return 1;
    }
    // The file is written before any JSON. If the write fails, the command returns 1 and prints no
    // JSON.
    if (saida != l.opcoes.end() && !GravaDiferenca(c, saida->second)) return 1;
    if (l.json) {
        // Holds both exams, then the difference's largest magnitude, its scale step, its summary
        // and its table, ending in a newline.
        const std::string json = "{\"A\": " + ExameEmJson(c.A, c.Tabelas->A) + ", \"B\": " +
                                 ExameEmJson(c.B, c.Tabelas->B) + ", \"Diferenca\": {\"MaiorModulo\": " +
                                 numero(c.MaiorModulo) + ", \"Passo\": " + numero(c.Escala.Passo) +
                                 ", \"Resumo\": " + ResumoEmJson(c.Diferenca) +
                                 ", \"Dioptria\": " + TabelaEmJson(c.Tabelas->Diferenca) + "}}\n";
        std::fwrite(json.data(), 1, json.size(), stdout);
    }
    // Failed writes to stdout set its error indicator, which turns into exit 1 even after a file
    // was written.
    return std::ferror(stdout) ? 1 : 0;
}
