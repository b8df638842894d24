// The calibration's least-squares coefficients file.
#include "Coeficientes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class Coeficientes : public ::testing::Test {
public:
    void SetUp() override
    {
        pasta_ = fs::temp_directory_path() / ("vk_coef_" + std::to_string(::getpid()));
        // Clearing first removes a folder left by an earlier run with the same pid, so stale
        // sphere files cannot reach the fit.
        fs::remove_all(pasta_);
        fs::create_directories(pasta_);
    }
    void TearDown() override { fs::remove_all(pasta_); }

    void Escreve(const std::string &nome, const std::string &texto)
    {
        std::ofstream(pasta_ / nome, std::ios::binary) << texto;
    }
    // Sphere files whose row r holds x such that y = a_r + b_r x exactly.
    void EsferasExatas(int linhas, const char *separador = ".")
    {
        // One value per sphere, written as each file's first line; the following lines give one x
        // per row.
        const double y[4] = {43.66, 41.93, 40.47, 37.88};
        for (int e = 0; e < 4; ++e) {
            std::ostringstream s;
            // With 17 significant digits the written x reads back exactly, so the fit recovers a
            // and b to near machine precision.
            s.precision(17);
            s << y[e] << "\r\n";
            // Example: sphere 1, row 2 writes x = (43.66 - 2) / 1.02 ≈ 40.843, and 2 + 1.02 ×
            // 40.843 gives back 43.66; the four spheres' points of one row lie on one line, so the
            // fit is exact.
            for (int r = 1; r <= linhas; ++r) s << (y[e] - r) / (1 + 0.01 * r) << "\r\n";  // a = r, b = 1 + 0.01 r
            std::string t = s.str();
            if (std::string(separador) == ",")
                for (char &c : t)
                    if (c == '.') c = ',';
            Escreve(std::to_string(e + 1) + ".txt", t);
        }
    }
    // getline splits on '\n' only, so each CRLF line keeps its '\r' at the end, which the tests
    // check.
    std::vector<std::string> LinhasCoef()
    {
        std::ifstream f(pasta_ / "Coef.txt", std::ios::binary);
        std::vector<std::string> linhas;
        std::string l;
        while (std::getline(f, l)) linhas.push_back(l);
        return linhas;
    }

    fs::path pasta_;
};

}  // namespace

TEST_F(Coeficientes, AjustaARetaDeCadaLinha)
{
    struct Caso {
        int linhas;
        const char *separador;
    };
    // Sixteen rows with dots and with commas, twenty rows (more than are kept) and three rows
    // (fewer).
    for (const Caso c : {Caso{16, "."}, Caso{16, ","}, Caso{20, "."}, Caso{3, "."}}) {
        EsferasExatas(c.linhas, c.separador);
        vk::TabelaCoeficientes t;
        ASSERT_FALSE(vk::CalculaCoeficientes(pasta_, &t)) << c.linhas;
        const auto linhas = LinhasCoef();
        ASSERT_EQ(linhas.size(), 32u) << "Coef.txt always holds 16 pairs";
        for (int r = 1; r <= 16; ++r) {
            // Rows the sphere files lack must come out as zero in the table.
            const bool lida = r <= c.linhas;
            EXPECT_NEAR(t[r - 1].a, lida ? r : 0, 1e-6) << c.linhas << " linha " << r;
            EXPECT_NEAR(t[r - 1].b, lida ? 1 + 0.01 * r : 0, 1e-8) << c.linhas << " linha " << r;
            // Each a line ends in CRLF and uses a dot even when the input used commas.
            EXPECT_EQ(linhas[2 * (r - 1)].back(), '\r');
            EXPECT_EQ(linhas[2 * (r - 1)].find(','), std::string::npos);
            EXPECT_NEAR(std::atof(linhas[2 * (r - 1) + 1].c_str()), t[r - 1].b, 1e-12);
        }
    }
}

TEST_F(Coeficientes, ErroDeixaOArquivoAnteriorIntacto)
{
    struct Caso {
        const char *nome;
        std::function<void(Coeficientes &)> estraga;
        const char *arquivo;
    };
    // Each case spoils one file of a good set; arquivo is the sphere file the error must name.
    const std::vector<Caso> casos = {
        {"esfera faltando", [](Coeficientes &t) { fs::remove(t.pasta_ / "3.txt"); }, "3.txt"},
        {"valor não numérico", [](Coeficientes &t) { t.Escreve("2.txt", "41.93\r\n40.1\r\nabc\r\n"); }, "2.txt"},
        {"esfera mais curta", [](Coeficientes &t) { t.Escreve("4.txt", "37.88\r\n36.0\r\n"); }, "4.txt"},
        {"esfera vazia", [](Coeficientes &t) { t.Escreve("1.txt", ""); }, "1.txt"},
        {"linha constante", [](Coeficientes &t) {
             // Every file gives row 1 the same x, 42, so the four points share one x and no line
             // fits them.
             for (int e = 1; e <= 4; ++e) t.Escreve(std::to_string(e) + ".txt", std::to_string(40 + e) + "\r\n42\r\n");
         }, "1.txt"},
    };
    for (const auto &c : casos) {
        EsferasExatas(16);
        // This earlier Coef.txt must survive every failed run unchanged.
        Escreve("Coef.txt", "anterior\r\n");
        c.estraga(*this);
        const auto erro = vk::CalculaCoeficientes(pasta_);
        ASSERT_TRUE(erro) << c.nome;
        EXPECT_EQ(erro->arquivo.filename(), c.arquivo) << c.nome;
        EXPECT_FALSE(erro->mensagem().empty());
        ASSERT_EQ(LinhasCoef().size(), 1u) << c.nome;
        EXPECT_EQ(LinhasCoef()[0], "anterior\r") << c.nome;
        EXPECT_FALSE(fs::exists(pasta_ / "Coef.txt.tmp")) << c.nome;
    }
}
