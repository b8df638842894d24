// The index kept between openings in a cache file: after every kind of
// change in the exams folder, a browser opening on the cache shows exactly
// what a full rebuild shows (patients, codes, exams, dates, order, the tree,
// the omissions), reading again only what changed; a damaged, foreign or
// half-written cache is rebuilt, never trusted.
#include "Exame.h"
#include "ExameNoLugar.h"
#include "IndiceExames.h"
#include "Pastas.h"
#include "RegrasNavegador.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace vk;
namespace fs = std::filesystem;
using teste::escreve;

TExame exameCom(const std::string &paciente, const std::string &data, const std::string &hora,
                const std::string &diagnostico = "Normal", const std::string &olho = kOlhoDireito)
{
    TExame e;
    e.Cabecalho = {paciente, "", "RG-" + paciente.substr(0, 3), olho, data, hora, "Dra. Conceição Lima", diagnostico, "Obs"};
    e.CentroX = 320;
    e.CentroY = 240;
    for (auto &linha : e.MatAnel1) std::fill(std::begin(linha), std::end(linha), 43.5);
    for (auto &linha : e.MatAnel2) std::fill(std::begin(linha), std::end(linha), 12.25);
    std::fill(std::begin(e.MatAng), std::end(e.MatAng), 16);
    return e;
}

// Everything the browser shows of an index, codes included.
std::string retrato(const IndiceExames &indice)
{
    std::string s;
    for (const RegistroPaciente &p : indice.PacientesIdxNome()) {
        s += "P" + std::to_string(p.Codigo) + " " + p.Nome.toStdString() + "\n";
        for (const RegistroExame &e : indice.ExamesDoPaciente(p.Codigo))
            s += "  E" + std::to_string(e.Codigo) + " " + e.Nome.toStdString() + " " +
                 e.Data.toString(Qt::ISODate).toStdString() + " " + e.Hora.toString(Qt::ISODate).toStdString() + "\n";
    }
    for (const int bloco : {0, 2, 100}) {
        s += "arvore " + std::to_string(bloco) + ":";
        for (const RegistroPaciente &p : PacientesDaArvore(indice, bloco)) s += " " + p.Nome.toStdString();
        s += "\n";
    }
    s += "recentes:";
    indice.PercorreExamesRecentes([&](int, const QString &nome) {
        s += " " + nome.toStdString();
        return true;
    });
    s += "\n";
    for (const EntradaOmitida &o : indice.omitidos()) s += "omitido " + o.Pasta.toStdString() + ": " + o.Motivo.toStdString() + "\n";
    return s;
}

// A moment well in the past, distinct per call, so that what a change left
// behind counts as settled (an entry changed in the last two seconds is
// never trusted, and the test would then prove nothing about the cache).
void envelhece(const fs::path &p)
{
    static int passo = 0;
    fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(48) + std::chrono::seconds(++passo * 7));
}

// Every kind of change in the exams folder, and how many patient folders a
// refresh must read again after it (in this order, from the fixture's
// folder).
struct Mudanca {
    const char *nome;
    std::function<void()> faz;
    int pastasLidas;
    bool soNoArquivo = false;  // the folder's own stat does not show it
};

class CacheIndiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        grava("Álvaro Souza", "OD_200808_101010", "20/08/2008", "10:10:10");
        grava("Álvaro Souza", "antigo", "01/01/2001", "08:00:00");
        grava("bruna D'Ávila", "OS_1", "05/05/2015", "15:05:00");
        semCabecalho("Carla", "OD_sem");
        fs::create_directories(exames / "Diego Vazio");
        envelhece(exames / "Diego Vazio");
        escreve(exames / "Entrada", "x");
        envelhece(exames / "Entrada");
        envelhece(exames);
    }

    void grava(const std::string &paciente, const std::string &nome, const std::string &data, const std::string &hora,
               const std::string &extensao = ".tpx")
    {
        fs::create_directories(exames / paciente);
        const fs::path arquivo = exames / paciente / (nome + extensao);
        ASSERT_FALSE(GravaExame(arquivo, exameCom(paciente, data, hora)));
        envelhece(arquivo);
        envelhece(exames / paciente);
    }
    void semCabecalho(const std::string &paciente, const std::string &nome)
    {
        escreve(exames / paciente / (nome + ".tpx"), "sem cabeçalho");
        envelhece(exames / paciente / (nome + ".tpx"));
        envelhece(exames / paciente);
    }

    std::vector<Mudanca> mudancas()
    {
        return {
            {"nada", [] {}, 0},
            {"exame adicionado", [&] { grava("bruna D'Ávila", "OD_2", "06/06/2016", "16:00:00"); }, 1},
            {"exame apagado",
             [&] {
                 fs::remove(exames / "bruna D'Ávila" / "OS_1.tpx");
                 envelhece(exames / "bruna D'Ávila");
             },
             1},
            {"exame renomeado",
             [&] {
                 fs::rename(alvaro / "antigo.tpx", alvaro / "OS_novo.tpx");
                 envelhece(alvaro);
             },
             1},
            {"pasta de paciente adicionada", [&] { grava("Érica Nova", "OD_1", "07/07/2017", "17:00:00"); }, 1},
            {"pasta de paciente renomeada",
             [&] {
                 fs::rename(exames / "Érica Nova", exames / "Erica Nova");
                 envelhece(exames);
             },
             1},
            {"pasta de paciente apagada",
             [&] {
                 fs::remove_all(exames / "Erica Nova");
                 envelhece(exames);
             },
             0},
            {"arquivo reescrito no lugar com a mesma hora",
             [&] { teste::ReescreveDataNoLugar(alvaro / "OD_200808_101010.tpx", "21/08/2008"); },
             1, true},
            {"arquivo sem cabeçalho tocado", [&] { envelhece(exames / "Carla" / "OD_sem.tpx"); }, 1, true},
            {"relógio voltou: exame novo e a pasta com a hora de antes",
             [&] {
                 const auto horaPasta = fs::last_write_time(exames / "Carla");
                 semCabecalho("Carla", "OS_depois");
                 fs::last_write_time(exames / "Carla", horaPasta);
             },
             1},
            {"entrada comum vira pasta",
             [&] {
                 fs::remove(exames / "Entrada");
                 grava("Entrada", "OD_e", "01/02/2020", "10:00:00");
                 envelhece(exames);
             },
             1},
            {"exame recente, ainda não confiável", [&] { ASSERT_FALSE(GravaExame(alvaro / "OD_agora.tpx", exameCom("Á", "01/01/2026", "10:00:00"))); }, 1},
            {"o mesmo exame recente é lido de novo", [] {}, 1},
            // Álvaro, with its recent exam, is read again as well.
            {"extensão em maiúsculas e nome repetido na caixa",
             [&] {
                 grava("Carla", "OD_MAIUSC", "08/08/2018", "18:00:00", ".TPX");
                 grava("Carla", "OS_misto", "09/09/2019", "19:00:00", ".Tpx");
                 grava("Carla", "OS_misto", "10/09/2019", "19:00:00", ".tpx");
             },
             2},
        };
    }

    std::string completo()
    {
        IndiceExames novo;
        novo.CriaTabelasTemp();
        novo.VarreExames(exames);
        return retrato(novo);
    }
    // A browser opening: a fresh index on the cache file.
    std::string abre(int *pastasLidas = nullptr, int *cabecalhos = nullptr)
    {
        IndiceExames indice;
        EXPECT_TRUE(indice.UsaCacheEmArquivo(cache, exames));
        indice.CriaTabelasTemp();
        indice.AtualizaExames(exames);
        if (pastasLidas) *pastasLidas = indice.PastasLidas();
        if (cabecalhos) *cabecalhos = indice.CabecalhosLidos();
        return retrato(indice);
    }

    teste::PastaTemporaria temporaria;
    fs::path exames = temporaria.pasta / "exames";
    fs::path cache = temporaria.pasta / "dados" / "indice.sqlite";
    fs::path alvaro = exames / "Álvaro Souza";
};

