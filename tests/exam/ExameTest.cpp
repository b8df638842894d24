/*
 * Tests of the exam file format: how matrix values and the centre are printed, the line
 * scrambling, a full write and read, the inputs a read refuses, and how a save replaces what is
 * already on disk. The helpers give each test its own folder and a seeded example exam, and they
 * write either raw bytes or scrambled lines. Most tests write with GravaExame or LinhasDoExame,
 * damage a line or some bytes, read with LeExame, and check the 1-based line and the message of
 * the failure. The reading and writing calls return a falsy value on success, or an error that has
 * linha and mensagem().
 */
#include "Exame.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <limits>
#include <random>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// One folder per instance. The process id and a counter keep tests in one run and runs in parallel
// apart, and the destructor removes the folder with its contents.
class PastaTemporaria {
public:
    PastaTemporaria()
    {
        static int contador = 0;
        pasta_ = fs::temp_directory_path() / ("vkexame_" + std::to_string(::getpid()) + "_" + std::to_string(++contador));
        fs::create_directories(pasta_);
    }
    ~PastaTemporaria() { fs::remove_all(pasta_); }
    fs::path operator/(const std::string &nome) const { return pasta_ / nome; }
    const fs::path &caminho() const { return pasta_; }

private:
    fs::path pasta_;
};

// Same values on every run, because the generator is seeded with 7. Powers lie in 38–49 and
// distances in 5–280. MatAng is m % 19 - 1, so it goes from -1 (m = 0) to 17 (m = 18) and then
// repeats. The header has an empty second line, a diagnosis with CR LF inside, and a euro sign in
// the last line.
vk::TExame exameDeExemplo()
{
    vk::TExame e;
    e.Cabecalho = {"João da Silva", "", "12.345.678-9", vk::kOlhoDireito, "25/08/2008", "14:30:55",
                   "Dra. Ana Conceição", "Ceratocone\r\nsuspeito\r\nolho direito", "Retorno em 30 dias; €"};
    e.CentroX = 318.25;
    e.CentroY = 240;
    std::mt19937 gerador(7);
    std::uniform_real_distribution<double> potencia(38.0, 49.0), distancia(5.0, 280.0);
    for (int m = 0; m < VK_MERIDIANOS; ++m) {
        for (int j = 0; j < VK_PONTOS_ANEL; ++j) {
            e.MatAnel1[m][j] = potencia(gerador);
            e.MatAnel2[m][j] = distancia(gerador);
        }
        e.MatAng[m] = m % 19 - 1;
    }
    e.Pupila = {280, 200, 360, 281};
    return e;
}

std::string leBytes(const fs::path &p)
{
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void gravaBytes(const fs::path &p, const std::string &bytes)
{
    std::ofstream f(p, std::ios::binary);
    f << bytes;
}

// A file from plain lines, scrambled as the program writes it.
void gravaPlano(const fs::path &p, std::vector<std::string> linhas)
{
    vk::EmbaralhaLinhas(linhas);
    std::string bytes;
    for (auto &l : linhas) bytes += l + "\r\n";
    gravaBytes(p, bytes);
}

// The value as the file gives it back: printed with two decimals, then parsed again.
double arredonda2(double v) { return std::stod(vk::FormataValorMatriz(v)); }

}  // namespace

TEST(FormatoExame, ValoresDaMatriz)
{
    // At least two integer digits, zero-padded, and no "-00.00". 7.125 and 7.375 are exact in
    // binary and sit on a tie, which goes to the even digit: 7.12 and 7.38.
    const struct {
        double valor;
        const char *texto;
    } casos[] = {
        {-1.5, "-01.50"}, {7.731, "07.73"},  {123.456, "123.46"}, {0, "00.00"},   {-0.001, "00.00"},
        {7.125, "07.12"}, {7.375, "07.38"},  {43.5, "43.50"},     {-12.345, "-12.35"}, {100, "100.00"},
    };
    for (const auto &c : casos) EXPECT_EQ(vk::FormataValorMatriz(c.valor), c.texto) << c.valor;
}

