/*
 * Drives the module loaders and the calls built on them (capture, ring detection, map and
 * thumbnail, calibration sphere, multi-exam) against small test modules. The Registro fixture
 * points VK_TESTE_REGISTRO at a per-process file, and each module call appends one line to it. A
 * test then compares those lines with the arguments it passed, and the exam from exame() supplies
 * the known values that appear in them.
 */
#include "Carregadores.h"
#include "Sequencias.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

fs::path modulo(const std::string &nome) { return fs::path(VK_MODULOS_TESTE_DIR) / (nome + ".so"); }

// Collects what the test modules record of their calls.
class Registro : public ::testing::Test {
protected:
    // The log is removed first, so lines left by an earlier run never reach chamadas(). The
    // variable is set before any module is called.
    void SetUp() override
    {
        arquivo_ = fs::temp_directory_path() / ("vkregistro_" + std::to_string(::getpid()) + ".txt");
        fs::remove(arquivo_);
        setenv("VK_TESTE_REGISTRO", arquivo_.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("VK_TESTE_REGISTRO");
        fs::remove(arquivo_);
        for (const auto &p : criados_) fs::remove_all(p);
    }
    // Returns an empty list if no module wrote anything and the file was never created.
    std::vector<std::string> chamadas() const
    {
        std::vector<std::string> linhas;
        std::ifstream f(arquivo_);
        for (std::string l; std::getline(f, l);) linhas.push_back(l);
        return linhas;
    }
    // Returns the same folder on every call in one process. Each call registers it, so TearDown
    // removes it after the test.
    fs::path pasta()
    {
        auto p = fs::temp_directory_path() / ("vkmulti_" + std::to_string(::getpid()));
        fs::create_directories(p);
        criados_.push_back(p);
        return p;
    }

private:
    fs::path arquivo_;
    std::vector<fs::path> criados_;
};

// Each field has a distinct value, so it can be found in a log line: centre 320.5 and 241, ring
// cells with the given power and 9.5, angle 7, and left pupil edge 1. The nine-field header
// carries the name first.
vk::TExame exame(double potencia, const std::string &nome)
{
    vk::TExame e;
    e.Cabecalho = {nome, "", "1", vk::kOlhoEsquerdo, "01/02/2003", "04:05:06", "Dr. X", "", ""};
    e.CentroX = 320.5;
    e.CentroY = 241;
    e.MatAnel1[0][0] = potencia;
    e.MatAnel2[0][0] = 9.5;
    e.MatAng[0] = 7;
    e.Pupila = {1, 2, 3, 4};
    return e;
}

}  // namespace

