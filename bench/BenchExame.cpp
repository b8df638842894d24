// Writing and reading one exam file.
#include "Exame.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace {

// Builds the exam to be written on the heap and returns it filled with fixed test values.
std::unique_ptr<vk::TExame> exameTipico()
{
    auto e = std::make_unique<vk::TExame>();
    e->Cabecalho = {"Maria Aparecida", "", "12345", vk::kOlhoDireito, "25/08/2008", "14:30:55", "Dr. Silva", "", ""};
    e->CentroX = 318.25;
    e->CentroY = 240;
    // Values change with both the meridian and the ring point, so the written file holds varied
    // fractional numbers rather than one repeated value.
    for (int m = 0; m < VK_MERIDIANOS; ++m) {
        for (int j = 0; j < VK_PONTOS_ANEL; ++j) {
            e->MatAnel1[m][j] = 42.0 + 0.013 * m + 0.11 * j;
            e->MatAnel2[m][j] = 8.0 + 14.7 * j + 0.01 * m;
        }
        e->MatAng[m] = 16;
    }
    e->Pupila = {280, 200, 360, 281};
    return e;
}

// One file in the temporary folder serves both the writing and the reading benchmarks, and every
// write replaces it.
const std::filesystem::path kArquivo = std::filesystem::temp_directory_path() / "vkbench_exame.tpx";

void GravaExame(benchmark::State &estado)
{
    const auto e = exameTipico();
    for (auto _ : estado) {
        auto falha = vk::GravaExame(kArquivo, *e);
        // A returned failure marks the run as skipped, with its message.
        if (falha) estado.SkipWithError(falha->mensagem().c_str());
    }
}
BENCHMARK(GravaExame)->Unit(benchmark::kMicrosecond);

// The lines without the file: formatting and scrambling only.
void MontaLinhasExame(benchmark::State &estado)
{
    const auto e = exameTipico();
    for (auto _ : estado) {
        auto linhas = vk::LinhasDoExame(*e);
        vk::EmbaralhaLinhas(linhas);
        benchmark::DoNotOptimize(linhas);
    }
}
BENCHMARK(MontaLinhasExame)->Unit(benchmark::kMicrosecond);

void LeExame(benchmark::State &estado)
{
    // The file is written once before the timed loop so that only reading is measured; its result
    // is not checked, so a failed write shows up as a read failure below.
    vk::GravaExame(kArquivo, *exameTipico());
    // The target exam is allocated once and overwritten by every read.
    auto e = std::make_unique<vk::TExame>();
    for (auto _ : estado) {
        auto falha = vk::LeExame(kArquivo, *e);
        if (falha) estado.SkipWithError(falha->mensagem().c_str());
        benchmark::DoNotOptimize(e->MatAnel1[0][0]);
    }
}
BENCHMARK(LeExame)->Unit(benchmark::kMicrosecond);

}  // namespace