TEST(FormatoExame, ValoresDaMatrizConferemComArredondamentoExato)
{
    // The reference: printf rounds the exact binary value, ties to even.
    auto referencia = [](double v) {
        // 400 chars is enough for "%.2f" of the largest double, which has 309 integer digits.
        char b[400];
        std::snprintf(b, sizeof b, "%.2f", v);
        std::string t = b;
        bool negativo = t[0] == '-';
        if (negativo) t.erase(0, 1);
        // Pads to two integer digits: "7.73" becomes "07.73".
        if (t.find('.') == 1) t = "0" + t;
        // A value that rounds to zero loses its minus sign, so -0.001 gives "00.00".
        if (t == "00.00") negativo = false;
        return negativo ? "-" + t : t;
    };
    std::mt19937 gerador(11);
    std::uniform_int_distribution<int> milesimos(-300000, 300000);
    for (int i = 0; i < 200000; ++i) {
        // Odd i gives thousandths, which binary mostly cannot hold exactly. Even i gives eighths,
        // which are exact, and many of them are exact ties, such as 3/8 = 0.375.
        const double v = milesimos(gerador) / (i % 2 ? 1000.0 : 8.0);  // eighths give exact ties
        ASSERT_EQ(vk::FormataValorMatriz(v), referencia(v)) << v;
    }
    // Huge values: the integer part has no digit cap, so up to 309 digits must match printf.
    for (double v : {1e20, 1e70, -1e300, std::numeric_limits<double>::max()})
        EXPECT_EQ(vk::FormataValorMatriz(v), referencia(v)) << v;
}

TEST(FormatoExame, FormatoGeralDoCentro)
{
    EXPECT_EQ(vk::FormataGeral(320), "320");
    EXPECT_EQ(vk::FormataGeral(318.25), "318.25");
    EXPECT_EQ(vk::FormataGeral(0.1), "0.1");
    // Negative zero prints as "0".
    EXPECT_EQ(vk::FormataGeral(-0.0), "0");
    // At most 15 significant digits.
    EXPECT_EQ(vk::FormataGeral(1.0 / 3.0), "0.333333333333333");
}

TEST(FormatoExame, NormalizaSeparador)
{
    EXPECT_EQ(vk::NormalizaSeparador("07,73"), "07.73");
    EXPECT_EQ(vk::NormalizaSeparador("07.73"), "07.73");
    // A text that already holds '.' is left as it is, even if it also has a comma.
    EXPECT_EQ(vk::NormalizaSeparador("1.234,5"), "1.234,5");  // already has the separator: unchanged
}

TEST(ChaveEmbaralhamento, NenhumCaractereDeLinhaViraNulCrOuLf)
{
    // Every byte a line can hold: tab, CR, LF, printable ASCII and 0x80–0xFF, without DEL.
    std::vector<int> possiveis = {'\t', '\r', '\n'};
    for (int b = 0x20; b <= 0xFF; ++b)
        if (b != 0x7F) possiveis.push_back(b);
    for (int b : possiveis) {
        // Each byte is scrambled alone, as the first character of the first line.
        std::vector<std::string> linha = {std::string(1, static_cast<char>(b))};
        vk::EmbaralhaLinhas(linha);
        const auto e = static_cast<unsigned char>(linha[0][0]);
        EXPECT_NE(e, 0x00) << b;
        EXPECT_NE(e, '\r') << b;
        EXPECT_NE(e, '\n') << b;
        // Scrambling twice gives the byte back, so one function both writes and reads.
        vk::EmbaralhaLinhas(linha);
        EXPECT_EQ(static_cast<unsigned char>(linha[0][0]), b) << "own inverse";
    }
}