TEST_F(Registro, CarregadoresExigemAsEntradasObrigatorias)
{
    const struct {
        bool (*carrega)(const fs::path &);
        const char *modulo;
        bool esperado;
    } casos[] = {
        {vk::CarregaCaptura, "captura_ok", true},
        {vk::CarregaCaptura, "proc_ok", false},
        {vk::CarregaCaptura, "nao_existe", false},
        {vk::CarregaProcessamento, "proc_ok", true},
        {vk::CarregaProcessamento, "proc_sem_esfera", false},  // refused by every caller
        {vk::CarregaMapa, "mapa_ok", true},
        {vk::CarregaMapa, "mapa_sem_visualizar", true},
        {vk::CarregaMapa, "mapa_versao2", false},  // speaks a contract we do not know
        {vk::CarregaMapa, "mapas_ok", false},
        {vk::CarregaMapas, "mapas_ok", true},
        {vk::CarregaMapas, "mapa_ok", false},
    };
    // Each loader accepts only a module with the entries its slot needs. A module built for
    // another slot, a missing file, or a map module of contract version 2 is refused.
    for (const auto &c : casos) EXPECT_EQ(c.carrega(modulo(c.modulo)), c.esperado) << c.modulo;
    ASSERT_TRUE(vk::CarregaMapa(modulo("mapa_sem_visualizar")));
    EXPECT_EQ(vk::Mapa().Visualizar, nullptr);
    EXPECT_NE(vk::Mapa().ProcessaMapa, nullptr);
    EXPECT_FALSE(vk::CarregaMapa(modulo("nao_existe")));
    // The failed load left the map slot empty, even though the previous load had succeeded.
    EXPECT_EQ(vk::Mapa().ProcessaMapa, nullptr) << "a load replaces the slot, also when it fails";
    vk::LiberaCaptura();
    vk::LiberaProcessamento();
    vk::LiberaMapa();
    vk::LiberaMapas();
    EXPECT_FALSE(vk::Mapa().Biblioteca);
    EXPECT_FALSE(vk::CarregaInfo(modulo("mapa_ok"), 3));
    EXPECT_FALSE(vk::CarregaInfo(modulo("mapa_ok"), 2));
    // For mapa_ok, CarregaInfo succeeds only with kind 1 of the kinds 1 to 3.
    EXPECT_TRUE(vk::CarregaInfo(modulo("mapa_ok"), 1));
    vk::LiberaInfo();

    // A bare file name is a file of the current folder.
    const fs::path antes = fs::current_path();
    // The bare name resolves against the current folder, which is restored afterwards so later
    // tests are not affected.
    fs::current_path(VK_MODULOS_TESTE_DIR);
    EXPECT_TRUE(vk::CarregaCaptura("captura_ok.so"));
    vk::LiberaCaptura();
    fs::current_path(antes);
}

TEST_F(Registro, InformacaoDosModulos)
{
    EXPECT_EQ(vk::LeInfoModulo(modulo("mapa_ok"), 1), (std::vector<std::string>{"Mapa de teste", "1", "1", "0.0.1"}));
    EXPECT_EQ(vk::LeInfoModulo(modulo("captura_ok"), 2), (std::vector<std::string>{"Modulo de teste", "9.8.7"}));
    EXPECT_FALSE(vk::LeInfoModulo(modulo("captura_9"), 2));
    EXPECT_FALSE(vk::LeInfoModulo(modulo("nao_existe"), 1));
    // LeInfoModulo releases the info slot before it returns.
    EXPECT_FALSE(vk::Info().Biblioteca) << "unloaded after use";
}

TEST_F(Registro, CapturaDeUmOlho)
{
    vk::FluxoMemoria frontal, lateral;
    // The 100-byte capture comes back rewound to position 0, ready to read.
    EXPECT_TRUE(vk::CapturaOlho(modulo("captura_ok"), nullptr, 0, nullptr, frontal, lateral));
    EXPECT_EQ(frontal.tamanho(), 100);
    EXPECT_EQ(frontal.posicao(), 0);
    EXPECT_FALSE(vk::CapturaOlho(modulo("captura_9"), nullptr, 1, nullptr, frontal, lateral)) << "9 bytes is no capture";
    EXPECT_FALSE(vk::CapturaOlho(modulo("captura_lanca"), nullptr, 1, nullptr, frontal, lateral));
    EXPECT_FALSE(vk::CapturaOlho(modulo("nao_existe"), nullptr, 1, nullptr, frontal, lateral));
    // The failures that follow left the frontal stream empty, so each capture starts from fresh
    // streams.
    EXPECT_EQ(frontal.tamanho(), 0) << "streams are replaced at each capture";
    // Three lines appear: captura_ok with eye 0, then captura_9 and captura_lanca with eye 1. The
    // throwing build logs before it throws. The missing file never gets called.
    EXPECT_EQ(chamadas(), (std::vector<std::string>{"Digitalizar 0 (sem titulo)", "Digitalizar 1 (sem titulo)",
                                                     "Digitalizar 1 (sem titulo)"}));
    EXPECT_FALSE(vk::Captura().Biblioteca);
}