TEST_F(CacheIndiceTest, AbrirSemMudancaNaoLeNadaDeNovo)
{
    int pastas = -1, cabecalhos = -1;
    const std::string primeiro = abre(&pastas, &cabecalhos);
    EXPECT_EQ(primeiro, completo());
    EXPECT_EQ(pastas, 5);
    EXPECT_EQ(cabecalhos, 4);
    EXPECT_EQ(abre(&pastas, &cabecalhos), primeiro);
    EXPECT_EQ(pastas, 0);
    EXPECT_EQ(cabecalhos, 0);
    // Once more, now from the tables' image the refresh above kept.
    EXPECT_EQ(abre(&pastas, &cabecalhos), primeiro);
    EXPECT_EQ(pastas, 0);
    EXPECT_TRUE(fs::exists(cache));
    EXPECT_FALSE(fs::exists(exames / "indice.sqlite"));
}

// The exam's own date and time, not the file's: rewriting a note does not
// move the exam to today. A header that cannot be read falls back to the
// file time.
TEST_F(CacheIndiceTest, DataEHoraDoCabecalho)
{
    IndiceExames indice;
    indice.CriaTabelasTemp();
    indice.VarreExames(exames);
    const auto exame = [&](const char *paciente, const char *nome) {
        for (const RegistroExame &e : indice.ExamesDoPaciente(indice.PacientePorNome(QString::fromUtf8(paciente))->Codigo))
            if (e.Nome == QString::fromUtf8(nome)) return e;
        return RegistroExame{};
    };
    EXPECT_EQ(exame("Álvaro Souza", "OD_200808_101010").Data, QDate(2008, 8, 20));
    EXPECT_EQ(exame("Álvaro Souza", "OD_200808_101010").Hora, QTime(10, 10, 10));
    const QDateTime arquivo = QDateTime::currentDateTime().addSecs(-48 * 3600);
    EXPECT_LE(std::abs(QDateTime(exame("Carla", "OD_sem").Data, exame("Carla", "OD_sem").Hora).secsTo(arquivo)), 3600);
}

TEST_F(CacheIndiceTest, CadaMudancaDaOMesmoQueReconstruirTudo)
{
    abre();
    for (const Mudanca &m : mudancas()) {
        m.faz();
        int pastas = -1;
        const std::string refeito = abre(&pastas);
        EXPECT_EQ(refeito, completo()) << m.nome;
        EXPECT_EQ(pastas, m.pastasLidas) << m.nome;
    }
}

// The opening that trusts settled folders by their own stat and checks their
// files afterwards: the check finds exactly the changes the folder's stat
// does not show, and the full refresh it then asks for equals a rebuild.
TEST_F(CacheIndiceTest, ConferirDepoisAchaOQueAPastaNaoMostra)
{
    const auto abrePelasPastas = [&](int &pastas, bool &conferiu) {
        IndiceExames indice;
        EXPECT_TRUE(indice.UsaCacheEmArquivo(cache, exames));
        indice.CriaTabelasTemp();
        indice.AtualizaExames(exames, {}, IndiceExames::Conferencia::SoPastas);
        pastas = indice.PastasLidas();
        conferiu = true;
        if (const auto pendente = indice.ConferenciaPendente()) conferiu = IndiceExames::ConfereArquivos(*pendente);
        if (!conferiu) {
            indice.AtualizaExames(exames);
            EXPECT_EQ(indice.PastasLidas(), 1);
        }
        return retrato(indice);
    };
    abre();
    for (const Mudanca &m : mudancas()) {
        m.faz();
        int pastas = -1;
        bool conferiu = false;
        EXPECT_EQ(abrePelasPastas(pastas, conferiu), completo()) << m.nome;
        EXPECT_EQ(pastas, m.soNoArquivo ? 0 : m.pastasLidas) << m.nome;
        EXPECT_EQ(conferiu, !m.soNoArquivo) << m.nome;
    }
    // A check made against a cache another refresh has changed since
    // proves nothing.
    IndiceExames indice;
    indice.UsaCacheEmArquivo(cache, exames);
    indice.CriaTabelasTemp();
    indice.AtualizaExames(exames, {}, IndiceExames::Conferencia::SoPastas);
    const auto pendente = indice.ConferenciaPendente();
    ASSERT_TRUE(pendente);
    EXPECT_TRUE(IndiceExames::ConfereArquivos(*pendente));
    grava("Gil", "OD_1", "06/06/2016", "16:00:00");
    abre();
    EXPECT_FALSE(IndiceExames::ConfereArquivos(*pendente));
    // Nothing to check without a cache file...
    semCabecalho("Hugo", "OD_h");
    envelhece(exames);
    IndiceExames emMemoria;
    emMemoria.CriaTabelasTemp();
    emMemoria.AtualizaExames(exames, {}, IndiceExames::Conferencia::SoPastas);
    EXPECT_FALSE(emMemoria.ConferenciaPendente());
    // ... so its refreshes stat every exam file, even of a settled folder.
    envelhece(exames / "Hugo" / "OD_h.tpx");
    emMemoria.AtualizaExames(exames, {}, IndiceExames::Conferencia::SoPastas);
    EXPECT_EQ(retrato(emMemoria), completo());
}