TEST(ArquivoExame, IdaEVoltaGuardaTudo)
{
    PastaTemporaria pasta;
    // A name shaped like eye_date_time.
    const auto arquivo = pasta / "OD_250808_143055.tpx";
    const vk::TExame original = exameDeExemplo();
    ASSERT_FALSE(vk::GravaExame(arquivo, original));

    // 1099 lines, each ended by CR LF, no other line break in the file.
    const std::string bytes = leBytes(arquivo);
    // As many LF as CR, each equal to the line count, so no value adds a line break of its own.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), vk::kLinhasExame);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\r'), vk::kLinhasExame);
    // The patient's surname does not appear in the raw bytes.
    EXPECT_EQ(bytes.find("Silva"), std::string::npos) << "lines are scrambled";

    vk::TExame lido;
    vk::LinhasExame linhas;
    const auto falha = vk::LeExame(arquivo, lido, &linhas);
    ASSERT_FALSE(falha) << falha->mensagem();
    ASSERT_EQ(linhas.size(), 1099u);
    // Layout by 0-based index: 9 is "#"; 10 starts the first matrix. A power row is 17 values of
    // "dd.dd " (6 chars) = 102 chars, trailing space included. Index 734 is "@", before the pupil
    // values.
    EXPECT_EQ(linhas[9], "#");
    EXPECT_EQ(linhas[10].size(), 102u);
    EXPECT_EQ(linhas[10].back(), ' ');
    EXPECT_EQ(linhas[734], "@");
    // The header comes back whole, including the CR LF inside the diagnosis and the euro sign.
    EXPECT_EQ(lido.Cabecalho, original.Cabecalho);
    EXPECT_EQ(lido.CentroX, 318.25);
    EXPECT_EQ(lido.CentroY, 240);
    for (int m = 0; m < VK_MERIDIANOS; ++m) {
        for (int j = 0; j < VK_PONTOS_ANEL; ++j) {
            // The matrices come back rounded to two decimals, the angles exactly.
            ASSERT_DOUBLE_EQ(lido.MatAnel1[m][j], arredonda2(original.MatAnel1[m][j]));
            ASSERT_DOUBLE_EQ(lido.MatAnel2[m][j], arredonda2(original.MatAnel2[m][j]));
        }
        ASSERT_EQ(lido.MatAng[m], original.MatAng[m]);
    }
    EXPECT_EQ(lido.Pupila.Esquerda, 280);
    EXPECT_EQ(lido.Pupila.Base, 281);
    // MontaDadosPac joins the first seven header lines, each with CR LF. The eye shows as its text
    // and the eighth line, the diagnosis, is left out.
    EXPECT_EQ(vk::MontaDadosPac(linhas),
              "João da Silva\r\n\r\n12.345.678-9\r\nOlho Direito\r\n25/08/2008\r\n14:30:55\r\nDra. Ana Conceição\r\n");
}

TEST(ArquivoExame, CabecalhoLinhaVaziaELinhasLongas)
{
    PastaTemporaria pasta;
    vk::TExame e = exameDeExemplo();
    // That line is written empty whatever the record holds.
    e.Cabecalho[vk::kLinhaVazia] = "não deveria aparecer";
    std::string longa;
    for (int i = 0; i < 40; ++i) longa += "linha " + std::to_string(i) + "\r\n";
    e.Cabecalho[vk::kObservacoes] = longa;
    ASSERT_FALSE(vk::GravaExame(pasta / "a.tpx", e));
    vk::TExame lido;
    ASSERT_FALSE(vk::LeExame(pasta / "a.tpx", lido));
    EXPECT_EQ(lido.Cabecalho[vk::kLinhaVazia], "");
    // Notes are cut to 255 characters, and each CR LF counts as two of them.
    EXPECT_EQ(lido.Cabecalho[vk::kObservacoes], longa.substr(0, 255)) << "cut to 255 characters, breaks included";
}

TEST(ArquivoExame, TextoQueOArquivoNaoGuardaERecusadoSemGravar)
{
    PastaTemporaria pasta;
    const auto arquivo = pasta / "a.tpx";
    vk::TExame e = exameDeExemplo();
    ASSERT_FALSE(vk::GravaExame(arquivo, e));
    const std::string antes = leBytes(arquivo);

    // Text the file cannot hold: an arrow, an emoji, control code 1 and a byte sequence that is
    // not valid UTF-8.
    for (const char *texto : {"Paciente \xE2\x86\x92 seta", "emoji \xF0\x9F\x98\x80", "controle \x01", "inv\xC3lido"}) {
        e.Cabecalho[vk::kDiagnostico] = texto;
        const auto falha = vk::GravaExame(arquivo, e);
        ASSERT_TRUE(falha) << texto;
        // The diagnosis is the 8th line (from 1), and the message names the file.
        EXPECT_EQ(falha->linha, 8);
        EXPECT_NE(falha->mensagem().find("a.tpx"), std::string::npos);
        EXPECT_EQ(leBytes(arquivo), antes) << "the old file stays as it was";
    }
    // Only a.tpx is left in the folder after the refused saves.
    EXPECT_EQ(std::distance(fs::directory_iterator(pasta.caminho()), fs::directory_iterator()), 1) << "no temporary file left";
}

