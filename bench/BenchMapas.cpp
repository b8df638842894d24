// Map pictures at screen scale (493 x 370) from a computed session, and the
// browser thumbnail through Axial.so including its load and unload.
#include "Aplicacao.h"
#include "Calculo.h"
#include "ExameTorico.h"
#include "Limiar.h"
#include "Mapas.h"
#include "Memoria.h"
#include "Modulo.h"
#include "Paginas.h"
#include "Preparacao.h"
#include "vkfluxo.hpp"

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using namespace vk::mapa;

// The browser always has a Qt application; text needs one.
void GaranteAplicacao() { AplicacaoBench(); }

const Sessao &SessaoCalculada()
{
    static const std::unique_ptr<Sessao> sessao = [] {
        const auto exame = std::make_unique<ExameTorico>();
        auto s = std::make_unique<Sessao>();
        ArgumentosSessao a;
        a.MatAnel1 = &exame->MatAnel1;
        a.MatAnel2 = &exame->MatAnel2;
        a.MatAng = &exame->MatAng;
        a.CentroX = 320;
        a.CentroY = 240;
        a.FatorCorrecao = 0.02;
        PreparaSessao(*s, a);
        CalculaSessao(*s);
        IniciaLimiar(*s);
        return s;
    }();
    return *sessao;
}

void Desenha(benchmark::State &estado, TipoMapa tipo)
{
    GaranteAplicacao();
    const Sessao &s = SessaoCalculada();
    const int cx = CentroTela(s.CentroX), cy = CentroTela(s.CentroY);
    QImage mapa = NovoMapa(kLarguraMapaTela, kAlturaMapaFundo);
    for (auto _ : estado) {
        switch (tipo) {
        case TipoMapa::Cor:
            DesenhaMapaCor(s, mapa, mapa.width(), mapa.height(), kEscalaTela, cx, cy, 0xFF000000u);
            break;
        case TipoMapa::Limiar:
            mapa.fill(0xFF000000u);
            DesenhaMapaLimiar(s, mapa, mapa.width(), mapa.height(), kEscalaTela, cx, cy);
            break;
        case TipoMapa::Numerico: DesenhaMapaNumerico(s, mapa, 7, kEscalaTela, cx, cy); break;
        case TipoMapa::Absoluto: DesenhaMapaAbsoluto(s, mapa, mapa.width(), mapa.height(), kEscalaTela, cx, cy); break;
        }
        benchmark::DoNotOptimize(mapa.constBits());
    }
}

void MapaCor(benchmark::State &e) { Desenha(e, TipoMapa::Cor); }
void MapaLimiar(benchmark::State &e) { Desenha(e, TipoMapa::Limiar); }
void MapaNumerico(benchmark::State &e) { Desenha(e, TipoMapa::Numerico); }
void MapaAbsoluto(benchmark::State &e) { Desenha(e, TipoMapa::Absoluto); }
BENCHMARK(MapaCor)->Unit(benchmark::kMillisecond);
BENCHMARK(MapaLimiar)->Unit(benchmark::kMillisecond);
BENCHMARK(MapaNumerico)->Unit(benchmark::kMillisecond);
BENCHMARK(MapaAbsoluto)->Unit(benchmark::kMillisecond);

// Axial.so of this build: <build>/demo/modulos, next to <build>/bench; the
// environment variable VK_MODULOS names another folder.
std::filesystem::path ModuloAxial()
{
    if (const char *pasta = std::getenv("VK_MODULOS")) return std::filesystem::path(pasta) / "Axial.so";
    const auto exe = std::filesystem::read_symlink("/proc/self/exe");
    return exe.parent_path().parent_path() / "demo" / "modulos" / "Axial.so";
}

// Argument 0: a host with the allocator as it comes (glibc returns the freed
// megabytes to the system after each call, and every page of the next call
// faults again: on a virtual machine that is most of the time). Argument 1:
// the program itself, whose allocator keeps its heap.
void Miniatura(benchmark::State &estado)
{
    GaranteAplicacao();
    if (estado.range(0) == 1) vk::ConfiguraAlocadorDoPrograma();
    const auto exame = std::make_unique<ExameTorico>();
    const std::string caminho = ModuloAxial().string();
    const TPupila pupila{300, 220, 340, 260};
    for (auto _ : estado) {
        vk::Modulo modulo = vk::Modulo::Abre(caminho);
        auto visualizar = modulo.Entrada<TVisualizar>("Visualizar");
        if (visualizar == nullptr) {
            estado.SkipWithError("Axial.so não encontrado (construa vkmodulo_axial)");
            break;
        }
        vk::FluxoMemoria saida;
        TResultadoVisualizar r{};
        visualizar(nullptr, saida.fluxo(), nullptr, 320, 240, &exame->MatAnel2, &exame->MatAng, &exame->MatAnel1,
                   &pupila, &r, 0.02);
        modulo.Fecha();
        benchmark::DoNotOptimize(r.KCurvo);
    }
    if (estado.range(0) == 1) vk::RestauraAlocadorPadrao();
}
BENCHMARK(Miniatura)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
