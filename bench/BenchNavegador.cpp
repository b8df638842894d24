// The browser over a large practice: 10 000 patients with 5 exams each.
// The index's full rebuild (every header read) is measured beside `find`
// listing the same tree; then the browser's opening (window, index and tree
// with BLOCPAC=50) on its cache file with nothing changed and with 10
// patients changed, the refresh that stats every exam file, the check of
// the exam files that follows an opening, a part-of-name search and the
// advanced search; and, on request, the opening over 100 000 patients. The index stats files on a
// few threads: the CPU times of the index's benchmarks are the whole
// process's.
#include "Aplicacao.h"
#include "Exame.h"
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
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kPacientes = 10000;
constexpr int kExamesPorPaciente = 5;

// The nine scrambled header lines of an exam (all the index reads of it).
std::string cabecalho(int p, int e)
{
    std::vector<std::string> linhas = {"Paciente " + std::to_string(100000 + p), "", "RG" + std::to_string(p),
                                       e % 2 ? vk::kOlhoEsquerdo : vk::kOlhoDireito,
                                       std::to_string(10 + e) + "/0" + std::to_string(1 + p % 9) + "/20" + std::to_string(10 + p % 15),
                                       "10:" + std::to_string(10 + e) + ":00", p % 3 ? "Dra. Ana" : "Dr. Conceição",
                                       p % 7 ? "Normal" : "Ceratocone central", "Observação " + std::to_string(p)};
    for (auto &l : linhas) l = *vk::ParaWindows1252(l);
    vk::EmbaralhaLinhas(linhas);
    std::string texto;
    for (const auto &l : linhas) texto += l + "\r\n";
    return texto;
}

// The run's own folder (the data folder, the settings, the cache files).
fs::path pastaBench() { return fs::temp_directory_path() / ("vkbench_navegador_" + std::to_string(::getpid())); }

// The exams folder of `pacientes` patients × 5 exams, settled in the past.
// Made once in the temporary folder and removed at the end of the run; with
// VK_BENCH_ARVORES set, made once in that folder and kept for the next runs
// (a folder is complete once its mark file exists).
fs::path fazArvore(int pacientes)
{
    const char *guardadas = std::getenv("VK_BENCH_ARVORES");
    const fs::path exames = (guardadas && *guardadas ? fs::path(guardadas) : pastaBench()) /
                            ("exames-" + std::to_string(pacientes));
    const fs::path pronta = exames.string() + ".pronta";
    if (fs::exists(pronta)) return exames;
    fs::remove_all(exames);
    fs::create_directories(exames);
    const auto antes = fs::file_time_type::clock::now() - std::chrono::hours(24);
    for (int p = 0; p < pacientes; ++p) {
        const fs::path paciente = exames / ("Paciente " + std::to_string(100000 + p) + " da Silva");
        fs::create_directories(paciente);
        for (int e = 0; e < kExamesPorPaciente; ++e) {
            const fs::path exame = paciente / ((e % 2 ? "OS_" : "OD_") + std::to_string(e) + ".tpx");
            std::ofstream(exame, std::ios::binary) << cabecalho(p, e);
            fs::last_write_time(exame, antes - std::chrono::minutes(p * kExamesPorPaciente + e));
        }
        fs::last_write_time(paciente, antes);
    }
    fs::last_write_time(exames, antes);
    std::ofstream(pronta) << "ok\n";
    return exames;
}

// The program's folder of a run over `pacientes` patients: settings
// pointing at that exams folder; the index's cache files go to the run's own
// data folder.
fs::path pastaPrograma(int pacientes)
{
    const fs::path pasta = pastaBench() / ("programa-" + std::to_string(pacientes));
    if (fs::exists(pasta / "VK7315.INI")) return pasta;
    static const bool iniciada = [] {
        std::atexit([] { fs::remove_all(pastaBench()); });
        setenv("XDG_DATA_HOME", (pastaBench() / "dados").c_str(), 1);
        return true;
    }();
    (void)iniciada;
    const fs::path exames = fazArvore(pacientes);
    fs::create_directories(pasta);
    std::ofstream(pasta / "VK7315.INI") << "[VK7315]\nTIPO=2\nFATORCORRECAO=0.02\n[DIRETORIOS]\nEXAMES=" << exames.string()
                                         << "\n[MODULOS]\nDIRMAPAS=" << (pasta / "modulos").string()
                                         << "\n[OPCOES]\nBLOCPAC=50\n";
    std::ofstream(pasta / "Medicos.txt") << "Dra. Ana\n";
    return pasta;
}