TEST(ArquivoExame, FalhaAoSubstituirNaoEInformadaComoSucesso)
{
    PastaTemporaria pasta;
    // A folder where the file should go: the save reports failure.
    fs::create_directories(pasta / "ocupado.tpx");  // a folder where the file should go
    EXPECT_TRUE(vk::GravaExame(pasta / "ocupado.tpx", exameDeExemplo()));
    vk::TExame e = exameDeExemplo();
    // One NaN anywhere and nothing is written; no file appears.
    e.MatAnel1[3][4] = std::nan("");
    EXPECT_TRUE(vk::GravaExame(pasta / "nan.tpx", e));
    EXPECT_FALSE(fs::exists(pasta / "nan.tpx"));
    // A row too long for a file line would come back cut and unreadable.
    e = exameDeExemplo();
    for (double &v : e.MatAnel2[200]) v = 1e20;
    const auto falha = vk::GravaExame(pasta / "enorme.tpx", e);
    ASSERT_TRUE(falha);
    EXPECT_EQ(falha->linha, 572);
    EXPECT_FALSE(fs::exists(pasta / "enorme.tpx"));
}

TEST(ArquivoExame, VirgulaDecimalVarianteSemPupilaEOrt)
{
    PastaTemporaria pasta;
    vk::LinhasExame linhas = vk::LinhasDoExame(exameDeExemplo());
    // Decimal commas in every matrix line (indexes 10–730) and in centre X, to check they read
    // like points.
    for (int i = 10; i < 731; ++i)
        for (char &c : linhas[static_cast<size_t>(i)])
            if (c == '.') c = ',';
    linhas[732] = "318,25";
    // Without the pupil box: line 734 is the first per-meridian value.
    linhas.erase(linhas.begin() + 734, linhas.begin() + 739);
    ASSERT_EQ(linhas.size(), 1094u);
    // Six extra lines after the exam, and the .ort extension: both read without complaint.
    for (int i = 1094; i < 1100; ++i) linhas.push_back("ignorada " + std::to_string(i));
    gravaPlano(pasta / "x.ort", linhas);

    vk::TExame lido;
    const auto falha = vk::LeExame(pasta / "x.ort", lido);
    ASSERT_FALSE(falha) << falha->mensagem();
    const vk::TExame original = exameDeExemplo();
    EXPECT_DOUBLE_EQ(lido.MatAnel1[0][0], arredonda2(original.MatAnel1[0][0]));
    EXPECT_DOUBLE_EQ(lido.MatAnel2[359][16], arredonda2(original.MatAnel2[359][16]));
    EXPECT_EQ(lido.CentroX, 318.25);
    EXPECT_EQ(lido.Pupila.Esquerda, 0);
    EXPECT_EQ(lido.Pupila.Base, 0);
    for (int m = 0; m < VK_MERIDIANOS; ++m) ASSERT_EQ(lido.MatAng[m], original.MatAng[m]);
}

