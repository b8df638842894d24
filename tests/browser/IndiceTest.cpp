// The index of patients and exams against a small exams folder: which
// entries are patients and exams, whole names, the tree's patients for a
// BLOCPAC, the searches and the edits, and one index per browser.
#include "IndiceExames.h"
#include "Pastas.h"
#include "RegrasNavegador.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace vk;
using teste::arquivoEm;
namespace fs = std::filesystem;

const std::string kLongoA = std::string(50, 'P') + " Alfa da Silva";   // equal first 50 characters
const std::string kLongoB = std::string(50, 'P') + " Beta da Silva";
const std::string kExameLongo = "OD_" + std::string(60, '9');

class IndiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path &p = pasta.pasta;
        arquivoEm(p / "Álvaro Souza" / "OD_1.tpx", 10);
        arquivoEm(p / "Álvaro Souza" / "OS_2.tpx", 30);
        arquivoEm(p / "Álvaro Souza" / "OS_3.ort", 40);       // ".ort": never listed
        arquivoEm(p / "Álvaro Souza" / ".escondido.tpx", 50);  // hidden
        fs::create_directories(p / "Álvaro Souza" / "pasta.tpx");  // a folder, not an exam
        arquivoEm(p / "bruna D'Ávila" / "OD_a.tpx", 20);
        fs::create_directories(p / "Carla Vazia");
        arquivoEm(p / kLongoA / (kExameLongo + ".tpx"), 5);
        arquivoEm(p / kLongoB / "OS_b.tpx", 1);
        arquivoEm(p / "Pac.com ponto" / "OD_x.tpx", 60);      // a dot: not a patient
        arquivoEm(p / ".oculto" / "OD_y.tpx", 60);            // hidden: not a patient
        arquivoEm(p / "SemExtensao", 0);                      // plain entry: patient without exams
        indice.CriaTabelasTemp();
        indice.VarreExames(p);
    }

    std::vector<QString> nomes(const std::vector<RegistroPaciente> &lista)
    {
        std::vector<QString> n;
        for (const auto &r : lista) n.push_back(r.Nome);
        return n;
    }
    std::vector<QString> exames(const QString &paciente)
    {
        std::vector<QString> n;
        for (const auto &e : indice.ExamesDoPaciente(indice.PacientePorNome(paciente)->Codigo)) n.push_back(e.Nome);
        return n;
    }

    teste::PastaTemporaria pasta;
    IndiceExames indice;
};

TEST_F(IndiceTest, PacientesSaoAsEntradasSemExtensaoNaoOcultas)
{
    auto lista = nomes(indice.PacientesIdxNome());
    const std::vector<QString> esperados = {QStringLiteral("Carla Vazia"), QString::fromStdString(kLongoA),
                                            QString::fromStdString(kLongoB), QStringLiteral("SemExtensao"),
                                            QStringLiteral("bruna D'Ávila"), QStringLiteral("Álvaro Souza")};
    EXPECT_EQ(lista, esperados);
    EXPECT_TRUE(indice.omitidos().empty());
    EXPECT_EQ(indice.NumeroExames(), 5);
}

TEST_F(IndiceTest, ExamesSaoOsArquivosTpxVisiveisComTipoTEHoraDoArquivo)
{
    EXPECT_EQ(exames(QStringLiteral("Álvaro Souza")), (std::vector<QString>{"OD_1", "OS_2"}));
    EXPECT_TRUE(exames(QStringLiteral("Carla Vazia")).empty());
    EXPECT_TRUE(exames(QStringLiteral("SemExtensao")).empty());
    const auto lista = indice.ExamesDoPaciente(indice.PacientePorNome(QStringLiteral("Álvaro Souza"))->Codigo);
    for (const auto &e : lista) {
        EXPECT_EQ(e.TipoExame, QStringLiteral("T"));
        EXPECT_EQ(e.Hora.second() % 2, 0) << "two-second resolution";
    }
    EXPECT_LT(QDateTime(lista[0].Data, lista[0].Hora), QDateTime(lista[1].Data, lista[1].Hora));
}

// Names longer than 50 characters, and two equal in their first 50, are
// indexed whole, so the exam's path exists.
TEST_F(IndiceTest, NomesLongosFicamInteirosEOCaminhoExiste)
{
    const QString a = QString::fromStdString(kLongoA);
    ASSERT_TRUE(indice.PacientePorNome(a));
    ASSERT_TRUE(indice.PacientePorNome(QString::fromStdString(kLongoB)));
    const auto lista = exames(a);
    ASSERT_EQ(lista.size(), 1u);
    EXPECT_EQ(lista[0], QString::fromStdString(kExameLongo));
    EXPECT_TRUE(fs::exists(CaminhoExame(pasta.pasta, a, lista[0], kExtensaoTpx)));
}

