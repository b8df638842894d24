// The virtual instrument: rendering one frontal picture and detecting its
// rings (the physical power table is built once, outside the loop, as a
// loaded module builds it once per call).
#include "ModeloFisico.h"
#include "Processamento.h"
#include "Superficie.h"
#include "Tracador.h"

#include <benchmark/benchmark.h>

using namespace vk::instrumento;

namespace {

Cena CenaCeratocone()
{
    auto cena = InterpretaSuperficie("ceratocone:7.7,0.03,0.8,0,-1.0");
    return *cena;
}

void Renderizacao(benchmark::State &estado)
{
    const Cena cena = CenaCeratocone();
    for (auto _ : estado) benchmark::DoNotOptimize(RenderizaFrontal(cena));
}
BENCHMARK(Renderizacao)->Unit(benchmark::kMillisecond);

void Detecta(benchmark::State &estado, const Cena &cena)
{
    const Imagem imagem = RenderizaFrontal(cena);
    ModeloFisico::instancia();
    for (auto _ : estado) benchmark::DoNotOptimize(ProcessaFrontal(imagem, 0.024, nullptr));
}

void Deteccao(benchmark::State &estado)
{
    Detecta(estado, CenaCeratocone());
}
BENCHMARK(Deteccao)->Unit(benchmark::kMillisecond);

// A noisy picture of a 6 D toric: there the innermost rings are fitted as
// an ellipse's course too.
void DeteccaoRuidosa(benchmark::State &estado)
{
    Detecta(estado, *InterpretaSuperficie("torica:7.9,6.9271,30+ruido:5"));
}
BENCHMARK(DeteccaoRuidosa)->Unit(benchmark::kMillisecond);
// Detection shares the profiles between two threads: the same run with the
// CPU column of the whole process (both threads), timed on the wall clock.
BENCHMARK(Deteccao)
    ->Name("DeteccaoCpuDoProcesso")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

void TabelaFisica(benchmark::State &estado)
{
    for (auto _ : estado) benchmark::DoNotOptimize(DistanciasAneisEsfera(7.8));
}
BENCHMARK(TabelaFisica)->Unit(benchmark::kMicrosecond);

}  // namespace