const fs::path &Arvore()
{
    static const fs::path pasta = pastaPrograma(kPacientes);
    return pasta;
}

const fs::path &Exames()
{
    static const fs::path exames = (Arvore(), fazArvore(kPacientes));
    return exames;
}

void ListaComFind(benchmark::State &estado)
{
    const std::string comando = "find '" + (Exames()).string() + "' -name '*.tpx' > /dev/null";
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
        indice.VarreExames(Exames());
    }
    if (indice.NumeroExames() != kPacientes * kExamesPorPaciente) estado.SkipWithError("índice incompleto");
}
BENCHMARK(ReconstroiIndice)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// One new exam in each of `mudados` patient folders (a rotating set), settled
// in the past as another workstation's saves would be by the next opening.
std::vector<fs::path> acrescentados;

void mudaPacientes(int mudados)
{
    static int rodada = 0;
    const auto antes = fs::file_time_type::clock::now() - std::chrono::hours(2);
    for (int i = 0; i < mudados; ++i) {
        const int p = (rodada * mudados + i) % kPacientes;
        const fs::path paciente = Exames() / ("Paciente " + std::to_string(100000 + p) + " da Silva");
        const fs::path exame = paciente / ("OD_novo" + std::to_string(rodada) + ".tpx");
        std::ofstream(exame, std::ios::binary) << cabecalho(p, 9);
        acrescentados.push_back(exame);
        fs::last_write_time(exame, antes);
        fs::last_write_time(paciente, antes);
    }
    ++rodada;
}

// The browser's opening on its cache file (warmed by earlier openings) for
// the exams folder of `pacientes` patients, with `mudados` patients changed
// before each.
void abreNavegador(benchmark::State &estado, int pacientes, int mudados)
{
    AplicacaoBench();
    vk::ArmazemRegionalMemoria regional;
    vk::ServicoTelaMemoria tela;
    vk::ServicoBarraTarefasMemoria barra;
    vk::Programa programa(pastaPrograma(pacientes), vk::ServicosPrograma{regional, tela, barra});
    if (!programa.Inicia(nullptr)) {
        estado.SkipWithError("o programa não iniciou");
        return;
    }
    // Warmed by two openings: the first reads the folder, the second (with
    // nothing changed) keeps the image of the tables that later ones read.
    for (int aquecimento = 0; aquecimento < 2; ++aquecimento) {
        auto *primeira = new vk::TfrmExames(programa);
        primeira->Prepara();
        delete primeira;
    }
    for (auto _ : estado) {
        if (mudados > 0) {
            estado.PauseTiming();
            mudaPacientes(mudados);
            estado.ResumeTiming();
        }
        auto *janela = new vk::TfrmExames(programa);
        if (!janela->Prepara()) estado.SkipWithError("o navegador não abriu");
        delete janela;
    }
    programa.Encerra();
    // A kept exams folder goes back to what it was, settled in the past (a
    // folder changed just now is never trusted by the next opening).
    std::error_code e;
    const auto antes = fs::file_time_type::clock::now() - std::chrono::hours(2);
    for (const fs::path &p : acrescentados) {
        fs::remove(p, e);
        fs::last_write_time(p.parent_path(), antes, e);
    }
    acrescentados.clear();
}