TEST_F(Registro, DeteccaoDosAneis)
{
    vk::FluxoMemoria frontal;
    vk::escreveBytes(frontal.fluxo(), "imagem", 6);
    vk::TExame e = exame(40, "Ana");
    e.Pupila = {9, 9, 9, 9};
    // proc_falha returns failure, and the exam's centre and rings are not touched.
    EXPECT_FALSE(vk::DetectaAneis(modulo("proc_falha"), nullptr, frontal, 0.02, e));
    EXPECT_EQ(e.CentroX, 320.5) << "a failed detection leaves the exam alone";
    EXPECT_EQ(e.MatAnel1[0][0], 40);
    // proc_sem_esfera has no log line, so it is refused before it is called.
    EXPECT_FALSE(vk::DetectaAneis(modulo("proc_sem_esfera"), nullptr, frontal, 0.02, e));
    ASSERT_TRUE(vk::DetectaAneis(modulo("proc_ok"), nullptr, frontal, 0.02, e));
    EXPECT_EQ(e.CentroX, 321.5);
    EXPECT_EQ(e.MatAnel1[0][0], 43.25);
    EXPECT_EQ(e.MatAnel2[0][0], 11.5);
    EXPECT_EQ(e.MatAng[0], 16);
    EXPECT_EQ(e.Pupila.Direita, 340);
    EXPECT_EQ(e.Cabecalho[0], "Ana");
    // The pupil box is zeroed before the call; the module gets the whole image.
    EXPECT_EQ(chamadas(), (std::vector<std::string>{"ProcessaImagem 6 0.02 pupila 0", "ProcessaImagem 6 0.02 pupila 0"}));
}

TEST_F(Registro, MapaEMiniatura)
{
    const vk::TExame e = exame(44.5, "Bia");
    const TParamMapa param{2, 0.0185, 0};
    // Opens with no image streams, so the log below ends "imagens 00".
    EXPECT_TRUE(vk::AbreMapa(modulo("mapa_sem_visualizar"), nullptr, nullptr, nullptr, e, param));
    // mapa_lanca throws before it logs, so its call does not appear in the log.
    EXPECT_FALSE(vk::AbreMapa(modulo("mapa_lanca"), nullptr, nullptr, nullptr, e, param));
    EXPECT_FALSE(vk::AbreMapa(modulo("nao_existe"), nullptr, nullptr, nullptr, e, param));

    vk::FluxoMemoria saida;
    TResultadoVisualizar resultado{};
    // A map module without Visualizar cannot make a thumbnail, and it is refused without a call.
    EXPECT_FALSE(vk::Miniatura(modulo("mapa_sem_visualizar"), nullptr, e, 0.0185, saida, resultado));
    ASSERT_TRUE(vk::Miniatura(modulo("mapa_ok"), nullptr, e, 0.0185, saida, resultado));
    EXPECT_EQ(saida.tamanho(), 12);
    EXPECT_EQ(saida.posicao(), 0);
    EXPECT_EQ(resultado.MaiorDioptria, 44.5);
    // Shows how the exam's fields reach the module: cx 320.5, cy 241, first line "Bia", 7 patient
    // lines from the nine-field header, rings 44.5 and 9.5, angle 7, left pupil edge 1, and factor
    // 0.0185 from param. Both image streams are null.
    EXPECT_EQ(chamadas(), (std::vector<std::string>{"ProcessaMapa 320.5 241 Bia 7 44.5 9.5 7 1 0.0185 imagens 00",
                                                     "Visualizar 320.5 0.0185 frontal 0"}));
}

