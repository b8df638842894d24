// Launch to main window: the start-up steps, the main window shown and the
// discovery of twenty map modules with icons (without its 400 ms pause).
#include "Aplicacao.h"
#include "DescobertaInicial.h"
#include "Dialogos.h"
#include "Programa.h"
#include "Sequencias.h"
#include "TfrmIniciando.h"
#include "TfrmPrincipal.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Every benchmark calls this first so that the shared Qt application exists before any image or
// widget is made.
QApplication &aplicacao() { return AplicacaoBench(); }

// A throwaway program folder holding twenty copies of the benchmark module, each with a BMP icon
// beside it, settings whose DIRMAPAS points at them, and a doctors list.
struct Instalacao {
    QTemporaryDir temporaria;
    // Declared after temporaria, so the directory already exists when its path is read.
    fs::path pasta{temporaria.path().toStdString()};
    Instalacao()
    {
        const fs::path modulos = pasta / "modulos";
        fs::create_directories(modulos);
        QImage icone(48, 24, QImage::Format_RGB32);
        icone.fill(Qt::darkCyan);
        for (int i = 1; i <= 20; ++i) {
            const std::string nome = "Mapa" + std::to_string(i);
            fs::copy_file(VK_BENCH_MODULO, modulos / (nome + VK_SUFIXO_MODULO));
            icone.save(QString::fromStdString((modulos / (nome + ".bmp")).string()), "BMP");
        }
        std::ofstream(pasta / "VK7315.INI") << "[VK7315]\nTIPO=2\nFATORCORRECAO=0.02\n[MODULOS]\nDIRMAPAS="
                                            << modulos.string() << "\n";
        std::ofstream(pasta / "Medicos.txt") << "Dra. Ana\n";
    }
};

// Start-up steps shown on a real start-up box, except that espera returns at once, so the timing
// leaves out the pause.
struct SemPausa : vk::PassosIniciando {
    vk::TfrmIniciando *caixa = new vk::TfrmIniciando;
    void mostra() override { caixa->mostra(); }
    void marcaPasso(int p) override { caixa->marcaPasso(p); }
    void progresso(int v) override { caixa->progresso(v); }
    void espera(std::chrono::milliseconds) override {}
    void fecha() override { caixa->fecha(); }
};

const vk::LeitorInfo kLeitor = [](const fs::path &m, int t) { return vk::LeInfoModulo(m, t); };

void BM_ProcuraVinteModulos(benchmark::State &estado)
{
    aplicacao();
    Instalacao inst;
    // Discovery alone, repeated over the same unchanged folder.
    for (auto _ : estado) benchmark::DoNotOptimize(vk::ProcuraModulos(inst.pasta / "modulos", kLeitor));
}
BENCHMARK(BM_ProcuraVinteModulos)->Unit(benchmark::kMillisecond);

void BM_InicioAteJanelaPrincipal(benchmark::State &estado)
{
    aplicacao();
    Instalacao inst;
    vk::ArmazemRegionalMemoria regional;
    vk::ServicoTelaMemoria tela;
    vk::ServicoBarraTarefasNula barra;
    for (auto _ : estado) {
        // A fresh step object per iteration; the factory hands out this pointer, and it is deleted
        // only after the window has closed and pending events have run.
        SemPausa *passos = new SemPausa;
        vk::FormulariosPrincipal formularios;
        formularios.criaIniciando = [passos](QWidget *) { return passos; };
        vk::Programa programa(inst.pasta, {regional, tela, barra});
        vk::TfrmPrincipal janela(programa, formularios, kLeitor);
        janela.mostra();
        if (!QTest::qWaitForWindowExposed(&janela)) estado.SkipWithError("a janela não apareceu");
        // Discovery of the twenty modules runs inside the timed span.
        janela.DescobreModulos();
        benchmark::DoNotOptimize(programa.infoModulos().size());
        // Closing the window and freeing the steps are kept out of the timing.
        estado.PauseTiming();
        janela.close();
        QCoreApplication::processEvents();
        delete passos;
        estado.ResumeTiming();
    }
}
BENCHMARK(BM_InicioAteJanelaPrincipal)->Unit(benchmark::kMillisecond);

}  // namespace
