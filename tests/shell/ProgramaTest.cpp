/*
 * Tests for `Programa`'s start and close against in-memory regional, display and taskbar services.
 * A start imposes the program's number and date conventions, switches to 800x600 and hides the
 * taskbar, and a normal close gives all of it back. Other tests cover how the settings file is
 * read: defaults for missing or malformed values, readable error messages for an unreadable file,
 * and relative paths resolved against the installation folder. Further tests cover the doctors
 * list, a shutdown request that arrives by signal, and the process locale used as the regional
 * store.
 */
#include "DialogosRoteiro.h"
#include "Fixture.h"
#include "ModulosMapa.h"
#include "Programa.h"

#include <QLocale>

#include <fstream>
#include <functional>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using teste::Instalacao;

// The user's store before any run. "s2359" is left out on purpose, to show that restoring removes
// keys the run added.
const std::map<std::string, std::string> kValoresUsuario = {
    {"sDecimal", ","}, {"sShortDate", "d.M.yyyy"}, {"sThousand", "."}, {"sTimeFormat", "H:mm"}, {"s1159", "AM"}};
// "s2359" does not exist in the user's store.

class ProgramaTest : public ::testing::Test {
protected:
    void SetUp() override { regional.valores = kValoresUsuario; }
    // `Inicia` changes the process default locale, so each test puts the C locale back.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Building the program does not start it; `Inicia` does.
    std::unique_ptr<vk::Programa> novo() { return std::make_unique<vk::Programa>(inst.pasta, vk::ServicosPrograma{regional, tela, barra}); }

    Instalacao inst;
    vk::ArmazemRegionalMemoria regional;
    vk::ServicoTelaMemoria tela;
    vk::ServicoBarraTarefasMemoria barra;
    vk::DialogosRoteiro dialogos;
};

TEST_F(ProgramaTest, ARunImposesTheProgramsConventionsAndANormalCloseGivesEverythingBack)
{
    inst.configura();
    inst.medicos("Dra. Ana\nDr. João\n");
    auto p = novo();
    ASSERT_TRUE(p->Inicia(nullptr));

    EXPECT_EQ(regional.valores["sDecimal"], ".");
    EXPECT_EQ(regional.valores["sShortDate"], "dd/mm/yyyy");
    EXPECT_EQ(regional.valores["sThousand"], ",");
    // Both AM/PM designators become empty for the run, including "s2359", which the user never
    // had.
    EXPECT_EQ(regional.valores["s1159"], "");
    EXPECT_EQ(regional.valores["s2359"], "");
    EXPECT_EQ(tela.atual, (vk::ModoTela{800, 600}));
    EXPECT_TRUE(barra.escondida);
    EXPECT_EQ(QLocale().toString(2.5), "2.5");
    EXPECT_TRUE(dialogos.pedidos.empty());

    // `Encerra` restores the regional values and the taskbar; the display is restored separately
    // by `RestauraTela`.
    p->Encerra();
    EXPECT_EQ(regional.valores, kValoresUsuario);  // "s2359" absent again, not empty
    EXPECT_FALSE(barra.escondida);
    p->RestauraTela();
    EXPECT_EQ(tela.atual, (vk::ModoTela{1280, 1024}));
}

TEST_F(ProgramaTest, ARegionalReadErrorIsReportedAndTheUsersValuesAreNeverTouched)
{
    struct Caso { bool abertura; std::optional<std::string> leitura; };
    // One case fails when opening the store; the other fails while reading "sTimeFormat", partway
    // through.
    for (const Caso &c : {Caso{true, std::nullopt}, Caso{false, std::string("sTimeFormat")}}) {
        regional.valores = kValoresUsuario;
        regional.falhaAbertura = c.abertura;
        regional.falhaLeituraEm = c.leitura;
        dialogos.pedidos.clear();
        inst.configura();
        inst.medicos("Dr. João\n");
        auto p = novo();
        ASSERT_TRUE(p->Inicia(nullptr)) << "start-up goes on";
        // Exactly one message is shown, and the start still succeeds.
        ASSERT_EQ(dialogos.mensagens(), QStringList{"Problemas ao ler registro"});
        EXPECT_EQ(dialogos.ultimaMensagem()->titulo, "ERRO");
        EXPECT_EQ(regional.valores, kValoresUsuario);
        p->Encerra();
        EXPECT_EQ(regional.valores, kValoresUsuario);
        // The program's own formatting holds regardless.
        EXPECT_EQ(QLocale().toString(2.5), "2.5");
    }
}

