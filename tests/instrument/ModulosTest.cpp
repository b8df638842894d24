// The two modules through their exported entries, loaded by path as the
// program loads them.
#include "Cenas.h"
#include "Exportacoes.h"
#include "Imagem.h"
#include "Modulo.h"

#include "vkfluxo.hpp"
#include "vkmodulo.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <unistd.h>

using namespace vk::instrumento;
using vk::FluxoMemoria;
using vk::instrumento::teste::Renderizada;

namespace {

// Opened through the program's own loader.
class Modulo {
public:
    // Opens the module at the given path through vk::Modulo::Abre; carregado() reports whether
    // that open succeeded, and the first test asserts it for both modules before using any entry.
    explicit Modulo(const char *caminho) : m_(vk::Modulo::Abre(caminho)) {}
    // Looks up an exported entry by name and hands it back as the function-pointer type F; Motivo
    // and the Info loop compare the result against null before calling it.
    template <class F> F entrada(const char *nome) const { return m_.Entrada<F>(nome); }
    bool carregado() const { return static_cast<bool>(m_); }

private:
    vk::Modulo m_;
};

// Sentinel starting values (cx = -7, every ang entry -99) let a test see whether ProcessaImagem
// wrote anything: after a refused picture both must still hold them.
struct Saidas {
    double cx = -7, cy = -7;
    TMatrizAngAnel anel1{}, anel2{};
    TMatrizAng ang{};
    TPupila pupila{};
    Saidas() { std::fill(std::begin(ang), std::end(ang), -99); }
};

// One ProcessaImagem call over an in-memory copy of the BMP bytes; fator defaults to 0.024, and
// the return value is compared against 1, which every test treats as success.
int Processa(const Modulo &m, const std::vector<std::uint8_t> &bmp, Saidas &s, double fator = 0.024)
{
    auto f = m.entrada<TProcessaImagem>("ProcessaImagem");
    FluxoMemoria fluxo(bmp);
    // Leaving the stream at its end means a module that read from the caller's position instead of
    // rewinding would see no bytes and fail.
    fluxo.fluxo()->Posiciona(fluxo.fluxo(), 0, VK_ORIGEM_FIM);  // the module rewinds
    return f(nullptr, fluxo.fluxo(), &s.cx, &s.cy, &s.anel2, &s.ang, &s.anel1, &s.pupila, fator);
}

// The module's word on its last ProcessaImagem call.
std::string Motivo(const Modulo &m)
{
    // Reads back the module's reason string; the parenthesised texts are this helper's own
    // failures, which is why the refusal check demands a reason with no '(' in it.
    auto f = m.entrada<TMotivoProcessamento>("MotivoProcessamento");
    if (!f) return "(sem MotivoProcessamento)";
    FluxoMemoria saida;
    if (f(saida.fluxo()) != 1) return "(MotivoProcessamento falhou)";
    saida.rebobina();
    const auto linhas = vk::leLinhas(saida.fluxo());
    // No lines written gives an empty string, which the clean reading at the end of the refusal
    // test expects.
    return linhas.empty() ? std::string() : linhas.front();
}

// Fills an l by a grey picture (640 by 480 by default) row by row; the noise case relies on this
// fixed order, because its generator is stateful and seeded with 3, so the same pixels come out on
// every run.
Imagem Preenchida(const std::function<std::uint8_t(int, int)> &valor, int l = 640, int a = 480)
{
    Imagem img(l, a);
    for (int y = 0; y < a; ++y)
        for (int x = 0; x < l; ++x) img.at(x, y) = valor(x, y);
    return img;
}

// Points the processing module at a data folder for the test's duration.
class PastaDados {
public:
    // The process id in the folder name keeps concurrent runs apart; the Calibração subfolder is
    // where coef() points, and setenv's last argument 1 overwrites any value already set.
    explicit PastaDados(const std::string &nome)
        : pasta_(std::filesystem::temp_directory_path() / (nome + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(pasta_ / "Calibração");
        setenv("VK_DADOS_INSTRUMENTO", pasta_.c_str(), 1);
    }
    // Unsets the variable instead of restoring an earlier value, then deletes the folder together
    // with any Coef.txt written into it.
    ~PastaDados()
    {
        unsetenv("VK_DADOS_INSTRUMENTO");
        std::filesystem::remove_all(pasta_);
    }
    std::filesystem::path coef() const { return pasta_ / "Calibração" / "Coef.txt"; }

private:
    std::filesystem::path pasta_;
};

}  // namespace

class Modulos : public ::testing::Test {
protected:
    // Both modules are opened afresh for each test from the paths the build supplies.
    Modulo processamento{VK_MODULO_PROCESSAMENTO_TESTE};
    Modulo captura{VK_MODULO_CAPTURA_TESTE};
};

TEST_F(Modulos, ExportamAsEntradasDoContrato)
{
    ASSERT_TRUE(processamento.carregado());
    ASSERT_TRUE(captura.carregado());
    // Exactly the contract's C names, found in the module itself; the shared
    // library inside stays inside, so that two modules loaded together do not
    // bind to each other's copy.
    const struct {
        const Modulo *modulo;
        const char *arquivo;
        std::set<std::string> entradas;
    } casos[] = {
        {&processamento, VK_MODULO_PROCESSAMENTO_TESTE, {"ProcessaImagem", "ProcessaEsfera", "MotivoProcessamento", "Info"}},
        {&captura, VK_MODULO_CAPTURA_TESTE, {"Digitalizar", "DigitalizarModelo", "Info"}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.arquivo);
        const auto exportadas = ::teste::Exportacoes(c.arquivo);
        ASSERT_TRUE(exportadas);
        // The C names exported must equal the contract set exactly, with no extra and none
        // missing.
        EXPECT_EQ(::teste::NomesC(*exportadas), c.entradas);
        EXPECT_EQ(::teste::NomesDoProjeto(*exportadas), std::set<std::string>{});
        for (const auto &nome : c.entradas)
            EXPECT_EQ(::teste::ArquivoDe(c.modulo->entrada<void *>(nome.c_str())), std::filesystem::canonical(c.arquivo))
                << nome;
    }
    // Each module's Info must succeed and write at least two lines.
    for (const Modulo *m : {&processamento, &captura}) {
        FluxoMemoria saida;
        const auto info = m->entrada<TInfo>("Info");
        ASSERT_NE(info, nullptr);
        ASSERT_EQ(info(saida.fluxo()), 1);
        EXPECT_GE(vk::leLinhas(saida.fluxo()).size(), 2u);
    }
}

TEST_F(Modulos, EntradaRuimFalhaSemTocarNasSaidas)
{
    std::mt19937 gerador(3);
    const auto bom = CodificaBmp(Renderizada("esfera:7.8"));
    const Imagem &olho = Renderizada("esfera:7.8");
    struct Caso {
        const char *nome;
        std::vector<std::uint8_t> bmp;
    };
    // Cases range from byte streams that are not a picture (empty, nine bytes, half a file, 5000
    // bytes of 0xAB) to well-formed BMPs with no usable rings, plus the eye sampled at every other
    // pixel into 320 by 240 and the eye cropped to 600 pixels wide.
    const std::vector<Caso> casos = {
        {"vazio", {}},
        {"nove bytes", std::vector<std::uint8_t>(bom.begin(), bom.begin() + 9)},
        {"truncado", std::vector<std::uint8_t>(bom.begin(), bom.begin() + bom.size() / 2)},
        {"lixo", std::vector<std::uint8_t>(5000, 0xAB)},
        {"preto", CodificaBmp(Imagem(640, 480, 0))},
        {"cinza", CodificaBmp(Imagem(640, 480, 128))},
        {"ruído", CodificaBmp(Preenchida([&](int, int) { return static_cast<std::uint8_t>(gerador() & 0xff); }))},
        {"degradê", CodificaBmp(Preenchida([](int x, int y) { return static_cast<std::uint8_t>((x + y) / 5); }))},
        {"xadrez", CodificaBmp(Preenchida([](int x, int y) { return static_cast<std::uint8_t>(((x / 16 + y / 16) % 2) * 200); }))},
        {"listras", CodificaBmp(Preenchida([](int x, int) { return static_cast<std::uint8_t>((x / 5) % 2 * 200); }))},
        {"disco claro", CodificaBmp(Preenchida([](int x, int y) { return std::hypot(x - 320, y - 240) < 100 ? 220 : 30; }))},
        {"olho reduzido", CodificaBmp(Preenchida([&](int x, int y) { return olho.at(2 * x, 2 * y); }, 320, 240))},
        {"olho cortado", CodificaBmp(Preenchida([&](int x, int y) { return olho.at(x, y); }, 600, 480))},
    };
    for (const auto &c : casos) {
        Saidas s;
        EXPECT_NE(Processa(processamento, c.bmp, s), 1) << c.nome;
        EXPECT_EQ(s.cx, -7) << c.nome;
        EXPECT_EQ(s.ang[0], -99) << c.nome;
        // The refusal carries its reason across the contract.
        const std::string motivo = Motivo(processamento);
        EXPECT_FALSE(motivo.empty()) << c.nome;
        EXPECT_EQ(motivo.find('('), std::string::npos) << c.nome << ": " << motivo;
    }
    // Control case: the intact picture succeeds, and the reason is then empty, so the reason
    // reflects only the most recent call.
    Saidas s;
    ASSERT_EQ(Processa(processamento, bom, s), 1);
    EXPECT_EQ(Motivo(processamento), "") << "a clean reading has nothing to report";
}

TEST_F(Modulos, OlhoViraMatrizesNaConvencaoDosMeridianos)
{
    // A keratoconus below the centre: the steep rows are the data meridians
    // that point down on screen (90 and around), not up (270).
    Saidas s;
    ASSERT_EQ(Processa(processamento, CodificaBmp(Renderizada("ceratocone:7.7,0.03,0.8,0,-1.0")), s), 1);
    // y grows downward on screen, so cy above 240 puts the detected centre below the middle, as
    // the cone's offset asks.
    EXPECT_NEAR(s.cx, 320, 1.0);
    EXPECT_GT(s.cy, 240);
    int completos = 0;
    // A meridian counts as complete when ang reports 16 rings; at least 340 of the 360 must be.
    for (int m = 0; m < 360; ++m) completos += s.ang[m] == 16;
    EXPECT_GE(completos, 340);
    // Index 89 is meridian 90 and 269 is meridian 270: the lower meridian must read over 1.0 more
    // in anel1, with its ring in anel2 lying nearer the centre.
    EXPECT_GT(s.anel1[89][6], s.anel1[269][6] + 1.0);
    EXPECT_LT(s.anel2[89][6], s.anel2[269][6]);
    ASSERT_GE(s.ang[0], 5) << "meridian 1 must hold rings for the next check to mean anything";
    // Along meridian 1, anel2 must rise strictly from ring 0 up to ring ang[0].
    for (int j = 1; j <= s.ang[0]; ++j) EXPECT_GT(s.anel2[0][j], s.anel2[0][j - 1]);
    EXPECT_GT(s.pupila.Esquerda + s.pupila.Topo, 0);
}

TEST_F(Modulos, CalibracaoDaPastaDeDadosCorrigeAPotencia)
{
    const auto bmp = CodificaBmp(Renderizada("esfera:8.0"));
    Saidas fisica, corrigida;
    {
        // With an empty data folder there is no Coef.txt, so this run gives the uncorrected
        // reading the next block is compared against.
        PastaDados semCalibracao("vk_sem_calibracao_");
        ASSERT_EQ(Processa(processamento, bmp, fisica), 1);
    }
    {
        PastaDados dados("vk_calibracao_");
        std::ofstream coef(dados.coef(), std::ios::binary);
        // Sixteen records of two lines each; with b = 1, the check below expects each power to
        // move by a alone.
        for (int r = 0; r < 16; ++r) coef << "1,5\r\n" << "1\r\n";  // a comma writer: a = 1.5, b = 1
        coef.close();
        ASSERT_EQ(Processa(processamento, bmp, corrigida), 1);
    }
    // Samples every 17th meridian (0, 17, up to 357) and requires at least five rings on each, so
    // the 1.5 D shift is checked on real ring data.
    for (int m = 0; m < 360; m += 17) {
        ASSERT_GE(fisica.ang[m], 5) << "meridian " << m + 1;
        // Example: a ring reading 43.27 without calibration must read 44.77 with it, to within
        // 1e-9.
        for (int j = 0; j <= fisica.ang[m]; ++j) EXPECT_NEAR(corrigida.anel1[m][j] - fisica.anel1[m][j], 1.5, 1e-9);
    }
}

TEST_F(Modulos, ProgramaIndicaAPastaDeDadosPeloIni)
{
    // As installed: no environment override, DIRCT of the INI beside the
    // running program, here relative to it.
    unsetenv("VK_DADOS_INSTRUMENTO");
    // The folder holding the running test executable, resolved through the Linux /proc link; the
    // INI is written there because the program looks for it beside itself.
    const auto programa = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const auto ini = programa / "VK7315.INI";
    // Refuses to run if an INI is already there, so an installed file is never overwritten or
    // deleted.
    ASSERT_FALSE(std::filesystem::exists(ini));
    const std::string relativa = "dados_teste_" + std::to_string(::getpid());
    std::filesystem::create_directories(programa / relativa / "Calibração");
    std::ofstream(ini, std::ios::binary) << "[VK7315]\r\nFATORCORRECAO=0.024\r\n[DIRETORIOS]\r\nDIRCT=" << relativa
                                         << "\r\nEXAMES=x\r\n";
    {
        std::ofstream coef(programa / relativa / "Calibração" / "Coef.txt", std::ios::binary);
        // Here a = -2 and b = 1, so the INI-located calibration should lower each power by 2 D.
        for (int r = 0; r < 16; ++r) coef << "-2\r\n1\r\n";
    }
    const auto bmp = CodificaBmp(Renderizada("esfera:8.0"));
    Saidas comIni;
    // The result is only asserted after the INI and folder are removed, because a failing ASSERT
    // returns at once and would leave them behind.
    const int resultado = Processa(processamento, bmp, comIni);
    std::filesystem::remove(ini);
    Saidas semIni;
    // With the INI gone and no environment override, no calibration is found, giving the baseline
    // the -2 D difference is measured against.
    ASSERT_EQ(Processa(processamento, bmp, semIni), 1);
    std::filesystem::remove_all(programa / relativa);
    ASSERT_EQ(resultado, 1);
    EXPECT_NEAR(comIni.anel1[0][5] - semIni.anel1[0][5], -2.0, 1e-9);
}

TEST_F(Modulos, EsferaEscreveReferenciaEDezesseisLinhas)
{
    auto esfera = processamento.entrada<TProcessaEsfera>("ProcessaEsfera");
    const auto bmp = CodificaBmp(Renderizada("esfera:7.73", 100));
    FluxoMemoria imagem(bmp), saida;
    // The reference radius is passed with a decimal comma, "7,73".
    ASSERT_EQ(esfera(nullptr, imagem.fluxo(), "7,73", saida.fluxo(), 0.024), 1);
    const auto linhas = vk::leLinhas(saida.fluxo());
    ASSERT_EQ(linhas.size(), 17u);
    // The first line is the reference power, 337.5 / 7.73 = 43.6611; the 16 lines after it must
    // each lie within 0.5 D of it.
    EXPECT_EQ(linhas[0], "43.6611");
    for (size_t i = 1; i < linhas.size(); ++i) EXPECT_NEAR(std::atof(linhas[i].c_str()), 43.66, 0.5) << i;

    // Empty, non-numeric, semicolon-separated, 99 and negative radii must each be refused with
    // nothing written to the output stream.
    for (const char *raio : {"", "abc", "7;73", "99", "-7,73"}) {
        FluxoMemoria img(bmp), out;
        EXPECT_NE(esfera(nullptr, img.fluxo(), raio, out.fluxo(), 0.024), 1) << raio;
        EXPECT_EQ(out.tamanho(), 0) << raio;
    }
    FluxoMemoria preto(CodificaBmp(Imagem(640, 480, 0))), out;
    EXPECT_NE(esfera(nullptr, preto.fluxo(), "7,73", out.fluxo(), 0.024), 1);
}

TEST_F(Modulos, DigitalizarCapturaOuCancelaNoDialogo)
{
    auto digitalizar = captura.entrada<TDigitalizar>("Digitalizar");
    ASSERT_NE(digitalizar, nullptr);
    QWidget janela;
    struct Caso {
        const char *botao;
        bool imagem;
    };
    for (const Caso c : {Caso{"btnCapturar", true}, Caso{"btnCancelar", false}}) {
        double raioNoDialogo = 0;
        // Digitalizar blocks in its modal dialog, so this timer fires inside that loop, checks the
        // dialog is parented to the passed window, reads the radius shown and clicks the chosen
        // button; a failed ASSERT here leaves only the lambda.
        QTimer::singleShot(50, [&] {
            QWidget *dialogo = QApplication::activeModalWidget();
            ASSERT_NE(dialogo, nullptr);
            EXPECT_EQ(dialogo->parentWidget(), &janela);
            if (auto *raio = dialogo->findChild<QDoubleSpinBox *>("spnRaio1")) raioNoDialogo = raio->value();
            auto *botao = dialogo->findChild<QPushButton *>(c.botao);
            ASSERT_NE(botao, nullptr);
            botao->click();
        });
        FluxoMemoria frontal, lateral;
        digitalizar(reinterpret_cast<VKHandle>(&janela), frontal.fluxo(), lateral.fluxo(), 1,
                    "Digitalizando Esfera (8,34)");
        // The radius written as 8,34 in the title must reach spnRaio1 as 8.34, whichever button
        // closes the dialog.
        EXPECT_DOUBLE_EQ(raioNoDialogo, 8.34) << c.botao;
        if (c.imagem) {
            // The calibration's sphere is the calibrator's ball (no pupil
            // behind it), the same picture the tools calibrate with.
            using TModelo = int32_t (*)(const char *, VKFluxo *, VKFluxo *, uint32_t);
            auto modelo = captura.entrada<TModelo>("DigitalizarModelo");
            ASSERT_NE(modelo, nullptr);
            FluxoMemoria bola;
            ASSERT_EQ(modelo(ModeloEsferaCalibracao("8.34").c_str(), bola.fluxo(), nullptr, 1), 1);
            // The captured frontal picture must be byte-identical to the calibration model
            // rendered directly through DigitalizarModelo.
            EXPECT_TRUE(frontal.dados() == bola.dados());
            const auto img = DecodificaBmp(frontal.dados().data(), frontal.dados().size());
            ASSERT_TRUE(img);
            EXPECT_EQ(img->largura, 640);
            EXPECT_GE(lateral.tamanho(), 10);
            Saidas s;
            EXPECT_EQ(Processa(processamento, frontal.dados(), s), 1);
        } else {
            // Cancelling must write nothing to either stream.
            EXPECT_EQ(frontal.tamanho(), 0);
            EXPECT_EQ(lateral.tamanho(), 0);
        }
    }
}