TEST(ArquivoExame, EntradaMalformadaNomeiaArquivoELinha)
{
    const vk::LinhasExame bom = vk::LinhasDoExame(exameDeExemplo());
    const struct {
        const char *caso;
        std::function<void(vk::LinhasExame &)> estraga;
        // The line where the read must report the fault, counted from 1.
        int linha;  // from 1
        const char *trecho;
    } casos[] = {
        {"truncado no cabeçalho", [](auto &l) { l.resize(5); }, 6, "cabeçalho"},
        {"truncado na matriz", [](auto &l) { l.resize(200); }, 201, "termina"},
        {"truncado no MatAng", [](auto &l) { l.resize(1000); }, 1001, "termina"},
        {"valor não numérico", [](auto &l) { l[15].replace(0, 5, "4x.00"); }, 16, "não é um número"},
        {"16 valores", [](auto &l) { l[20].resize(l[20].size() - 6); }, 21, "encontrados 16"},
        {"18 valores", [](auto &l) { l[400] += "01.00 "; }, 401, "mais de 17"},
        {"espaço duplo", [](auto &l) { l[30].insert(6, " "); }, 31, "não é um número"},
        {"sem #", [](auto &l) { l[370] = "x"; }, 371, "\"#\""},
        {"centro inválido", [](auto &l) { l[733] = "abc"; }, 734, "centro Y"},
        {"pupila inválida", [](auto &l) { l[737] = "3.5"; }, 738, "pupila"},
        {"MatAng inválido", [](auto &l) { l[1098] = ""; }, 1099, "meridiano"},
        {"valor infinito", [](auto &l) { l[12].replace(0, 5, "inf  "); }, 13, "não é um número"},
        {"potência implausível", [](auto &l) { l[11].replace(0, 5, "1e+26"); }, 12, "não é uma potência de córnea"},
        {"potência -1000", [](auto &l) { l[14] = "-1000.00 " + l[14].substr(6); }, 15, "entre -1000 e 1000 D"},
        {"centro X além de um int", [](auto &l) { l[732] = "2147483644"; }, 733, "centro X (2.14748e+09)"},
        {"centro X 1e308", [](auto &l) { l[732] = "1e308"; }, 733, "não é um ponto da imagem"},
        {"centro Y -10000", [](auto &l) { l[733] = "-10000"; }, 734, "entre -10000 e 10000 pixels"},
    };
    PastaTemporaria pasta;
    for (const auto &c : casos) {
        vk::LinhasExame linhas = bom;
        c.estraga(linhas);
        gravaPlano(pasta / "ruim.tpx", linhas);
        vk::TExame lido = exameDeExemplo();
        // A sentinel: after any failed read, CentroX must still be -7, so nothing was half written
        // into the record.
        lido.CentroX = -7;
        const auto falha = vk::LeExame(pasta / "ruim.tpx", lido);
        ASSERT_TRUE(falha) << c.caso;
        EXPECT_EQ(falha->linha, c.linha) << c.caso << ": " << falha->mensagem();
        EXPECT_NE(falha->mensagem().find(c.trecho), std::string::npos) << c.caso << ": " << falha->mensagem();
        EXPECT_NE(falha->mensagem().find("ruim.tpx"), std::string::npos);
        EXPECT_EQ(lido.CentroX, -7) << c.caso << ": a failed read leaves the record untouched";
    }
    vk::TExame lido;
    // A missing file gives an error, not an exception.
    const auto inexistente = vk::LeExame(pasta / "nao_existe.tpx", lido);
    ASSERT_TRUE(inexistente);
    EXPECT_NE(inexistente->mensagem().find("não existe"), std::string::npos);
    // A folder where the exam should be is reported, never thrown.
    fs::create_directories(pasta / "pasta.tpx");
    const auto pastaNoLugar = vk::LeExame(pasta / "pasta.tpx", lido);
    ASSERT_TRUE(pastaNoLugar);
    EXPECT_NE(pastaNoLugar->mensagem().find("não é um arquivo de exame"), std::string::npos);
}

// Bytes kept in the repository: reading them must give the values they were
// written from (powers in the first matrix, distances in the second), and
// writing those values back must give the same bytes.
TEST(ArquivoExame, ArquivoFixoLidoEGravadoByteAByte)
{
    const fs::path fixo = fs::path(VK_FONTE_TESTES) / "dados" / "exame_fixo.tpx";
    vk::TExame lido;
    const auto falha = vk::LeExame(fixo, lido);
    ASSERT_FALSE(falha) << falha->mensagem();
    EXPECT_EQ(lido.Cabecalho[vk::kNomePaciente], "Fixo de Teste Araújo");
    EXPECT_EQ(lido.Cabecalho[vk::kOlho], vk::kOlhoEsquerdo);
    EXPECT_EQ(lido.Cabecalho[vk::kObservacoes], "Observação € fixa");
    const struct {
        int m, j;
        double potencia, distancia;
    } pontos[] = {{0, 0, 40.00, 10.00}, {0, 16, 44.00, 234.00}, {7, 0, 47.00, 10.07}, {359, 16, 51.00, 234.09}};
    for (const auto &p : pontos) {
        EXPECT_DOUBLE_EQ(lido.MatAnel1[p.m][p.j], p.potencia) << p.m << "," << p.j;
        EXPECT_DOUBLE_EQ(lido.MatAnel2[p.m][p.j], p.distancia) << p.m << "," << p.j;
    }
    EXPECT_EQ(lido.CentroX, 321.5);
    EXPECT_EQ(lido.CentroY, 239.25);
    EXPECT_EQ(lido.Pupila.Esquerda, 280);
    EXPECT_EQ(lido.Pupila.Base, 281);
    EXPECT_EQ(lido.MatAng[0], 16);
    EXPECT_EQ(lido.MatAng[359], 12);

    PastaTemporaria pasta;
    ASSERT_FALSE(vk::GravaExame(pasta / "copia.tpx", lido));
    // Writing the values back gives the stored bytes exactly, scrambling and number formatting
    // included.
    EXPECT_EQ(leBytes(pasta / "copia.tpx"), leBytes(fixo));
}