TEST_F(Registro, EsferaDeCalibracao)
{
    std::string saida;
    const auto esfera = [&](const char *captura, const char *proc) {
        return vk::ProcessaEsferaCalibracao(modulo(captura), modulo(proc), nullptr, "Digitalizando Esfera (7,73)",
                                            "7,73", 0.02, saida);
    };
    // Each result names the stage that failed: capture module, processing module, an empty
    // capture, or the processing call itself.
    EXPECT_EQ(esfera("nao_existe", "proc_ok"), vk::ResultadoEsfera::ErroCaptura);
    EXPECT_EQ(esfera("captura_ok", "proc_sem_esfera"), vk::ResultadoEsfera::ErroProcessamento);
    EXPECT_EQ(esfera("captura_9", "proc_ok"), vk::ResultadoEsfera::CapturaVazia);
    EXPECT_EQ(esfera("captura_ok", "proc_falha"), vk::ResultadoEsfera::FalhaProcessamento);
    EXPECT_EQ(esfera("captura_ok", "proc_ok"), vk::ResultadoEsfera::Processada);
    EXPECT_EQ(saida, "43.66\r\n1\r\n2\r\n");
    const auto linhas = chamadas();
    ASSERT_FALSE(linhas.empty());
    // The capture is made for eye 1 with the title passed in. The sphere call gets the radius text
    // and all 100 captured bytes.
    EXPECT_EQ(linhas.front(), "Digitalizar 1 Digitalizando Esfera (7,73)");
    EXPECT_EQ(linhas.back(), "ProcessaEsfera 7,73 100");
}

// Traces a wizard run for each case. A refusal reads no exam files. The ".ort" answer opens B.ort.
// A missing file stops the lookups at that exam, so the module's ProcessaMapas is never called. A
// module without the multi-map entries is not loaded.
TEST_F(Registro, MultiExame)
{
    const fs::path p = pasta();
    ASSERT_FALSE(vk::GravaExame(p / "A.tpx", exame(41, "Ana")));
    ASSERT_FALSE(vk::GravaExame(p / "B.ort", exame(42, "Bia")));
    ASSERT_FALSE(vk::GravaExame(p / "B.tpx", exame(43, "Bia tpx")));
    std::vector<std::string> extensoes;
    vk::PedidoMultiExame pedido;
    pedido.tipo = 3;
    // Records each extension asked for, so the order of file lookups can be checked at the end.
    pedido.arquivoDoExame = [&](const std::string &nome, const std::string &ext) {
        extensoes.push_back(ext);
        return p / (nome + ext);
    };

    pedido.modulo = modulo("mapas_recusa");
    pedido.listaExames = {"A", "B"};
    EXPECT_EQ(vk::ExecutaMultiExame(pedido, nullptr).resultado, vk::ResultadoMultiExame::Recusado);

    pedido.modulo = modulo("mapas_ort");
    pedido.listaExames = {"B"};
    EXPECT_EQ(vk::ExecutaMultiExame(pedido, nullptr).resultado, vk::ResultadoMultiExame::Concluido);

    pedido.modulo = modulo("mapas_ok");
    pedido.listaExames = {"A", "B"};
    EXPECT_EQ(vk::ExecutaMultiExame(pedido, nullptr).resultado, vk::ResultadoMultiExame::Concluido);

    pedido.listaExames = {"A", "Z"};
    const auto faltando = vk::ExecutaMultiExame(pedido, nullptr);
    EXPECT_EQ(faltando.resultado, vk::ResultadoMultiExame::ExameFaltando);
    EXPECT_EQ(faltando.arquivo, (p / "Z.tpx").string());

    // An empty chosen line is still one exam: its file is missing, not skipped.
    pedido.listaExames = {"A", "", "B"};
    // Lookups stop at the empty name, so B is never looked up.
    EXPECT_EQ(vk::ExecutaMultiExame(pedido, nullptr).resultado, vk::ResultadoMultiExame::ExameFaltando);

    pedido.modulo = modulo("mapa_ok");
    EXPECT_EQ(vk::ExecutaMultiExame(pedido, nullptr).resultado, vk::ResultadoMultiExame::NaoCarregou);

    // There is one ".ort" lookup for B, then two ".tpx" lookups each for {A,B}, {A,Z} and {A,""}.
    // The refused run and the one that did not load make no lookups.
    EXPECT_EQ(extensoes, (std::vector<std::string>{".ort", ".tpx", ".tpx", ".tpx", ".tpx", ".tpx", ".tpx"}));
    // Each "Wizard n 3" line holds the number of exams listed and the request kind.
    EXPECT_EQ(chamadas(), (std::vector<std::string>{
                              "Wizard 2 3",
                              "Wizard 1 3",
                              "ProcessaMapas 1 resposta 4 [Bia 42 9.5 7]",
                              "Wizard 2 3",
                              "ProcessaMapas 2 resposta 3 [Ana 41 9.5 7] [Bia tpx 43 9.5 7]",
                              "Wizard 2 3",
                              "Wizard 3 3",
                          }));
}