// MontaArvore's patients: newest exams first, topped up in name order, one
// beyond BLOCPAC in the exam walk.
TEST_F(IndiceTest, PacientesDaArvorePorBlocoPac)
{
    // Exams newest first: Álvaro (30), bruna (20), Álvaro (10), long A (5), long B (1);
    // name order: bruna, Carla, long A, long B, SemExtensao, Álvaro.
    const QString alvaro = QStringLiteral("Álvaro Souza"), bruna = QStringLiteral("bruna D'Ávila");
    const QString longoA = QString::fromStdString(kLongoA), longoB = QString::fromStdString(kLongoB);
    struct Caso {
        int bloco;
        std::vector<QString> esperados;
    };
    const Caso casos[] = {
        {0, {alvaro}},
        {1, {alvaro, bruna}},
        {2, {alvaro, bruna}},                  // full: the next exam stops the walk
        {3, {alvaro, bruna, longoA, longoB}},  // one beyond: longB added before the test
        {4, {alvaro, bruna, longoA, longoB}},  // the name order's first (bruna) finds the list full
        {5, {alvaro, bruna, longoA, longoB, QStringLiteral("Carla Vazia")}},
        {100, {alvaro, bruna, longoA, longoB, QStringLiteral("Carla Vazia"), QStringLiteral("SemExtensao")}},
    };
    for (const Caso &c : casos) EXPECT_EQ(nomes(PacientesDaArvore(indice, c.bloco)), c.esperados) << "BlocoPac " << c.bloco;
}

TEST_F(IndiceTest, BuscaPorParteDoNomeTomaOTextoLiteralmente)
{
    struct Caso {
        QString texto;
        std::vector<QString> esperados;
    };
    const Caso casos[] = {
        {QStringLiteral("álv"), {QStringLiteral("Álvaro Souza")}},   // accents folded like the names
        {QStringLiteral("d'á"), {QStringLiteral("bruna D'Ávila")}},  // an apostrophe is a character
        {QStringLiteral("'"), {QStringLiteral("bruna D'Ávila")}},
        {QStringLiteral("%"), {}},                                    // not a wildcard
        {QStringLiteral("_"), {}},
        {QStringLiteral("x' OR '1'='1"), {}},
        {QStringLiteral("VAZ"), {QStringLiteral("Carla Vazia")}},
    };
    for (const Caso &c : casos) EXPECT_EQ(nomes(indice.PacientesComParteDoNome(c.texto)), c.esperados) << c.texto.toStdString();
}

TEST_F(IndiceTest, BuscaPeloPrimeiroNomePosicionaNoNomeMaisProximo)
{
    const auto lista = indice.PacientesIdxNome();
    const auto linha = [&](const QString &t) { return indice.PosicaoPrimeiroNome(t); };
    EXPECT_EQ(lista[static_cast<size_t>(linha(QStringLiteral("C")))].Nome, QStringLiteral("Carla Vazia"));
    EXPECT_EQ(lista[static_cast<size_t>(linha(QStringLiteral("Ca'")))].Nome, QStringLiteral("Carla Vazia"));
    EXPECT_EQ(lista[static_cast<size_t>(linha(QStringLiteral("Cb")))].Nome, QString::fromStdString(kLongoA));
    EXPECT_EQ(lista[static_cast<size_t>(linha(QStringLiteral("z")))].Nome, QStringLiteral("Álvaro Souza"));
    EXPECT_EQ(linha(QStringLiteral("ÿ")), static_cast<int>(lista.size()));
}

TEST_F(IndiceTest, EdicoesNoLugar)
{
    const int alvaro = indice.PacientePorNome(QStringLiteral("Álvaro Souza"))->Codigo;
    const auto lista = indice.ExamesDoPaciente(alvaro);
    EXPECT_TRUE(indice.ExisteExame(alvaro, QStringLiteral("OD_1")));
    EXPECT_FALSE(indice.ExisteExame(alvaro, QStringLiteral("od_1")));  // exact
    EXPECT_TRUE(indice.RenomeiaExame(lista[0].Codigo, QStringLiteral("OD_novo")));
    EXPECT_TRUE(indice.ApagaExame(lista[1].Codigo));
    EXPECT_EQ(exames(QStringLiteral("Álvaro Souza")), (std::vector<QString>{"OD_novo"}));
    EXPECT_TRUE(indice.ApagaPaciente(indice.PacientePorNome(QStringLiteral("Carla Vazia"))->Codigo));
    EXPECT_FALSE(indice.PacientePorNome(QStringLiteral("Carla Vazia")));
}