// What is not a whole exam file is refused with a reason, quickly, and
// without reading more than an exam can hold.
TEST(ArquivoExame, ArquivoCortadoGrandeOuQueNaoEArquivoERecusado)
{
    PastaTemporaria pasta;
    ASSERT_FALSE(vk::GravaExame(pasta / "bom.tpx", exameDeExemplo()));
    const std::string bom = leBytes(pasta / "bom.tpx");

    // The last value lost its last digit and its line end: "16" would read as "1".
    gravaBytes(pasta / "cortado.tpx", bom.substr(0, bom.size() - 3));
    // 2 MB of line breaks.
    gravaBytes(pasta / "enorme.tpx", std::string(2u << 20, '\n'));
    ::mkfifo((pasta / "fifo.tpx").c_str(), 0600);

    const struct {
        fs::path arquivo;
        int linha;
        const char *trecho;
    } casos[] = {
        {pasta / "cortado.tpx", 1099, "no meio desta linha"},
        {pasta / "enorme.tpx", 0, "grande demais"},
        {pasta / "fifo.tpx", 0, "não é um arquivo de exame"},
        {"/dev/zero", 0, "não é um arquivo de exame"},
    };
    for (const auto &c : casos) {
        vk::TExame lido;
        const auto falha = vk::LeExame(c.arquivo, lido);
        ASSERT_TRUE(falha) << c.arquivo;
        EXPECT_EQ(falha->linha, c.linha) << falha->mensagem();
        EXPECT_NE(falha->mensagem().find(c.trecho), std::string::npos) << falha->mensagem();
        // Every read failure starts its message from the same wording about reading the exam.
        EXPECT_NE(falha->mensagem().find("ler o exame"), std::string::npos);
    }
}

// The reader takes only lines the writer could have written: a line longer
// than a file line holds was cut on reading ("157.43" read as "1"), and a
// header with a control character was opened but its notes could never be
// saved again.
TEST(ArquivoExame, LinhaQueOGravadorNaoEscreveERecusadaComSeuNumero)
{
    const vk::LinhasExame bom = vk::LinhasDoExame(exameDeExemplo());
    const struct {
        const char *caso;
        std::function<void(vk::LinhasExame &)> muda;
        // Otherwise, the 1-based line of the expected refusal.
        int linha;  // 0: read, and saved again with new notes
        const char *trecho;
    } casos[] = {
        {"matriz com 300 caracteres", [](auto &l) { l[10] = std::string(300 - l[10].size(), '0') + l[10]; }, 11,
         "a linha tem 300 caracteres"},
        {"cabeçalho com controle", [](auto &l) { l[0] = "Nome\x01\x1b[31m Controle"; }, 1,
         "caractere de controle (código 1)"},
        {"controle após o exame", [](auto &l) { l.push_back("fim\x02"); }, 1100, "código 2"},
        {"cabeçalho com 256 caracteres", [](auto &l) { l[8] = std::string(256, 'a'); }, 9, "no máximo 255"},
        {"cabeçalho com tabulação e 255 caracteres", [](auto &l) { l[8] = "a\tb" + std::string(252, 'c'); }, 0, ""},
    };
    PastaTemporaria pasta;
    const fs::path arquivo = pasta / "linha.tpx";
    for (const auto &c : casos) {
        vk::LinhasExame linhas = bom;
        c.muda(linhas);
        // Scrambled as the writer does, but never cut.
        std::string bytes;
        for (const auto &l : linhas) {
            // Each byte is XORed with 0x17 and each line ends with an unscrambled CR LF, without
            // the writer's checks, so lines the writer would refuse reach the file.
            for (const char ch : l) bytes += static_cast<char>(static_cast<unsigned char>(ch) ^ 0x17);
            bytes += "\r\n";
        }
        gravaBytes(arquivo, bytes);
        vk::TExame lido;
        vk::LinhasExame lidas;
        const auto falha = vk::LeExame(arquivo, lido, &lidas);
        if (c.linha == 0) {
            ASSERT_FALSE(falha) << c.caso << ": " << falha->mensagem();
            // The raw lines are changed directly, at the diagnosis index, and saved with
            // GravaLinhasExame.
            lidas[vk::kDiagnostico] = "nova nota";
            const auto gravacao = vk::GravaLinhasExame(arquivo, lidas);
            EXPECT_FALSE(gravacao) << c.caso << ": " << gravacao->mensagem();
            continue;
        }
        ASSERT_TRUE(falha) << c.caso;
        EXPECT_EQ(falha->linha, c.linha) << c.caso << ": " << falha->mensagem();
        EXPECT_NE(falha->mensagem().find(c.trecho), std::string::npos) << c.caso << ": " << falha->mensagem();
    }
}

