// The whole session computation of one exam: scale, power table, surface
// grid, keratometry of the three zones and the indices.
#include "Calculo.h"
#include "ExameTorico.h"
#include "Preparacao.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

using namespace vk::mapa;

void Sessao(benchmark::State &estado)
{
    const auto exame = std::make_unique<ExameTorico>();
    auto sessao = std::make_unique<vk::mapa::Sessao>();
    ArgumentosSessao argumentos;
    argumentos.MatAnel1 = &exame->MatAnel1;
    argumentos.MatAnel2 = &exame->MatAnel2;
    argumentos.MatAng = &exame->MatAng;
    argumentos.CentroX = 320;
    argumentos.CentroY = 240;
    argumentos.FatorCorrecao = 0.02;
    for (auto _ : estado) {
        PreparaSessao(*sessao, argumentos);
        auto erro = CalculaSessao(*sessao);
        benchmark::DoNotOptimize(erro);
        benchmark::DoNotOptimize(sessao->Indices.KISA);
    }
}
BENCHMARK(Sessao)->Unit(benchmark::kMillisecond);

}  // namespace