TEST_F(ProgramaTest, WithoutTheSettingsFileTheProgramEndsAndGivesEverythingBack)
{
    // `configura` is not called, so the settings file does not exist.
    inst.medicos("Dr. João\n");
    auto p = novo();
    EXPECT_FALSE(p->Inicia(nullptr));
    ASSERT_EQ(dialogos.mensagens().size(), 1);
    EXPECT_EQ(dialogos.mensagens()[0], "Não foi possível encontrar um dos arquivos de configuração do sistema, entre "
                                       "em contato com o nosso suporte técnico.");
    EXPECT_EQ(dialogos.ultimaMensagem()->titulo, "Informação");
    EXPECT_EQ(dialogos.ultimaMensagem()->icone, vk::Icone::Erro);
    EXPECT_EQ(regional.valores, kValoresUsuario);
    EXPECT_FALSE(barra.escondida);
    EXPECT_EQ(tela.atual, (vk::ModoTela{1280, 1024}));
    // A failed start changes nothing and leaves the program marked as not started.
    EXPECT_FALSE(p->iniciado());
}

// A settings file that is there but cannot be read would start the program
// on empty settings: the operator is told which file and why, and the start
// goes no further.
TEST_F(ProgramaTest, AnUnreadableSettingsFileIsNamedWithItsReasonAndTheProgramEnds)
{
    struct Caso { const char *nome; std::function<void(const fs::path &)> estraga; QString motivo; };
    const Caso casos[] = {
        {"grande demais",
         [](const fs::path &ini) { teste::escreve(ini, "[VK7315]\nTIPO=2\n" + std::string(2u << 20, ';')); },
         "o arquivo é grande demais"},
        {"sem permissão", [](const fs::path &ini) { fs::permissions(ini, fs::perms::none); }, "Permission denied"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        dialogos.pedidos.clear();
        regional.valores = kValoresUsuario;
        inst.configura();
        inst.medicos("Dr. João\n");
        const fs::path ini = inst.pasta / "VK7315.INI";
        c.estraga(ini);
        // If the file can still be opened after its permissions are removed, the process ignores
        // permissions and the case cannot be tested. The size check keeps the large case out of
        // this branch.
        if (std::ifstream(ini).good() && fs::file_size(ini) < 1000) {
            fs::permissions(ini, fs::perms::owner_read | fs::perms::owner_write);
            continue;  // privileges that ignore file permissions
        }
        auto p = novo();
        EXPECT_FALSE(p->Inicia(nullptr));
        // Read and write permission are restored right away, so the next case can rewrite the file
        // and the folder can be removed.
        fs::permissions(ini, fs::perms::owner_read | fs::perms::owner_write);
        ASSERT_EQ(dialogos.mensagens().size(), 1);
        const QString texto = dialogos.mensagens()[0];
        EXPECT_TRUE(texto.startsWith("Não foi possível ler o arquivo de configuração \"" +
                                     QString::fromStdString(ini.string()) + "\": "))
            << texto.toStdString();
        EXPECT_TRUE(texto.contains(c.motivo)) << texto.toStdString();
        EXPECT_EQ(dialogos.ultimaMensagem()->icone, vk::Icone::Erro);
        EXPECT_FALSE(p->iniciado());
        EXPECT_EQ(regional.valores, kValoresUsuario);
        EXPECT_FALSE(barra.escondida);
    }
}

TEST_F(ProgramaTest, ADisplayWithout800x600IsLeftAlone)
{
    tela.oferecidos = {{1280, 1024}};
    inst.configura();
    inst.medicos("Dr. João\n");
    auto p = novo();
    ASSERT_TRUE(p->Inicia(nullptr));
    // Even destroying the program records no display change.
    p.reset();
    EXPECT_TRUE(tela.mudancas.empty());
}

TEST_F(ProgramaTest, SettingsTakeTheirDefaultsWhenAbsentOrMalformed)
{
    struct Caso {
        const char *vk7315;
        const char *modulos;
        int tipo;
        double fator, z0;
        QString ultimaCalib;
    };
    const Caso casos[] = {
        {"TIPO=2\nFATORCORRECAO=0.0205\nz0=1.5\n", "ULTIMACALIB=13/12/2026 09:30:00\n", 2, 0.0205, 1.5,
         "13/12/2026 09:30:00"},
        {"FATORCORRECAO=1,05\n", "", 0, 0, 0, ""},
        {"tipo=abc\nfatorcorrecao= 0.03 \nZ0=x\n", "ULTIMACALIB=\n", 0, 0.03, 0, ""},
        {"TIPO=3\n", "ULTIMACALIB=32/13/2026 25:00:00\n", 3, 0, 0, ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.vk7315);
        inst.configura(c.vk7315, c.modulos);
        inst.medicos("Dr. João\n");
        auto p = novo();
        ASSERT_TRUE(p->Inicia(nullptr));
        const auto &cfg = p->configuracao();
        EXPECT_EQ(cfg.Tipo, c.tipo);
        EXPECT_DOUBLE_EQ(cfg.FatorCorrecao, c.fator);
        EXPECT_DOUBLE_EQ(cfg.Z0, c.z0);
        EXPECT_EQ(vk::TextoUltimaCalibracao(cfg), c.ultimaCalib);
        // The map parameters carry the same values as the configuration.
        EXPECT_DOUBLE_EQ(p->paramMapa().Tipo, c.tipo);
        EXPECT_DOUBLE_EQ(p->paramMapa().FatorCorrecao, c.fator);
        EXPECT_DOUBLE_EQ(p->paramMapa().Z0, c.z0);
        EXPECT_EQ(cfg.DirMapas, inst.modulos.string());
        EXPECT_NE(p->ini(), nullptr);
    }
    EXPECT_TRUE(dialogos.pedidos.empty());
}

// Relative folders and modules in the settings belong to the installation,
// whatever folder the program was started from: "DIRMAPAS=." once made the
// start-up clean-up delete "Dlx.so" in the current working folder.
TEST_F(ProgramaTest, RelativePathsInTheSettingsAreTakenFromTheProgramsFolder)
{
    teste::escreve(inst.pasta / "VK7315.INI",
                   "[DIRETORIOS]\nDIRCT=dados\nEXAMES=exames\nEXEMPLOS=/abs/exemplos\n"
                   "[MODULOS]\nDIRMAPAS=.\nDIGITALIZACAO=instrumento/Digitalizacao.so\nPROCESSAMENTO=\n");
    inst.medicos("Dr. João\n");
    QTemporaryDir outra;
    const fs::path trabalho(outra.path().toStdString());
    for (const char *nome : {"Deltrix.so", "Dlx.so"}) teste::escreve(trabalho / nome, "x");
    const fs::path anterior = fs::current_path();
    // The working folder is changed before `Inicia` and the clean-up, then restored before any
    // assertion, so a failing assertion cannot leave the process in the temporary folder.
    fs::current_path(trabalho);
    auto p = novo();
    const bool iniciou = p->Inicia(nullptr);
    const vk::Configuracao cfg = p->configuracao();
    vk::LimpaModulos(cfg.DirMapas);
    fs::current_path(anterior);

    ASSERT_TRUE(iniciou);
    EXPECT_EQ(fs::path(cfg.DirMapas), inst.pasta);
    EXPECT_EQ(fs::path(cfg.DirCT), inst.pasta / "dados");
    EXPECT_EQ(fs::path(cfg.Exames), inst.pasta / "exames");
    // Absolute paths are kept as written, and an empty module path stays empty.
    EXPECT_EQ(cfg.Exemplos, "/abs/exemplos");
    EXPECT_EQ(fs::path(cfg.Digitalizacao), inst.pasta / "instrumento" / "Digitalizacao.so");
    EXPECT_EQ(cfg.Processamento, "");
    EXPECT_TRUE(fs::exists(trabalho / "Dlx.so")) << "nothing outside the installation is touched";
}

// The settings the build lays out for the demo installation name its folders
// and modules relative to the program: a copy of the installation keeps its
// exams and calibration to itself, never writing into the original.
TEST_F(ProgramaTest, TheDemoSettingsKeepACopiedInstallationToItself)
{
    // `VK_INI_DEMO` is a path provided by the build.
    fs::copy_file(VK_INI_DEMO, inst.pasta / "VK7315.INI");
    inst.medicos("Dr. João\n");
    auto p = novo();
    ASSERT_TRUE(p->Inicia(nullptr));
    const vk::Configuracao &cfg = p->configuracao();
    const struct { const char *chave; std::string valor; } caminhos[] = {
        {"DIRCT", cfg.DirCT}, {"EXAMES", cfg.Exames}, {"EXEMPLOS", cfg.Exemplos},
        {"DIGITALIZACAO", cfg.Digitalizacao}, {"PROCESSAMENTO", cfg.Processamento}, {"DIRMAPAS", cfg.DirMapas}};
    for (const auto &c : caminhos) {
        SCOPED_TRACE(c.chave);
        ASSERT_FALSE(c.valor.empty());
        const auto relativo = fs::path(c.valor).lexically_relative(inst.pasta);
        // `lexically_relative` gives an empty path when the two paths cannot be related. A leading
        // ".." means the path leaves the installation.
        EXPECT_FALSE(relativo.empty() || *relativo.begin() == "..") << c.valor << " is outside " << inst.pasta;
    }
}

TEST_F(ProgramaTest, TheDoctorsListIsReadAsWrittenAndAMissingOneIsReportedWithItsReason)
{
    inst.configura();
    struct Caso { std::optional<std::string> arquivo; QStringList medicos; QString motivo; };
    const Caso casos[] = {
        {std::string("Dra. Márcia Guimarães\r\nDr. João Araújo\r\n"), {"Dra. Márcia Guimarães", "Dr. João Araújo"}, {}},
        {std::string("\xEF\xBB\xBF" "Dr. Único"), {"Dr. Único"}, {}},
        {std::string(""), {}, {}},
        {std::nullopt, {}, "o arquivo não existe"},
        {std::string(2u << 20, 'x'), {}, "o arquivo é grande demais"},
    };
    const QString prefixo = "Não foi possível abrir o arquivo \"" + QString::fromStdString((inst.pasta / "Medicos.txt").string()) + "\": ";
    for (const auto &c : casos) {
        // Removed first, so the missing-file case really has no file.
        std::filesystem::remove(inst.pasta / "Medicos.txt");
        if (c.arquivo) inst.medicos(*c.arquivo);
        dialogos.pedidos.clear();
        auto p = novo();
        // A doctors list that cannot be read is reported, but the start still succeeds.
        ASSERT_TRUE(p->Inicia(nullptr));
        EXPECT_EQ(p->medicos(), c.medicos);
        if (c.motivo.isEmpty()) {
            EXPECT_TRUE(dialogos.mensagens().isEmpty());
        } else {
            ASSERT_EQ(dialogos.mensagens().size(), 1);
            EXPECT_TRUE(dialogos.mensagens()[0].startsWith(prefixo + c.motivo)) << dialogos.mensagens()[0].toStdString();
        }
    }
}

}  // namespace