// Enough folders for the stats and the reading to run on several threads:
// the refresh still equals a full rebuild and reads only what changed.
TEST_F(CacheIndiceTest, MuitasPastasLidasEmParalelo)
{
    const auto pasta = [&](int i) { return "Paciente " + std::to_string(1000 + i); };
    for (int i = 0; i < 300; ++i) {
        for (const char *nome : {"OD_1", "OS_2"}) semCabecalho(pasta(i), nome);
        if (i % 50 == 0) grava(pasta(i), "OD_cab", "0" + std::to_string(1 + i / 50) + "/02/2020", "10:00:00");
    }
    envelhece(exames);
    int pastas = -1, cabecalhos = -1;
    EXPECT_EQ(abre(&pastas, &cabecalhos), completo());
    EXPECT_EQ(pastas, 305);
    EXPECT_EQ(cabecalhos, 4 + 300 * 2 + 6);

    semCabecalho(pasta(70), "OS_novo");
    {
        // Rewritten in place, longer: only the file's own times tell.
        const fs::path arquivo = exames / pasta(250) / "OD_1.tpx";
        const auto hora = fs::last_write_time(arquivo);
        escreve(arquivo, "sem cabeçalho, reescrito");
        fs::last_write_time(arquivo, hora + std::chrono::seconds(30));
    }
    fs::remove_all(exames / pasta(10));
    envelhece(exames);
    EXPECT_EQ(abre(&pastas, &cabecalhos), completo());
    EXPECT_EQ(pastas, 2);
    EXPECT_EQ(cabecalhos, 2);  // the new file and the rewritten one
}

