// The multi-exam computations: the difference of two exams (the table
// subtraction alone, and the whole comparison with both sessions), and the
// progression of ten exams (ten sessions, ordering, Kmax change).
#include "ExameTorico.h"
#include "Multimapa.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vk::multimapa;

std::string Cabecalho(int dia)
{
    char data[16];
    std::snprintf(data, sizeof data, "%02d/03/2024", dia);
    return std::string("Paciente\r\n\r\n1\r\nOlho Direito\r\n") + data + "\r\n10:00:00\r\nDr.\r\n";
}

EntradaExame Entrada(const ExameTorico &e, int dia)
{
    EntradaExame x;
    x.MatAnel1 = &e.MatAnel1;
    x.MatAnel2 = &e.MatAnel2;
    x.MatAng = &e.MatAng;
    x.DadosPac = Cabecalho(dia);
    return x;
}

// Subtraction of two computed tables into the three tables of the map.
void DiferencaTabelas(benchmark::State &estado)
{
    const auto exame = std::make_unique<ExameTorico>();
    Comparacao c;
    if (Compara(Entrada(*exame, 1), Entrada(*exame, 2), 0.02, c)) {
        estado.SkipWithError("o exame do benchmark não deu mapa");
        return;
    }
    auto tabelas = std::make_unique<TabelasDiferenca>();
    for (auto _ : estado) {
        double maior = CalculaDiferenca(*c.A.Sessao, *c.B.Sessao, *tabelas);
        benchmark::DoNotOptimize(maior);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(DiferencaTabelas)->Unit(benchmark::kMillisecond);

// What the module computes before its window: both sessions, the shared
// scale, the difference and its scale.
void ComparacaoCompleta(benchmark::State &estado)
{
    const auto a = std::make_unique<ExameTorico>();
    const auto b = std::make_unique<ExameTorico>();
    const EntradaExame ea = Entrada(*a, 1), eb = Entrada(*b, 2);
    for (auto _ : estado) {
        Comparacao c;
        auto erro = Compara(ea, eb, 0.02, c);
        if (erro) {
            estado.SkipWithError(erro->c_str());
            break;
        }
        benchmark::DoNotOptimize(c.MaiorModulo);
    }
}
BENCHMARK(ComparacaoCompleta)->Unit(benchmark::kMillisecond);

void ProgressaoDezExames(benchmark::State &estado)
{
    const auto exame = std::make_unique<ExameTorico>();
    std::vector<EntradaExame> entradas;
    for (int i = 0; i < 10; ++i) entradas.push_back(Entrada(*exame, 10 - i));
    for (auto _ : estado) {
        Progressao p;
        auto erro = CalculaProgressao(entradas, 0.02, p);
        if (erro) {
            estado.SkipWithError(erro->c_str());
            break;
        }
        benchmark::DoNotOptimize(p.VariacaoKmax);
    }
}
BENCHMARK(ProgressaoDezExames)->Unit(benchmark::kMillisecond);

// The same series as vkmapa progressao --json computes it: each exam's
// values only, one session's memory serving every exam.
void ProgressaoDezExamesSoValores(benchmark::State &estado)
{
    const auto exame = std::make_unique<ExameTorico>();
    std::vector<EntradaExame> entradas;
    for (int i = 0; i < 10; ++i) entradas.push_back(Entrada(*exame, 10 - i));
    for (auto _ : estado) {
        Progressao p;
        auto erro = CalculaProgressao(entradas, 0.02, p, false);
        if (erro) {
            estado.SkipWithError(erro->c_str());
            break;
        }
        benchmark::DoNotOptimize(p.VariacaoKmax);
    }
}
BENCHMARK(ProgressaoDezExamesSoValores)->Unit(benchmark::kMillisecond);

}  // namespace