// Each browser has its own tables: rebuilding one from another folder
// leaves the other as it was.
TEST_F(IndiceTest, CadaIndiceEhSeu)
{
    teste::PastaTemporaria outra;
    arquivoEm(outra.pasta / "Outro Paciente" / "OD_9.tpx", 1);
    IndiceExames segundo;
    segundo.CriaTabelasTemp();
    segundo.VarreExames(outra.pasta);
    EXPECT_EQ(segundo.NumeroPacientes(), 1);
    EXPECT_EQ(indice.NumeroPacientes(), 6);
    indice.CriaTabelasTemp();
    EXPECT_EQ(segundo.NumeroPacientes(), 1);
}

TEST(IndiceVazio, PastaInexistenteDaIndiceVazio)
{
    IndiceExames indice;
    indice.CriaTabelasTemp();
    indice.VarreExames("/nao/existe/pasta");
    EXPECT_EQ(indice.NumeroPacientes(), 0);
    EXPECT_TRUE(PacientesDaArvore(indice, 50).empty());
}

TEST(IndiceOmitidos, NomeQueNaoEhTextoEhInformado)
{
    teste::PastaTemporaria pasta;
    arquivoEm(pasta.pasta / "Bom" / "OD_1.tpx", 1);
    arquivoEm(pasta.pasta / std::string("Ruim\xff") / "OD_1.tpx", 1);
    IndiceExames indice;
    indice.CriaTabelasTemp();
    indice.VarreExames(pasta.pasta);
    EXPECT_EQ(indice.NumeroPacientes(), 1);
    ASSERT_EQ(indice.omitidos().size(), 1u);
    EXPECT_FALSE(indice.omitidos()[0].Motivo.isEmpty());
}

// Exams are ".tpx" files whatever the case of the extension; of two files
// whose names differ only there, one is listed and the other said. A
// patient's exams come in the tree's order.
TEST(IndiceExtensao, TpxEmQualquerCaixaNaOrdemDaArvore)
{
    teste::PastaTemporaria pasta;
    for (const char *nome : {"OD_1.tpx", "antigo.tpx", "B.TPX", "c.Tpx", "d.tpx", "d.TPX", "e.ort", "f.tpxx"})
        arquivoEm(pasta.pasta / "Ana" / nome, 1);
    IndiceExames indice;
    indice.CriaTabelasTemp();
    indice.VarreExames(pasta.pasta);
    std::vector<QString> nomes;
    for (const auto &e : indice.ExamesDoPaciente(indice.PacientePorNome(QStringLiteral("Ana"))->Codigo)) nomes.push_back(e.Nome);
    EXPECT_EQ(nomes, (std::vector<QString>{"antigo", "B", "c", "d", "OD_1"}));
    ASSERT_EQ(indice.omitidos().size(), 1u);
    EXPECT_EQ(indice.omitidos()[0].Pasta, QStringLiteral("Ana/d.TPX"));
    EXPECT_TRUE(indice.omitidos()[0].Motivo.contains(QStringLiteral("d.tpx")));
}

// Searches fold accents and case: "joao" finds "João".
TEST(IndiceBusca, AcentosECaixaDobrados)
{
    teste::PastaTemporaria pasta;
    for (const char *nome : {"João Conceição", "José Alves", "Maria Joana"}) arquivoEm(pasta.pasta / nome / "OD_1.tpx", 1);
    IndiceExames indice;
    indice.CriaTabelasTemp();
    indice.VarreExames(pasta.pasta);
    std::vector<QString> achados;
    for (const auto &p : indice.PacientesComParteDoNome(QStringLiteral("conceicao"))) achados.push_back(p.Nome);
    EXPECT_EQ(achados, std::vector<QString>{QStringLiteral("João Conceição")});
    achados.clear();
    for (const auto &p : indice.PacientesComParteDoNome(QStringLiteral("jo"))) achados.push_back(p.Nome);
    EXPECT_EQ(achados.size(), 3u);
    const auto lista = indice.PacientesIdxNome();
    EXPECT_EQ(lista[static_cast<size_t>(indice.PosicaoPrimeiroNome(QStringLiteral("joao")))].Nome, QStringLiteral("João Conceição"));
    EXPECT_EQ(lista[static_cast<size_t>(indice.PosicaoPrimeiroNome(QStringLiteral("jose")))].Nome, QStringLiteral("José Alves"));
}

}  // namespace