TEST_F(CacheIndiceTest, CacheDanificadoOuAlheioEhRefeito)
{
    const std::string certo = completo();
    struct Dano {
        const char *nome;
        std::function<void()> faz;
    };
    const Dano danos[] = {
        {"lixo no lugar", [&] { escreve(cache, std::string(5000, 'x')); }},
        {"cortado ao meio", [&] { fs::resize_file(cache, fs::file_size(cache) / 2); }},
        {"vazio", [&] { escreve(cache, ""); }},
        {"outra versão",
         [&] {
             {
                 QSqlDatabase b = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dano"));
                 b.setDatabaseName(QString::fromStdString(cache.string()));
                 ASSERT_TRUE(b.open());
                 QSqlQuery(b).exec(QStringLiteral("PRAGMA user_version = 99"));
                 b.close();
             }
             QSqlDatabase::removeDatabase(QStringLiteral("dano"));
         }},
        {"linhas apagadas por fora",
         [&] {
             {
                 QSqlDatabase b = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dano"));
                 b.setDatabaseName(QString::fromStdString(cache.string()));
                 ASSERT_TRUE(b.open());
                 QSqlQuery(b).exec(QStringLiteral("DELETE FROM Arquivo"));
                 b.close();
             }
             QSqlDatabase::removeDatabase(QStringLiteral("dano"));
         }},
        // The rows are sound, the saved image of the tables is not: the
        // tables are made again from the rows.
        {"imagem das tabelas estragada",
         [&] {
             const fs::path imagem = cache.string() + "-tabelas";
             ASSERT_TRUE(fs::exists(imagem));
             std::string dados;
             {
                 std::ifstream entrada(imagem, std::ios::binary);
                 dados.assign(std::istreambuf_iterator<char>(entrada), {});
             }
             for (size_t i = dados.size() / 3; i < dados.size(); i += 97) dados[i] = static_cast<char>(dados[i] ^ 0x5a);
             escreve(imagem, dados);
         }},
        {"imagem das tabelas cortada", [&] { fs::resize_file(cache.string() + "-tabelas", 4096); }},
        {"imagem das tabelas sumiu", [&] { fs::remove(cache.string() + "-tabelas"); }},
    };
    for (const Dano &d : danos) {
        abre();
        d.faz();
        int pastas = -1;
        const std::string refeito = abre(&pastas);
        if (std::string(d.nome).starts_with("imagem das tabelas")) {
            EXPECT_EQ(refeito, certo) << d.nome;
            EXPECT_EQ(pastas, 0) << d.nome << ": the folders are as the rows say";
            continue;
        }
        if (std::string(d.nome) == "linhas apagadas por fora") {
            // Rows gone from a sound file: the folders they were in no
            // longer prove anything and are read again.
            EXPECT_EQ(refeito, certo) << d.nome;
            continue;
        }
        EXPECT_EQ(refeito, certo) << d.nome;
        EXPECT_EQ(pastas, 5) << d.nome << ": read in full";
    }
}

// The advanced search: each field alone, accents and case folded, words by
// prefix, newest first; operator text never becomes query syntax.
TEST_F(CacheIndiceTest, BuscaAvancada)
{
    fs::create_directories(exames / "Érica Nova");
    ASSERT_FALSE(GravaExame(exames / "Érica Nova" / "OS_1.tpx",
                            exameCom("Érica Nova", "03/03/2023", "09:00:00", "Ceratocone central", kOlhoEsquerdo)));
    IndiceExames indice;
    indice.CriaTabelasTemp();
    indice.VarreExames(exames);
    const auto busca = [&](const CriterioBusca &c) {
        std::vector<std::string> achados;
        for (const ResultadoBusca &r : indice.Busca(c)) achados.push_back(r.Paciente.toStdString() + "/" + r.Exame.toStdString());
        return achados;
    };
    const std::string erica = "Érica Nova/OS_1", od = "Álvaro Souza/OD_200808_101010", antigo = "Álvaro Souza/antigo",
                      bruna = "bruna D'Ávila/OS_1";
    struct Caso {
        const char *nome;
        CriterioBusca criterio;
        std::vector<std::string> esperados;
    };
    const auto criterio = [](auto &&define) {
        CriterioBusca c;
        define(c);
        return c;
    };
    const Caso casos[] = {
        {"parte do nome", criterio([](CriterioBusca &c) { c.parteNome = QStringLiteral("alvaro"); }), {od, antigo}},
        {"RG", criterio([](CriterioBusca &c) { c.rg = QStringLiteral("RG-bru"); }), {bruna}},
        {"olho", criterio([](CriterioBusca &c) { c.olho = QString::fromUtf8(kOlhoEsquerdo); }), {erica}},
        {"datas", criterio([](CriterioBusca &c) { c.de = QDate(2005, 1, 1); c.ate = QDate(2015, 5, 5); }), {bruna, od}},
        {"médico", criterio([](CriterioBusca &c) { c.medico = QStringLiteral("CONCEICAO"); }), {erica, bruna, od, antigo}},
        {"palavra do diagnóstico", criterio([](CriterioBusca &c) { c.palavras = QStringLiteral("ceratocone"); }), {erica}},
        {"prefixo sem acento", criterio([](CriterioBusca &c) { c.palavras = QStringLiteral("CERATOC centr"); }), {erica}},
        {"palavras que não estão juntas", criterio([](CriterioBusca &c) { c.palavras = QStringLiteral("ceratocone normal"); }), {}},
        {"aspas e operadores são texto",
         criterio([](CriterioBusca &c) { c.palavras = QStringLiteral("x\" OR \"normal NEAR( * ) :"); }), {}},
        {"campos juntos", criterio([](CriterioBusca &c) { c.medico = QStringLiteral("lima"); c.palavras = QStringLiteral("normal"); c.parteNome = QStringLiteral("d'á"); }), {bruna}},
        {"qualquer campo", criterio([](CriterioBusca &c) { c.qualquer = QStringLiteral("ceratocone"); }), {erica}},
        {"qualquer: nome", criterio([](CriterioBusca &c) { c.qualquer = QStringLiteral("souza"); }), {od, antigo}},
    };
    for (const Caso &c : casos) EXPECT_EQ(busca(c.criterio), c.esperados) << c.nome;
}