#include "Sinais.h"

#include <QTest>

#include <csignal>

namespace {

TEST(EncerramentoPorSinal, ATerminationRequestReachesTheEventLoop)
{
    for (int sinal : {SIGTERM, SIGINT, SIGHUP}) {
        int pedidos = 0;
        // A new handler for each signal, destroyed at the end of that pass.
        vk::EncerramentoPorSinal encerramento([&] { ++pedidos; });
        std::raise(sinal);
        // The request reaches the callback through the event loop, which `qWaitFor` keeps running.
        EXPECT_TRUE(QTest::qWaitFor([&] { return pedidos == 1; })) << sinal;
    }
}

}  // namespace

namespace {

// The running process as the store: the user's German conventions come back
// after a normal close.
TEST(ProgramaProcesso, TheProcessConventionsAreImposedForTheRunAndThenPutBack)
{
    // Starts from German conventions, where the decimal separator is a comma.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    teste::Instalacao inst;
    inst.configura();
    inst.medicos("Dr. João\n");
    vk::ArmazemRegionalProcesso regional;
    vk::ServicoTelaMemoria tela;
    vk::ServicoBarraTarefasMemoria barra;
    vk::DialogosRoteiro dialogos;
    {
        vk::Programa programa(inst.pasta, {regional, tela, barra});
        ASSERT_TRUE(programa.Inicia(nullptr));
        // During the run, numbers use a point and short dates are day/month/year with two-digit
        // day and month.
        EXPECT_EQ(QLocale().toString(0.5), "0.5");
        EXPECT_EQ(QLocale().toString(QDate(2026, 1, 2), QLocale::ShortFormat), "02/01/2026");
        programa.Encerra();
        // After `Encerra`, the German comma is back.
        EXPECT_EQ(QLocale().decimalPoint(), ",");
    }
    EXPECT_TRUE(dialogos.pedidos.empty());
    QLocale::setDefault(QLocale::c());
}

}  // namespace