TEST(ArquivoExame, MensagemNaoRepeteCaracteresDeControle)
{
    PastaTemporaria pasta;
    vk::LinhasExame linhas = vk::LinhasDoExame(exameDeExemplo());
    linhas[10].insert(3, "\x17");  // invisible in a terminal: "44.33" looked valid
    // The file name holds an ESC byte. The message must show it as "?" and must drop the 0x17
    // inserted into the matrix line.
    gravaPlano(pasta / "a\x1b[31m.tpx", linhas);
    vk::TExame lido;
    const auto falha = vk::LeExame(pasta / "a\x1b[31m.tpx", lido);
    ASSERT_TRUE(falha);
    const std::string texto = falha->mensagem();
    EXPECT_EQ(texto.find('\x17'), std::string::npos) << texto;
    EXPECT_EQ(texto.find('\x1b'), std::string::npos) << texto;
    EXPECT_NE(texto.find("a?[31m.tpx"), std::string::npos) << texto;
}

// A save replaces the exam the way the operator left it: same permissions,
// through a link to the real file, never over a read-only file or something
// that is not a file, never into a folder that does not exist; and a failed
// save says it could not write.
TEST(ArquivoExame, GravacaoRespeitaOQueEstaNoLugar)
{
    PastaTemporaria pasta;
    const vk::TExame exame = exameDeExemplo();

    ASSERT_FALSE(vk::GravaExame(pasta / "privado.tpx", exame));
    // Owner read and write only; the replaced file must keep exactly these permissions.
    fs::permissions(pasta / "privado.tpx", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_FALSE(vk::GravaExame(pasta / "privado.tpx", exame));
    EXPECT_EQ(fs::status(pasta / "privado.tpx").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    ASSERT_FALSE(vk::GravaExame(pasta / "alvo.tpx", exame));
    // A relative link. Saving through it must write the target and leave the link a link.
    fs::create_symlink("alvo.tpx", pasta / "atalho.tpx");
    vk::TExame outro = exame;
    outro.CentroX = 100;
    ASSERT_FALSE(vk::GravaExame(pasta / "atalho.tpx", outro));
    EXPECT_TRUE(fs::is_symlink(pasta / "atalho.tpx"));
    vk::TExame lido;
    ASSERT_FALSE(vk::LeExame(pasta / "alvo.tpx", lido));
    EXPECT_EQ(lido.CentroX, 100);

    ASSERT_FALSE(vk::GravaExame(pasta / "leitura.tpx", exame));
    // Read-only for owner and group. The save is refused, the message says it could not write and
    // that the file is read-only, and the content stays as it was.
    fs::permissions(pasta / "leitura.tpx", fs::perms::owner_read | fs::perms::group_read);
    const std::string antes = leBytes(pasta / "leitura.tpx");
    const auto somenteLeitura = vk::GravaExame(pasta / "leitura.tpx", outro);
    ASSERT_TRUE(somenteLeitura);
    EXPECT_NE(somenteLeitura->mensagem().find("Não foi possível gravar o exame"), std::string::npos);
    EXPECT_NE(somenteLeitura->mensagem().find("somente leitura"), std::string::npos);
    EXPECT_EQ(leBytes(pasta / "leitura.tpx"), antes);

    // A missing folder is an error and is not created.
    const auto semPasta = vk::GravaExame(pasta / "nova" / "x.tpx", exame);
    ASSERT_TRUE(semPasta);
    EXPECT_FALSE(fs::exists(pasta / "nova"));

    // Near the file system's 255-byte limit the name still saves.
    const std::string longo = std::string(251, 'n') + ".tpx";
    EXPECT_FALSE(vk::GravaExame(pasta / longo, exame));
}
