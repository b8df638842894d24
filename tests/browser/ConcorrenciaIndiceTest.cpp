// Two workstations on one exams folder: two processes save, rename and
// delete exams in the same patient folders while each refreshes its own
// index (its own cache file). No refresh ever lists a half-written exam,
// and afterwards both indexes list exactly the exams that remain, as a full
// rebuild does.
#include "Exame.h"
#include "IndiceExames.h"
#include "Pastas.h"
#include "RegrasNavegador.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace vk;
namespace fs = std::filesystem;

constexpr int kOperacoes = 60;      // per process
constexpr int kSegundosMaximos = 30;  // per process, whatever the machine
const char *const kPacientes[] = {"Ana Lima", "Bruno Dias", "Célia Reis"};

TExame exame(const std::string &paciente, int n)
{
    TExame e;
    e.Cabecalho = {paciente, "", "RG", kOlhoDireito, "01/02/2024", "10:11:" + std::to_string(10 + n % 50), "Dra. Ana", "", ""};
    e.CentroX = 320;
    e.CentroY = 240;
    for (auto &linha : e.MatAnel1) std::fill(std::begin(linha), std::end(linha), 43.5);
    for (auto &linha : e.MatAnel2) std::fill(std::begin(linha), std::end(linha), 12.25);
    std::fill(std::begin(e.MatAng), std::end(e.MatAng), 16);
    return e;
}

// Every exam the index lists is whole, or gone since (the other process may
// have deleted or renamed it): a listed file that exists but does not read
// is a half-written exam.
bool tudoInteiro(const IndiceExames &indice, const fs::path &exames, std::string &falha)
{
    for (const RegistroPaciente &p : indice.PacientesIdxNome())
        for (const RegistroExame &e : indice.ExamesDoPaciente(p.Codigo)) {
            const fs::path arquivo = CaminhoExame(exames, p.Nome, e.Nome, kExtensaoTpx);
            TExame lido;
            const auto erro = LeExame(arquivo, lido);
            std::error_code ec;
            if (erro && fs::exists(arquivo, ec)) {
                falha = erro->mensagem();
                return false;
            }
        }
    return true;
}

// One workstation: saves, renames and deletes its own exams (named by its
// letter) in the shared patient folders, refreshing its index as it goes.
// Writes the names it left behind; exits 2 on a half-written exam.
[[noreturn]] void estacao(char letra, const fs::path &exames, const fs::path &cache, const fs::path &relatorio)
{
    const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(kSegundosMaximos);
    IndiceExames indice;
    indice.UsaCacheEmArquivo(cache, exames);
    indice.CriaTabelasTemp();
    std::set<std::string> meus;  // "patient/exam" left on disk by this process
    for (int n = 0; n < kOperacoes && std::chrono::steady_clock::now() < fim; ++n) {
        const std::string paciente = kPacientes[n % 3];
        const std::string nome = std::string(1, letra) + "_" + std::to_string(n);
        fs::create_directories(exames / paciente);
        if (GravaExame(exames / paciente / (nome + ".tpx"), exame(paciente, n))) ::_exit(3);
        meus.insert(paciente + "/" + nome);
        if (n % 4 == 3) {  // a rename of an exam saved before
            const std::string de = std::string(1, letra) + "_" + std::to_string(n - 3);
            const std::string pac = kPacientes[(n - 3) % 3];
            if (meus.erase(pac + "/" + de)) {
                fs::rename(exames / pac / (de + ".tpx"), exames / pac / (de + "r.tpx"));
                meus.insert(pac + "/" + de + "r");
            }
        }
        if (n % 5 == 4) {  // a deletion
            const std::string pac = kPacientes[(n - 1) % 3];
            const std::string alvo = std::string(1, letra) + "_" + std::to_string(n - 1);
            if (meus.erase(pac + "/" + alvo)) fs::remove(exames / pac / (alvo + ".tpx"));
        }
        if (n % 2 == 0) {
            indice.AtualizaExames(exames);
            std::string falha;
            if (!tudoInteiro(indice, exames, falha)) {
                std::ofstream(relatorio) << "MEIO-GRAVADO " << falha << "\n";
                ::_exit(2);
            }
        }
    }
    std::ofstream saida(relatorio);
    for (const std::string &m : meus) saida << m << "\n";
    saida.close();
    ::_exit(0);
}

std::set<std::string> listados(const fs::path &exames, const fs::path *cache)
{
    IndiceExames indice;
    if (cache) indice.UsaCacheEmArquivo(*cache, exames);
    indice.CriaTabelasTemp();
    if (cache) indice.AtualizaExames(exames);
    else indice.VarreExames(exames);
    std::set<std::string> nomes;
    for (const RegistroPaciente &p : indice.PacientesIdxNome())
        for (const RegistroExame &e : indice.ExamesDoPaciente(p.Codigo)) nomes.insert(p.Nome.toStdString() + "/" + e.Nome.toStdString());
    return nomes;
}

TEST(ConcorrenciaIndice, DuasEstacoesNaMesmaPastaNaoPerdemNada)
{
    teste::PastaTemporaria temporaria;
    const fs::path exames = temporaria.pasta / "exames";
    fs::create_directories(exames);
    const fs::path caches[] = {temporaria.pasta / "a" / "indice.sqlite", temporaria.pasta / "b" / "indice.sqlite"};
    const fs::path relatorios[] = {temporaria.pasta / "a.txt", temporaria.pasta / "b.txt"};
    pid_t filhos[2];
    for (int i = 0; i < 2; ++i) {
        filhos[i] = ::fork();
        ASSERT_GE(filhos[i], 0);
        if (filhos[i] == 0) estacao(static_cast<char>('A' + i), exames, caches[i], relatorios[i]);
    }
    std::set<std::string> esperados;
    for (int i = 0; i < 2; ++i) {
        int estado = 0;
        ASSERT_EQ(::waitpid(filhos[i], &estado, 0), filhos[i]);
        ASSERT_TRUE(WIFEXITED(estado));
        std::ifstream relatorio(relatorios[i]);
        std::string linha;
        std::vector<std::string> linhas;
        while (std::getline(relatorio, linha)) linhas.push_back(linha);
        EXPECT_EQ(WEXITSTATUS(estado), 0) << "estação " << i << ": " << (linhas.empty() ? "" : linhas[0]);
        esperados.insert(linhas.begin(), linhas.end());
    }
    ASSERT_FALSE(esperados.empty());
    EXPECT_EQ(listados(exames, nullptr), esperados);
    for (const fs::path &cache : caches) EXPECT_EQ(listados(exames, &cache), esperados) << cache;
}

}  // namespace
