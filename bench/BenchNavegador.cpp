// The browser over a large practice: 10 000 patients with 5 exams each.
// The index rebuild is measured beside `find` listing the same tree, then
// the browser's opening (window, index and tree with BLOCPAC=50) and a
// part-of-name search.
#include "Aplicacao.h"
#include "IndiceExames.h"
#include "Programa.h"
#include "Regional.h"
#include "Tela.h"
#include "TfrmExames.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kPacientes = 10000;
constexpr int kExamesPorPaciente = 5;

// The tree is made once per run in the temporary folder. The index reads
// names and file times only, so the exam files may be empty.
const fs::path &Arvore()
{
    static const fs::path raiz = [] {
        const fs::path pasta = fs::temp_directory_path() / ("vkbench_navegador_" + std::to_string(::getpid()));
        const fs::path exames = pasta / "exames";
        fs::create_directories(exames);
        const auto agora = fs::file_time_type::clock::now();
        for (int p = 0; p < kPacientes; ++p) {
            const fs::path paciente = exames / ("Paciente " + std::to_string(100000 + p) + " da Silva");
            fs::create_directories(paciente);
            for (int e = 0; e < kExamesPorPaciente; ++e) {
                const fs::path exame = paciente / ((e % 2 ? "OS_" : "OD_") + std::to_string(e) + ".tpx");
                std::ofstream(exame).put('\n');
                fs::last_write_time(exame, agora - std::chrono::minutes(p * kExamesPorPaciente + e));
            }
        }
        std::ofstream(pasta / "VK7315.INI") << "[VK7315]\nTIPO=2\nFATORCORRECAO=0.02\n[DIRETORIOS]\nEXAMES="
                                             << exames.string() << "\n[MODULOS]\nDIRMAPAS=" << (pasta / "modulos").string()
                                             << "\n[OPCOES]\nBLOCPAC=50\n";
        std::ofstream(pasta / "Medicos.txt") << "Dra. Ana\n";
        std::atexit([] { fs::remove_all(fs::temp_directory_path() / ("vkbench_navegador_" + std::to_string(::getpid()))); });
        return pasta;
    }();
    return raiz;
}

void ListaComFind(benchmark::State &estado)
{
    const std::string comando = "find '" + (Arvore() / "exames").string() + "' -name '*.tpx' > /dev/null";
    for (auto _ : estado)
        if (std::system(comando.c_str()) != 0) estado.SkipWithError("find falhou");
}
BENCHMARK(ListaComFind)->Unit(benchmark::kMillisecond)->UseRealTime();

void ReconstroiIndice(benchmark::State &estado)
{
    AplicacaoBench();
    vk::IndiceExames indice;
    for (auto _ : estado) {
        indice.CriaTabelasTemp();
        indice.VarreExames(Arvore() / "exames");
    }
    if (indice.NumeroExames() != kPacientes * kExamesPorPaciente) estado.SkipWithError("índice incompleto");
}
BENCHMARK(ReconstroiIndice)->Unit(benchmark::kMillisecond)->UseRealTime();

void AbreNavegador(benchmark::State &estado)
{
    AplicacaoBench();
    vk::ArmazemRegionalMemoria regional;
    vk::ServicoTelaMemoria tela;
    vk::ServicoBarraTarefasMemoria barra;
    vk::Programa programa(Arvore(), vk::ServicosPrograma{regional, tela, barra});
    if (!programa.Inicia(nullptr)) {
        estado.SkipWithError("o programa não iniciou");
        return;
    }
    for (auto _ : estado) {
        auto *janela = new vk::TfrmExames(programa);
        if (!janela->Prepara()) estado.SkipWithError("o navegador não abriu");
        delete janela;
    }
    programa.Encerra();
}
BENCHMARK(AbreNavegador)->Unit(benchmark::kMillisecond)->UseRealTime();

void BuscaParteDoNome(benchmark::State &estado)
{
    AplicacaoBench();
    vk::IndiceExames indice;
    indice.CriaTabelasTemp();
    indice.VarreExames(Arvore() / "exames");
    for (auto _ : estado) {
        const auto achados = indice.PacientesComParteDoNome(QStringLiteral("1099"));
        benchmark::DoNotOptimize(achados.size());
    }
}
BENCHMARK(BuscaParteDoNome)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