TEST(ListaMultiExame, NomesTiposEMinimoPorModulo)
{
    // Each pair holds an exam's name and its kind letter.
    const std::vector<vk::ExameListado> tres = {{"OD_1", "T"}, {"OS_2", "O"}, {"OD_3", "T"}};
    const std::vector<vk::ExameListado> quatro = {{"OD_1", "T"}, {"OS_2", "O"}, {"OD_3", "T"}, {"OS_4", "T"}};
    using Lista = std::optional<std::vector<std::string>>;
    const struct {
        const char *modulo;
        const std::vector<vk::ExameListado> *exames;
        bool exemplos;
        Lista esperada;
    } casos[] = {
        {"Quiral", &quatro, false, std::vector<std::string>{"OD_1", "OD_3", "OS_4"}},
        {"Quiral", &tres, false, std::nullopt},  // only two of kind "T"
        {"Quiral", &tres, true, std::vector<std::string>{"OD_1", "OS_2", "OD_3"}},
        {"Bivant", &tres, false, std::vector<std::string>{"OD_1", "OD_3"}},
        {"Bivant", &tres, true, std::vector<std::string>{"OD_1", "OS_2", "OD_3"}},
        {"Outro", &tres, false, std::vector<std::string>{"TOD_1", "OOS_2", "TOD_3"}},
        {"Outro", &tres, true, std::vector<std::string>{"TOD_1", "TOS_2", "TOD_3"}},
        {"quiral", &tres, false, std::vector<std::string>{"TOD_1", "OOS_2", "TOD_3"}},
    };
    // Quiral needs three exams of kind T and Bivant two, keeping only those unless exemplos lists
    // them all. Other names prefix each exam with its kind, or with T under exemplos. The match is
    // case-sensitive, so "quiral" is handled as any other module.
    for (const auto &c : casos)
        EXPECT_EQ(vk::ListaMultiExame(c.modulo, *c.exames, c.exemplos), c.esperada) << c.modulo << " " << c.exemplos;
    const std::vector<vk::ExameListado> um = {{"OD_1", "T"}, {"OS_2", "O"}};
    // A single T exam is too few for Bivant unless exemplos is set.
    EXPECT_FALSE(vk::ListaMultiExame("Bivant", um, false));
    EXPECT_TRUE(vk::ListaMultiExame("Bivant", um, true));
    // The refusal goes on to say how many exams of one eye the module needs.
    EXPECT_NE(vk::ExamesNecessarios("Quiral").find("três exames do mesmo olho"), std::string::npos);
    EXPECT_NE(vk::ExamesNecessarios("Bivant").find("dois exames do mesmo olho"), std::string::npos);
    // Modules with no minimum get an empty text.
    EXPECT_EQ(vk::ExamesNecessarios("Outro"), "");
}

TEST(ExtensaoDaResposta, SoALinha3ValidaEscolhe)
{
    // Only the fourth line chooses the extension, and only an exact ".ort" or ".tpx". A wrong
    // case, a missing fourth line or anything else gives ".tpx", and any lines after the fourth
    // are ignored.
    EXPECT_EQ(vk::ExtensaoDaResposta({"a", "b", "c", ".ort"}), ".ort");
    EXPECT_EQ(vk::ExtensaoDaResposta({"a", "b", "c", ".tpx", "x"}), ".tpx");
    EXPECT_EQ(vk::ExtensaoDaResposta({"a", "b", ".ort"}), ".tpx");
    EXPECT_EQ(vk::ExtensaoDaResposta({"a", "b", "c", ".ORT"}), ".tpx");
}
