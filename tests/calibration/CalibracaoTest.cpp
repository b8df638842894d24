// The calibration dialog with modules: the module error codes, the save
// that names the spheres of an earlier calibration, and a whole calibration
// with the virtual instrument, checked by measuring a fifth sphere.
#include "ArquivoIni.h"
#include "DialogosRoteiro.h"
#include "Regional.h"
#include "TfrmCalib.h"
#include "vkfluxo.hpp"
#include "vkmodulo.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes, so the CRLF line ends the dialog writes are compared as
// written; a missing file gives an empty string.
std::string le(const fs::path &arquivo)
{
    std::ifstream f(arquivo, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Each test gets a fresh temporary folder with the INI and a data folder. The dialog is pointed at
// the fixture's ini and ultima, so what it writes can be checked afterwards.
class Calibracao : public ::testing::Test {
protected:
    QTemporaryDir temporaria;
    // temporaria is declared first, so it exists before pasta, dados and ini are built from its
    // path.
    fs::path pasta = fs::path(temporaria.path().toStdString());
    fs::path dados = pasta / "dados";
    vk::ArquivoIni ini{pasta / "VK7315.INI"};
    // The program's copy of the last calibration moment. The dialog gets a pointer to it, and a
    // successful save must update it.
    std::optional<QDateTime> ultima;
    // Receives the messages and questions the dialog raises: each is recorded in pedidos, and
    // questions take their answers from respostas.
    vk::DialogosRoteiro dialogos;

    void SetUp() override
    {
        fs::create_directories(dados);
        // ULTIMACALIB is written with CRLF ends and mirrored in ultima, so abre can check that the
        // label shows it.
        std::ofstream(pasta / "VK7315.INI", std::ios::binary) << "[MODULOS]\r\nULTIMACALIB=01/02/2020 10:00:00\r\n";
        ultima = vk::converteDataHoraPrograma("01/02/2020 10:00:00");
    }

    // Builds the dialog on the given capture and processing module paths and shows it. The caller
    // owns the window and closes it.
    vk::TfrmCalib *abre(const fs::path &captura, const fs::path &processamento)
    {
        vk::ContextoCalibracao c;
        c.pastaDados = dados;
        c.moduloCaptura = captura;
        c.moduloProcessamento = processamento;
        c.fatorCorrecao = VK_FATOR;
        c.ini = &ini;
        c.ultimaCalib = &ultima;
        auto *janela = new vk::TfrmCalib(std::move(c));
        janela->show();
        EXPECT_EQ(janela->findChild<QLabel *>("lblUltCalib")->text(), "01/02/2020 10:00:00");
        return janela;
    }
    // Moves to the next sphere without processing the current one. Next is pressed and the timer
    // handler runs at once, so no timer has to fire.
    static void avanca(vk::TfrmCalib *janela)
    {
        janela->btnNextClick();
        janela->TimerTimer();
    }
};

// Each case points one module path at a file that does not exist. The code in the message tells
// which one failed: 300 for capture, 301 for processing.
TEST_F(Calibracao, AMissingModuleIsReportedWithItsCodeAndChangesNothing)
{
    struct Caso {
        fs::path captura, processamento;
        const char *codigo;
    };
    const Caso casos[] = {{pasta / "nao_existe.so", VK_PROC_OK, "300"}, {VK_CAPTURA_OK, pasta / "nao_existe.so", "301"}};
    for (const Caso &c : casos) {
        // Cleared for each case, so the second case sees only its own message.
        dialogos.pedidos.clear();
        auto *janela = abre(c.captura, c.processamento);
        janela->btnProcEsfClick();
        ASSERT_EQ(dialogos.mensagens().size(), 1);
        EXPECT_EQ(dialogos.mensagens()[0], QString("Ocorreu um erro fatal no sistema.\r\nEntre em contato com o nosso "
                                                   "suporte técnico.\r\r\nCódigo do Erro: ") + c.codigo);
        EXPECT_EQ(dialogos.ultimaMensagem()->titulo, "Informação");
        EXPECT_EQ(dialogos.ultimaMensagem()->icone, vk::Icone::Erro);
        // The failure must leave the dialog on sphere 1 and must not create the Calibração folder.
        EXPECT_EQ(janela->estado().EsferaAtual, 1);
        EXPECT_FALSE(fs::exists(dados / "Calibração"));
        janela->close();
    }
}

// Re-measuring one sphere is normal use: the fit takes the files of the
// others, but only after the operator was told which they are and when they
// were measured.
TEST_F(Calibracao, SavingAfterOnlySphere4NamesTheEarlierSpheresWithTheirDatesAndFitsWithThemOnYes)
{
    // Files of an earlier calibration, measured at a known moment.
    fs::create_directories(dados / "Calibração");
    const QDateTime medicao(QDate(2023, 5, 17), QTime(14, 30, 5));
    for (int e = 1; e <= 4; ++e) {
        const auto arquivo = dados / "Calibração" / (std::to_string(e) + ".txt");
        // Sphere e's earlier file holds 40+e and e+1, e.g. "41\n2\n" for sphere 1. Its write time
        // is then set to medicao, so the question can show that moment.
        std::ofstream(arquivo) << (40 + e) << "\n" << (e + 1) << "\n";
        fs::last_write_time(arquivo, std::chrono::file_clock::from_sys(
                                         std::chrono::system_clock::time_point(std::chrono::seconds(medicao.toSecsSinceEpoch()))));
    }
    // An old Coef.txt, so a refused save can be seen to leave it alone.
    std::ofstream(dados / "Calibração" / "Coef.txt") << "antigo\n";
    // Nao runs first and must change nothing, so the Sim pass starts from the same earlier files.
    for (const vk::Resposta resposta : {vk::Resposta::Nao, vk::Resposta::Sim}) {
        SCOPED_TRACE(resposta == vk::Resposta::Sim ? "Sim" : "Não");
        dialogos.pedidos.clear();
        auto *janela = abre(VK_CAPTURA_OK, VK_PROC_OK);
        // Three skips bring the dialog from sphere 1 to 4 with spheres 1 to 3 unprocessed in this
        // opening.
        for (int i = 0; i < 3; ++i) avanca(janela);
        ASSERT_EQ(janela->estado().EsferaAtual, 4);
        janela->btnProcEsfClick();
        EXPECT_EQ(le(dados / "Calibração" / "4.txt"), "43.66\r\n1\r\n2\r\n") << "written as the module returned it";
        ASSERT_EQ(janela->findChild<QPushButton *>("btnProcEsf")->text(), "Salvar Calibração");
        // The single queued answer goes to the question the save asks.
        dialogos.respostas = {resposta};
        janela->btnProcEsfClick();
        ASSERT_GE(dialogos.mensagens().size(), 1);
        const QString pergunta = dialogos.mensagens()[0];
        EXPECT_EQ(dialogos.pedidos[0].icone, vk::Icone::Pergunta);
        EXPECT_EQ(dialogos.pedidos[0].botoes, vk::Botoes::SimNao);
        // Each earlier sphere is named with its radius text and the write time set above, as
        // day/month/year.
        for (const char *esfera : {"Esfera 1 (7.73): medida em 17/05/2023 14:30:05",
                                   "Esfera 2 (8.05): medida em 17/05/2023 14:30:05",
                                   "Esfera 3 (8.34): medida em 17/05/2023 14:30:05"})
            EXPECT_TRUE(pergunta.contains(QString::fromUtf8(esfera))) << pergunta.toStdString();
        EXPECT_FALSE(pergunta.contains("Esfera 4")) << "measured in this opening";
        // On Nao only the question is shown, and Coef.txt and ULTIMACALIB keep their old contents.
        if (resposta == vk::Resposta::Nao) {
            EXPECT_EQ(dialogos.mensagens().size(), 1);
            EXPECT_EQ(le(dados / "Calibração" / "Coef.txt"), "antigo\n");
            EXPECT_EQ(ini.leTexto("MODULOS", "ULTIMACALIB"), "01/02/2020 10:00:00");
            EXPECT_TRUE(janela->isVisible()) << "the dialog stays open";
            janela->close();
        } else {
            // On Sim the last message is the success notice, Coef.txt is rewritten with 32 line
            // ends, and ULTIMACALIB changes.
            EXPECT_EQ(dialogos.mensagens().last(), "A Calibração foi realizada com sucesso.");
            const std::string coef = le(dados / "Calibração" / "Coef.txt");
            EXPECT_EQ(std::count(coef.begin(), coef.end(), '\n'), 32);
            EXPECT_NE(ini.leTexto("MODULOS", "ULTIMACALIB"), "01/02/2020 10:00:00");
        }
    }
}

// Making 1.txt read-only makes the write of sphere 1's result fail.
TEST_F(Calibracao, ASphereResultThatCannotBeWrittenDoesNotCount)
{
    fs::create_directories(dados / "Calibração");
    std::ofstream(dados / "Calibração" / "1.txt") << "antigo\n";
    fs::permissions(dados / "Calibração" / "1.txt", fs::perms::owner_read);
    auto *janela = abre(VK_CAPTURA_OK, VK_PROC_OK);
    janela->btnProcEsfClick();
    ASSERT_EQ(dialogos.mensagens().size(), 1);
    EXPECT_TRUE(dialogos.mensagens()[0].startsWith("Não foi possível gravar o resultado da esfera"));
    // After the failed write the dialog stays on sphere 1, and the sphere is not marked done.
    EXPECT_EQ(janela->estado().EsferaAtual, 1);
    EXPECT_FALSE(janela->estado().EsferaFeita[0]);
    // Gives the owner full rights back before the temporary folder is removed.
    fs::permissions(dados / "Calibração" / "1.txt", fs::perms::owner_all);
    janela->close();
}

// The virtual instrument's capture dialog, answered as an operator would:
// the sphere named in its title is rendered, then captured.
void capturaQuandoAbrir()
{
    // Polls every 50 ms for a visible top-level frmDigitalizacao holding btnCapturar. It is armed
    // before the click that opens the capture, so it acts while that dialog is up.
    auto *vigia = new QTimer;
    QObject::connect(vigia, &QTimer::timeout, [vigia] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() != "frmDigitalizacao" || !w->isVisible()) continue;
            if (auto *capturar = w->findChild<QPushButton *>("btnCapturar")) {
                // The timer is stopped and scheduled for deletion before the click, so it cannot
                // fire again while the click is handled.
                vigia->stop();
                vigia->deleteLater();
                capturar->click();
                return;
            }
        }
    });
    vigia->start(50);
}

