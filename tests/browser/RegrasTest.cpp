// The browser's rules without a window: upper-casing and tree order, new
// exam names, the notes' size, BLOCPAC, the examples tree, deleting a
// patient folder, and the export file.
#include "Exame.h"
#include "Exportacao.h"
#include "Pastas.h"
#include "RegrasNavegador.h"

#include <gtest/gtest.h>

namespace {

using namespace vk;
namespace fs = std::filesystem;

TEST(Regras, MaiusculasAcentosEOrdemDaArvore)
{
    EXPECT_EQ(MaiusculasAcentos(QStringLiteral("joão d'ávila ç ñ 1")), QStringLiteral("JOÃO D'ÁVILA Ç ñ 1"));
    EXPECT_TRUE(MesmoNomeArvore(QStringLiteral("Maria"), QStringLiteral("MARIA")));
    EXPECT_FALSE(MesmoNomeArvore(QStringLiteral("João"), QStringLiteral("JOÃO")));  // only ASCII is folded
    EXPECT_EQ(ExtensaoExame(QStringLiteral("T")), kExtensaoTpx);
    EXPECT_EQ(ExtensaoExame(QStringLiteral("O")), kExtensaoOrt);
}

// The tree's order is the Portuguese one, and never calls two different
// names equal (the list and the tree must agree on every pair).
TEST(Regras, OrdemDaArvorePortuguesa)
{
    const std::pair<const char *, const char *> antesDepois[] = {
        {"João", "José"},       {"Álvaro", "Bruno"}, {"ana", "Bruno"},  {"antigo", "OD_250808_143055"},
        {"Érica", "Fábio"},     {"ANA", "ana"},      {"Ana", "Ána"},    {"OD_1", "OS_1"},
        {"Conceição", "Costa"},
    };
    for (const auto &[a, b] : antesDepois) {
        const QString x = QString::fromUtf8(a), y = QString::fromUtf8(b);
        EXPECT_LT(ComparaNomesArvore(x, y), 0) << a << " < " << b;
        EXPECT_GT(ComparaNomesArvore(y, x), 0) << b << " > " << a;
    }
    EXPECT_EQ(ComparaNomesArvore(QStringLiteral("Zé"), QStringLiteral("Zé")), 0);
}

TEST(Regras, DobraBuscaTiraAcentosECaixa)
{
    const std::pair<const char *, const char *> casos[] = {
        {"joao", "JOAO"}, {"João", "JOAO"}, {"CONCEIÇÃO", "CONCEICAO"}, {"d'ávila", "D'AVILA"}, {"Ñandú 1", "NANDU 1"},
    };
    for (const auto &[texto, dobrado] : casos) EXPECT_EQ(DobraBusca(QString::fromUtf8(texto)), QString::fromUtf8(dobrado)) << texto;
}

// The exam's file is found whatever the case of its extension.
TEST(Regras, CaminhoExameAceitaExtensaoEmQualquerCaixa)
{
    teste::PastaTemporaria pasta;
    teste::escreve(pasta.pasta / "Ana" / "OD_1.TPX", "x");
    teste::escreve(pasta.pasta / "Ana" / "OD_2.tpx", "x");
    teste::escreve(pasta.pasta / "Ana" / "OD_3.Tpx", "x");
    teste::escreve(pasta.pasta / "Ana" / "OD_3.tPx", "x");
    const auto caminho = [&](const char *nome) {
        return CaminhoExame(pasta.pasta, QStringLiteral("Ana"), QString::fromLatin1(nome), kExtensaoTpx).filename().string();
    };
    EXPECT_EQ(caminho("OD_1"), "OD_1.TPX");
    EXPECT_EQ(caminho("OD_2"), "OD_2.tpx");
    EXPECT_EQ(caminho("OD_3"), "OD_3.Tpx");  // the first in character-code order, as the index lists it
    EXPECT_EQ(caminho("novo"), "novo.tpx");  // a file to be made
}

TEST(Regras, NomeNovoDoExame)
{
    const struct {
        QString nome;
        bool aceito;
    } casos[] = {
        {QStringLiteral("OD_250808_143055"), true},
        {QStringLiteral("Exame d'Ávila"), true},
        {QStringLiteral(""), false},
        {QStringLiteral("   "), false},
        {QStringLiteral("../fora"), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("a..b"), false},
        {QStringLiteral("sub/exame"), false},
        {QStringLiteral("sub\\exame"), false},
        {QStringLiteral("a:b"), false},
        {QStringLiteral("a?b"), false},
        {QStringLiteral(".oculto"), false},
        {QStringLiteral("linha\nquebrada"), false},
        {QStringLiteral("OD_1\u202Expt.tpx"), false},  // right-to-left override: reads "OD_1xpt.tpx"
        {QStringLiteral("OD\u200F_1"), false},
        {QStringLiteral("OD\u2066_1\u2069"), false},
        {QStringLiteral("OD\u200B_1"), false},
        {QString(252, QLatin1Char('x')), false},
        {QString(251, QLatin1Char('x')), true},
    };
    for (const auto &c : casos)
        EXPECT_EQ(!ProblemaNomeExame(c.nome).has_value(), c.aceito) << c.nome.toStdString();
}

TEST(Regras, NotaParaNoLimiteContandoAQuebraComoDois)
{
    EXPECT_EQ(TamanhoNota(QStringLiteral("a\nb")), 4);
    EXPECT_EQ(CortaNota(QString(300, QLatin1Char('x'))).size(), 255);
    const QString comQuebra = QString(253, QLatin1Char('x')) + QStringLiteral("\nyz");
    EXPECT_EQ(CortaNota(comQuebra), QString(253, QLatin1Char('x')) + QStringLiteral("\n"));
    EXPECT_EQ(NotaDoArquivo(NotaParaArquivo(QStringLiteral("a\nb\n"))), QStringLiteral("a\nb\n"));
    EXPECT_EQ(NotaParaArquivo(QStringLiteral("a\nb")), QStringLiteral("a\r\nb"));
}

TEST(Regras, BlocoPacEhUmInteiroObrigatorio)
{
    EXPECT_EQ(LeBlocoPac(std::string("50")).valor, 50);
    EXPECT_EQ(LeBlocoPac(std::string("0")).valor, 0);
    // A negative number does not keep the browser from opening: it fills the tree as 0 does.
    EXPECT_EQ(LeBlocoPac(std::string("-1")).valor, 0);
    EXPECT_EQ(LeBlocoPac(std::string(" -20 ")).valor, 0);
    for (const auto &texto : {std::optional<std::string>{}, std::optional<std::string>{"5x"},
                              std::optional<std::string>{""}, std::optional<std::string>{"1.5"}}) {
        const auto r = LeBlocoPac(texto);
        EXPECT_FALSE(r.valor);
        EXPECT_TRUE(r.erro.contains(QStringLiteral("não é um valor inteiro válido")));
    }
    EXPECT_TRUE(LeBlocoPac(std::nullopt).erro.startsWith(QStringLiteral("'nada'")));
}

TEST(Regras, ArvoreDeExemplosFixa)
{
    const auto &arvore = ArvoreExemplos();
    ASSERT_EQ(arvore.size(), 3u);
    EXPECT_EQ(arvore[0].nome, QStringLiteral("Ceratocone"));
    EXPECT_EQ(arvore[0].subgrupos[1].first, QStringLiteral("Periférico"));
    EXPECT_EQ(arvore[0].subgrupos[1].second.at(4), QStringLiteral("OS - Periférico05"));
    EXPECT_EQ(arvore[2].subgrupos[0].second.at(0), QStringLiteral("OD - Normal01"));
}

// Deleting a patient folder removes links as links: what they point to,
// outside the exams folder, stays.
TEST(Regras, ApagaPastaNuncaSegueLinkParaFora)
{
    teste::PastaTemporaria raiz;
    const fs::path exames = raiz.pasta / "exames", fora = raiz.pasta / "fora";
    teste::escreve(fora / "importante.txt", "guardar");
    teste::escreve(exames / "Paciente" / "nota.txt", "x");
    fs::create_directory_symlink(fora, exames / "Paciente" / "atalho");
    fs::create_directory_symlink(fora, exames / "Link");

    EXPECT_TRUE(ApagaPasta(exames, QStringLiteral("Paciente")));
    EXPECT_FALSE(fs::exists(exames / "Paciente"));
    EXPECT_FALSE(fs::exists(exames / "Paciente_"));
    EXPECT_TRUE(ApagaPasta(exames, QStringLiteral("Link")));  // the link goes, not its target
    EXPECT_TRUE(fs::exists(fora / "importante.txt"));
    EXPECT_FALSE(ApagaPasta(exames, QStringLiteral("..")));
    EXPECT_FALSE(ApagaPasta(exames, QStringLiteral("../fora")));
    EXPECT_TRUE(fs::exists(fora / "importante.txt"));
}

TEST(Exportacao, NomeChaveEArquivoRelido)
{
    EXPECT_EQ(NomeArquivoExportacao(QStringLiteral("/t/exame.exp")), QStringLiteral("/t/exame.exp"));
    EXPECT_EQ(NomeArquivoExportacao(QStringLiteral("/t/exame")), QStringLiteral("/t/exame.exp"));
    // Settings files from before the key was a setting have none: they export with 27.
    EXPECT_EQ(LeChaveExportacao(std::nullopt), 27);
    EXPECT_EQ(LeChaveExportacao(std::string(" ")), 27);
    EXPECT_EQ(LeChaveExportacao(std::string("5")), 5);
    EXPECT_FALSE(LeChaveExportacao(std::string("0")));
    EXPECT_FALSE(LeChaveExportacao(std::string("abc")));
    EXPECT_FALSE(LeChaveExportacao(std::string("13")));  // would turn CR into NUL
    EXPECT_FALSE(LeChaveExportacao(std::string("32")));  // would turn a space into NUL
    ASSERT_TRUE(LeChaveExportacao(std::string("27")));

    teste::PastaTemporaria raiz;
    const fs::path dados = raiz.pasta / "dados", exame = raiz.pasta / "Paciente" / "OD_1.tpx";
    fs::create_directories(exame.parent_path());
    TExame e;
    e.Cabecalho = {"Paciente", "", "123", kOlhoDireito, "01/02/2024", "10:11:12", "Dra. Ana", "linha 1\r\nlinha 2", ""};
    ASSERT_FALSE(GravaExame(exame, e));
    for (int n = 1; n <= 4; ++n) teste::escreve(dados / "Calibração" / (std::to_string(n) + ".txt"), "4" + std::to_string(n) + ".5\r\n1\r\n");
    teste::escreve(dados / "Calibração" / "Coef.txt", std::string(300, '7') + "\r\n0.5\r\n");

    auto montada = MontaExportacao(exame, dados);
    ASSERT_TRUE(std::holds_alternative<std::vector<std::string>>(montada));
    auto linhas = std::get<std::vector<std::string>>(montada);
    const unsigned char chave = *LeChaveExportacao(std::string("27"));
    EmbaralhaExportacao(linhas, chave);
    const fs::path saida = raiz.pasta / "saida.exp";
    ASSERT_FALSE(GravaExportacao(saida, linhas));

    std::string bytes;
    {
        std::ifstream f(saida, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(f), {});
    }
    auto relidas = DivideLinhas(bytes);
    EmbaralhaExportacao(relidas, chave);
    ASSERT_EQ(relidas.size(), static_cast<size_t>(kLinhasExame) + 4 * 3 + 1 + 2);
    EXPECT_EQ(relidas[0], "Paciente");
    EXPECT_EQ(relidas[7], "linha 1\r\nlinha 2");  // the note's break stays inside its line
    EXPECT_EQ(relidas[9], "#");
    EXPECT_EQ(relidas[kLinhasExame], "#");
    EXPECT_EQ(relidas[kLinhasExame + 1], "41.5");
    EXPECT_EQ(relidas[relidas.size() - 2], std::string(255, '7'));  // cut to 255
    EXPECT_EQ(relidas.back(), "0.5");

    // A missing calibration file: an error naming it, nothing to write.
    fs::remove(dados / "Calibração" / "3.txt");
    const auto falta = MontaExportacao(exame, dados);
    ASSERT_TRUE(std::holds_alternative<QString>(falta));
    EXPECT_TRUE(std::get<QString>(falta).contains(QStringLiteral("3.txt")));
}

}  // namespace
