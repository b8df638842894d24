// The whole session computation of one exam: scale, power table, surface
// grid, keratometry of the three zones and the indices.
#include "Calculo.h"
#include "Preparacao.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

using namespace vk::mapa;

// A toric cornea with 17 rings per meridian, as the virtual instrument
// gives them: rings at growing distances, powers around 43.5 D.
struct ExameToric {
    TMatrizAngAnel MatAnel1{}, MatAnel2{};
    TMatrizAng MatAng{};
    ExameToric()
    {
        for (int m = 0; m < kMeridianos; ++m) {
            MatAng[m] = VK_PONTOS_ANEL - 1;
            for (int j = 0; j < VK_PONTOS_ANEL; ++j) {
                MatAnel2[m][j] = 12.0 + 14.5 * j + 0.3 * std::sin(m * 0.05);
                MatAnel1[m][j] = 43.5 + 1.2 * std::cos(2 * (360 - (m + 1) - 80) * 3.14159265358979 / 180) - 0.02 * j;
            }
        }
    }
};

void Sessao(benchmark::State &estado)
{
    const auto exame = std::make_unique<ExameToric>();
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