// Whether a refresh changed what the browser shows.
TEST_F(CacheIndiceTest, MudouSoQuandoOQueSeMostraMuda)
{
    IndiceExames indice;
    indice.UsaCacheEmArquivo(cache, exames);
    indice.CriaTabelasTemp();
    indice.AtualizaExames(exames);
    EXPECT_TRUE(indice.Mudou());
    indice.AtualizaExames(exames);
    EXPECT_FALSE(indice.Mudou());
    envelhece(exames / "Carla");  // read again, nothing different
    indice.AtualizaExames(exames);
    EXPECT_EQ(indice.PastasLidas(), 1);
    EXPECT_FALSE(indice.Mudou());
    grava("Carla", "OD_novo", "01/01/2020", "10:00:00");
    indice.AtualizaExames(exames);
    EXPECT_TRUE(indice.Mudou());
    fs::remove_all(exames / "Diego Vazio");
    indice.AtualizaExames(exames);
    EXPECT_TRUE(indice.Mudou());
}

// The cache of one exams folder never answers for another.
TEST_F(CacheIndiceTest, CacheDeOutraPastaNaoServe)
{
    abre();
    teste::PastaTemporaria outra;
    teste::arquivoEm(outra.pasta / "Zeca" / "OD_9.tpx", 1);
    IndiceExames indice;
    indice.UsaCacheEmArquivo(cache, outra.pasta);
    indice.CriaTabelasTemp();
    indice.AtualizaExames(outra.pasta);
    EXPECT_EQ(indice.NumeroPacientes(), 1);
    EXPECT_EQ(abre(), completo());
}

// A process killed in the middle of writing the cache leaves it as it was
// before (or recoverable): the next opening still shows the folder as it is.
TEST_F(CacheIndiceTest, QuedaNoMeioDaGravacao)
{
    abre();
    grava("bruna D'Ávila", "OD_2", "06/06/2016", "16:00:00");
    grava("Fábio", "OD_1", "06/06/2016", "16:00:00");
    grava("Gil", "OD_1", "06/06/2016", "16:00:00");
    const pid_t filho = ::fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        IndiceExames indice;
        indice.UsaCacheEmArquivo(cache, exames);
        indice.CriaTabelasTemp();
        // Dies after some folders were written, before the commit.
        indice.AtualizaExames(exames, [](int feito, int) {
            if (feito == 3) ::_exit(0);
        });
        ::_exit(1);
    }
    int estado = 0;
    ASSERT_EQ(::waitpid(filho, &estado, 0), filho);
    ASSERT_TRUE(WIFEXITED(estado));
    EXPECT_EQ(WEXITSTATUS(estado), 0) << "the child died where the test meant";
    EXPECT_EQ(abre(), completo());
}

}  // namespace
