// The surface maps of one exam: reconstruction, then each map from it.
#include "Aplicacao.h"
#include "DesenhoSuperficie.h"
#include "Elevacao.h"
#include "MapasSuperficie.h"
#include "ExameAnalitico.h"
#include "Refrativo.h"
#include "Superficie.h"
#include "Zernike.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

using namespace vk::superficie;

// A keratoconic cornea: prolate base with an inferior cone.
const vk::teste::ExameAnalitico &ExameCone()
{
    // Built once on the first call and shared by every benchmark through a function-local static,
    // so generating the exam never falls inside a timed loop.
    static const auto exame = [] {
        const auto base = vk::teste::Conica(7.6, -0.2);
        // A Gaussian bump of height 0.02 centred at (0, -1.2); the sag below subtracts it from the
        // base conic.
        const auto bossa = [](double x, double y) { return 0.02 * std::exp(-(x * x + (y + 1.2) * (y + 1.2)) / 1.28); };
        vk::teste::SuperficieAnalitica cone{
            [=](double x, double y) { return base.sag(x, y) - bossa(x, y); },
            [=](double x, double y, double &gx, double &gy) {
                base.gradiente(x, y, gx, gy);
                // Derivative of the subtracted bump: d/dx of -0.02 exp(-(x^2 + ...) / 1.28) is
                // bossa * 2x / 1.28 = bossa * x / 0.64, which keeps the gradient consistent with
                // the sag.
                gx += bossa(x, y) / 0.64 * x;
                gy += bossa(x, y) / 0.64 * (y + 1.2);
            }};
        return vk::teste::GeraExame(cone);
    }();
    return *exame;
}

// Reconstructs a fresh surface outside any timing, for benchmarks that measure only what is
// computed from a surface.
std::unique_ptr<Superficie> SuperficieCone()
{
    auto s = std::make_unique<Superficie>();
    const auto &e = ExameCone();
    ReconstroiSuperficie(e.MatAnel1, e.MatAnel2, e.MatAng, vk::teste::kFator, *s);
    return s;
}

void BM_ReconstroiSuperficie(benchmark::State &estado)
{
    const auto &e = ExameCone();
    // One Superficie is allocated before the loop and reused, so only the reconstruction itself is
    // timed.
    auto s = std::make_unique<Superficie>();
    for (auto _ : estado) {
        ReconstroiSuperficie(e.MatAnel1, e.MatAnel2, e.MatAng, vk::teste::kFator, *s);
        // Reading one height keeps the reconstruction's result observable, so the call cannot be
        // optimised away.
        benchmark::DoNotOptimize(s->Altura(90, 100));
    }
}
BENCHMARK(BM_ReconstroiSuperficie)->Unit(benchmark::kMillisecond);

void BM_MapaElevacao(benchmark::State &estado)
{
    const auto s = SuperficieCone();
    auto e = std::make_unique<Elevacao>();
    for (auto _ : estado) {
        CalculaElevacao(*s, 8.0, *e);
        benchmark::DoNotOptimize(e->Ajuste.Q);
    }
}
BENCHMARK(BM_MapaElevacao)->Unit(benchmark::kMillisecond);

void BM_MapaRefrativo(benchmark::State &estado)
{
    const auto s = SuperficieCone();
    for (auto _ : estado) {
        // The table is returned by value on each iteration, so building it counts in the time.
        const TabelaPolar p = PotenciaRefrativa(*s, kIndiceCornea, true);
        benchmark::DoNotOptimize(p(0, 100));
    }
}
BENCHMARK(BM_MapaRefrativo)->Unit(benchmark::kMillisecond);

// Both pupils, as the aberrations module computes them.
void BM_MapaAberracoes(benchmark::State &estado)
{
    const auto s = SuperficieCone();
    auto e = std::make_unique<Elevacao>();
    // The elevation is computed once, before the loop, so only the two aberration calls are timed.
    CalculaElevacao(*s, 8.0, *e);
    for (auto _ : estado) {
        Aberracoes a6, a4;
        CalculaAberracoes(*s, *e, 6.0, kIndiceCornea, a6);
        CalculaAberracoes(*s, *e, 4.0, kIndiceCornea, a4);
        benchmark::DoNotOptimize(a6.Coma + a4.Coma);
    }
}
BENCHMARK(BM_MapaAberracoes)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// What a surface module computes for its window: reconstruction and map.
void BM_CalculaMapaSuperficie(benchmark::State &estado)
{
    // Each value from 0 to 3 runs as its own benchmark, labelled after the loop with that type's
    // file name.
    const auto tipo = static_cast<TipoSuperficie>(estado.range(0));
    const auto &e = ExameCone();
    auto mapa = std::make_unique<MapaSuperficie>();
    for (auto _ : estado) {
        CalculaMapaSuperficie(tipo, e.MatAnel1, e.MatAnel2, e.MatAng, vk::teste::kFator, *mapa);
        benchmark::DoNotOptimize(mapa->Niveis[7]);
    }
    estado.SetLabel(Descricao(tipo).arquivo);
}
BENCHMARK(BM_CalculaMapaSuperficie)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The window's colour page: the map pixel by pixel with its overlays.
void BM_PaginaCorSuperficie(benchmark::State &estado)
{
    AplicacaoBench();  // the angle labels need fonts
    const auto &e = ExameCone();
    auto mapa = std::make_unique<MapaSuperficie>();
    // The map is computed once, for the instantaneous type only, so each iteration times only the
    // drawing of the page.
    CalculaMapaSuperficie(TipoSuperficie::Instantaneo, e.MatAnel1, e.MatAnel2, e.MatAng, vk::teste::kFator, *mapa);
    for (auto _ : estado) {
        const QImage pagina = PaginaTela(*mapa, Exame{}, PaginaSuperficie::Cor, true, true);
        benchmark::DoNotOptimize(pagina.constBits());
    }
}
BENCHMARK(BM_PaginaCorSuperficie)->Unit(benchmark::kMillisecond);

}  // namespace