using TDigitalizarModelo = int32_t (*)(const char *, VKFluxo *, VKFluxo *, uint32_t);

TEST_F(Calibracao, AFullCalibrationWithTheVirtualInstrumentMeasuresAFifthSphereRight)
{
    // Unlike the other tests, this one loads the VK_CAPTURA and VK_PROCESSAMENTO modules.
    auto *janela = abre(VK_CAPTURA, VK_PROCESSAMENTO);
    for (int esfera = 1; esfera <= 4; ++esfera) {
        SCOPED_TRACE(esfera);
        ASSERT_EQ(janela->estado().EsferaAtual, esfera);
        capturaQuandoAbrir();
        janela->btnProcEsfClick();
        ASSERT_TRUE(fs::exists(dados / "Calibração" / (std::to_string(esfera) + ".txt")));
        // After spheres 1 to 3, the timer handler finishes the turn to the next sphere. After
        // sphere 4 the dialog goes straight to the save state, so no tick is run.
        if (esfera < 4) janela->TimerTimer();
    }
    ASSERT_EQ(janela->findChild<QPushButton *>("btnProcEsf")->text(), "Salvar Calibração");
    janela->btnProcEsfClick();
    ASSERT_EQ(dialogos.mensagens(), QStringList{"A Calibração foi realizada com sucesso."});
    EXPECT_EQ(dialogos.ultimaMensagem()->icone, vk::Icone::Informacao);
    const std::string coef = le(dados / "Calibração" / "Coef.txt");
    EXPECT_EQ(std::count(coef.begin(), coef.end(), '\n'), 32);
    // The saved moment must parse in the program's format and be less than two minutes old.
    const auto data = vk::converteDataHoraPrograma(QString::fromStdString(ini.leTexto("MODULOS", "ULTIMACALIB")));
    ASSERT_TRUE(data);
    EXPECT_LT(data->secsTo(QDateTime::currentDateTime()), 120);
    EXPECT_EQ(ultima, data) << "the program's copy follows";

    // A fifth sphere, measured with the calibration just written.
    setenv("VK_DADOS_INSTRUMENTO", dados.c_str(), 1);
    // The environment variable set above points the modules at the data folder that holds the new
    // Coef.txt. RTLD_LOCAL keeps their symbols out of the global namespace, and both are closed in
    // reverse order at the end.
    void *captura = dlopen(VK_CAPTURA, RTLD_NOW | RTLD_LOCAL);
    void *processamento = dlopen(VK_PROCESSAMENTO, RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(captura && processamento);
    auto digitaliza = reinterpret_cast<TDigitalizarModelo>(dlsym(captura, "DigitalizarModelo"));
    auto processa = reinterpret_cast<TProcessaImagem>(dlsym(processamento, "ProcessaImagem"));
    ASSERT_TRUE(digitaliza && processa);
    // 7.5 lies below sphere 1's 7.73, and 8.2 lies between spheres 2 and 3.
    for (const double raio : {7.5, 8.2}) {
        SCOPED_TRACE(raio);
        vk::FluxoMemoria frontal, lateral;
        const std::string modelo = "esfera:" + std::to_string(raio);
        ASSERT_EQ(digitaliza(modelo.c_str(), frontal.fluxo(), lateral.fluxo(), 7), 1);
        // The frontal stream is rewound so that processing reads the image from its start.
        frontal.rebobina();
        double cx = 0, cy = 0;
        struct Matrizes {
            TMatrizAngAnel anel1, anel2;
        };
        // Both ring matrices share one heap allocation; anel2 is filled but not read here.
        auto mat = std::make_unique<Matrizes>();
        TMatrizAngAnel *anel1 = &mat->anel1;
        TMatrizAng ang{};
        TPupila pupila{};
        ASSERT_EQ(processa(nullptr, frontal.fluxo(), &cx, &cy, &mat->anel2, &ang, anel1, &pupila, VK_FATOR), 1);
        // For each of the 16 ring points, only meridians whose ang entry reaches that point count,
        // and more than 180 of the 360 must. Their median must be within 0.05 of 337.5 / raio: 45
        // for radius 7.5, about 41.16 for 8.2.
        for (int ponto = 1; ponto <= 16; ++ponto) {
            std::vector<double> v;
            for (int m = 0; m < 360; ++m)
                if (ang[m] >= ponto) v.push_back((*anel1)[m][ponto]);
            ASSERT_GT(v.size(), 180u) << "ponto " << ponto;
            // nth_element puts the median at the middle index without sorting the rest.
            std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
            EXPECT_NEAR(v[v.size() / 2], 337.5 / raio, 0.05) << "ponto " << ponto;
        }
    }
    dlclose(processamento);
    dlclose(captura);
    unsetenv("VK_DADOS_INSTRUMENTO");
    janela->close();
}

}  // namespace