void AbreNavegador(benchmark::State &estado) { abreNavegador(estado, kPacientes, static_cast<int>(estado.range(0))); }
BENCHMARK(AbreNavegador)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// A practice of ten years (100 000 patients × 5 exams), nothing changed. Its
// folder takes minutes to make and 2 GB: run only with VK_BENCH_GRANDE set
// (best with VK_BENCH_ARVORES, so that it is made once).
[[maybe_unused]] const bool grande = [] {
    if (const char *v = std::getenv("VK_BENCH_GRANDE"); v && *v && std::string(v) != "0")
        benchmark::RegisterBenchmark("AbreNavegadorGrande", [](benchmark::State &estado) { abreNavegador(estado, 100000, 0); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MeasureProcessCPUTime();
    return true;
}();

// The index alone on a warm cache file, nothing changed, every exam file
// stat'ed (the refresh the browser makes once the later check found a change).
void AtualizaIndiceSemMudanca(benchmark::State &estado)
{
    AplicacaoBench();
    const fs::path exames = Exames();
    const fs::path cache = pastaBench() / "cache-indice.sqlite";
    {
        vk::IndiceExames primeiro;
        primeiro.UsaCacheEmArquivo(cache, exames);
        primeiro.CriaTabelasTemp();
        primeiro.AtualizaExames(exames);
    }
    for (auto _ : estado) {
        vk::IndiceExames indice;
        indice.UsaCacheEmArquivo(cache, exames);
        indice.CriaTabelasTemp();
        indice.AtualizaExames(exames);
        if (indice.PastasLidas() != 0) estado.SkipWithError("o índice releu pastas sem mudança");
    }
}
BENCHMARK(AtualizaIndiceSemMudanca)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The check of the exam files that follows an opening on the patient
// folders' stats alone (the browser runs it on its own thread once shown).
void ConfereArquivosSemMudanca(benchmark::State &estado)
{
    AplicacaoBench();
    const fs::path exames = Exames();
    vk::IndiceExames indice;
    indice.UsaCacheEmArquivo(pastaBench() / "cache-conferencia.sqlite", exames);
    indice.CriaTabelasTemp();
    indice.AtualizaExames(exames);
    indice.AtualizaExames(exames, {}, vk::IndiceExames::Conferencia::SoPastas);
    const auto pendente = indice.ConferenciaPendente();
    if (!pendente) {
        estado.SkipWithError("nada a conferir");
        return;
    }
    for (auto _ : estado)
        if (!vk::IndiceExames::ConfereArquivos(*pendente)) estado.SkipWithError("a conferência achou mudança");
}
BENCHMARK(ConfereArquivosSemMudanca)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BuscaParteDoNome(benchmark::State &estado)
{
    AplicacaoBench();
    vk::IndiceExames indice;
    indice.CriaTabelasTemp();
    indice.VarreExames(Exames());
    for (auto _ : estado) {
        const auto achados = indice.PacientesComParteDoNome(QStringLiteral("1099"));
        benchmark::DoNotOptimize(achados.size());
    }
}
BENCHMARK(BuscaParteDoNome)->Unit(benchmark::kMillisecond)->UseRealTime();

// The advanced search over 50 000 exams: words of the diagnosis, a doctor
// and a date range, and a part of the name.
void BuscaAvancada(benchmark::State &estado)
{
    AplicacaoBench();
    vk::IndiceExames indice;
    indice.CriaTabelasTemp();
    indice.VarreExames(Exames());
    vk::CriterioBusca criterio;
    criterio.palavras = QStringLiteral("ceratocone");
    criterio.medico = QStringLiteral("conceicao");
    criterio.de = QDate(2012, 1, 1);
    criterio.ate = QDate(2020, 12, 31);
    vk::CriterioBusca nome;
    nome.parteNome = QStringLiteral("paciente 1099");
    for (auto _ : estado) {
        const auto achados = indice.Busca(criterio);
        const auto porNome = indice.Busca(nome);
        if (achados.empty() || porNome.empty()) estado.SkipWithError("a busca não achou");
        benchmark::DoNotOptimize(achados.size() + porNome.size());
    }
    estado.counters["consultas"] = benchmark::Counter(2.0 * static_cast<double>(estado.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BuscaAvancada)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
