// The tools dialog: clinic data and exams folder written on close (and a
// failure said), the logo rules, the module rows and the desktop tools.
#include "DialogosRoteiro.h"
#include "Ferramentas.h"
#include "TfrmFerramentas.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Reads the file as raw bytes with no decoding, so tests compare exact bytes, CR LF and
// single-byte accented letters included. A missing file gives an empty string.
std::string le(const fs::path &arquivo)
{
    std::ifstream f(arquivo, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Each test gets a fresh temporary folder with a settings file and a `dados` folder. `ini` and
// `exames` are handed to the dialog by pointer, so whatever the dialog writes into them is visible
// to the test.
class Ferramentas : public ::testing::Test {
protected:
    QTemporaryDir temporaria;
    // Relies on declaration order: `temporaria` is built first, so its path exists before `pasta`,
    // `dados` and `ini` are derived from it.
    fs::path pasta = fs::path(temporaria.path().toStdString());
    fs::path dados = pasta / "dados";
    vk::ArquivoIni ini{pasta / "VK7315.INI"};
    std::string exames = "/dados/exames";
    // Tests queue chosen files in `arquivos` and answers in `respostas`, then read what was said
    // through `mensagens()`.
    vk::DialogosRoteiro dialogos;
    // Each start request the dialog makes, in order. `iniciaFunciona` is what the recorded start
    // reports back, so a test can make starts fail.
    std::vector<std::pair<QString, QStringList>> iniciados;
    bool iniciaFunciona = true;

    void SetUp() override
    {
        fs::create_directories(dados);
        // The settings file holds only the exams folder, in CR LF lines. No clinic file exists
        // unless a test writes one.
        std::ofstream(pasta / "VK7315.INI", std::ios::binary) << "[DIRETORIOS]\r\nEXAMES=/dados/exames\r\n";
    }

    // `instalados` names the programs the fake `localiza` finds, each as /usr/bin/<name>. Any
    // other name gives an empty string.
    vk::TfrmFerramentas *abre(QStringList instalados = {})
    {
        vk::ContextoFerramentas c;
        // Module information comes in groups of four lines (name, kind label, a number, version).
        // The ninth entry starts a group that never completes, and the first test expects it not
        // to be listed.
        c.infoModulos = {"Mapa Axial", "Simples", "6", "2.0", "Comparação", "Wizard", "3", "1.1", "Incompleto"};
        c.pastaDados = dados;
        c.ini = &ini;
        c.exames = &exames;
        c.localiza = [instalados](const QString &programa) {
            return instalados.contains(programa) ? "/usr/bin/" + programa : QString();
        };
        // Captures `this` so the recorded starts and the `iniciaFunciona` switch are read at call
        // time, not when the dialog is built.
        c.inicia = [this](const QString &programa, const QStringList &argumentos) {
            iniciados.emplace_back(programa, argumentos);
            return iniciaFunciona;
        };
        auto *janela = new vk::TfrmFerramentas(std::move(c));
        janela->show();
        return janela;
    }
    // Writes a solid red picture of the given size into the temporary folder and returns its path.
    // The suffix of `nome` picks the format QImage saves it in.
    QString imagem(const char *nome, int largura, int altura)
    {
        QImage i(largura, altura, QImage::Format_RGB32);
        i.fill(Qt::red);
        const QString arquivo = temporaria.filePath(nome);
        EXPECT_TRUE(i.save(arquivo));
        return arquivo;
    }
};

TEST_F(Ferramentas, ClosingUntouchedStillWritesAllSevenClinicKeysAndTheExamsFolder)
{
    auto *janela = abre();
    auto *mapas = janela->findChild<QTreeWidget *>("Mapas");
    ASSERT_EQ(mapas->topLevelItemCount(), 2) << "an incomplete group is not a module";
    EXPECT_EQ(mapas->topLevelItem(1)->text(0), "Comparação");
    EXPECT_EQ(mapas->topLevelItem(1)->text(3), "1.1");
    // The exams folder shown comes from the settings file written in SetUp.
    EXPECT_EQ(janela->findChild<QLineEdit *>("edtNovoDir")->text(), "/dados/exames");
    EXPECT_EQ(janela->findChild<QTabWidget *>("PageControl1")->currentIndex(), 0);
    EXPECT_TRUE(janela->findChild<QTabWidget *>("PageControl1")->isTabVisible(3)) << "Busca Avançada is offered";
    janela->close();
    // With no clinic file beforehand, closing still writes all seven keys: the four DADOS texts
    // empty and the three OPCOES flags as "0".
    vk::ArquivoIni clinica(dados / "DadosClinica.ini");
    for (const char *chave : {"Nome", "Endereco", "CidadeEst", "Fone"})
        EXPECT_EQ(clinica.le("DADOS", chave), std::optional<std::string>("")) << chave;
    for (const char *chave : {"DadosCli", "NomeMed", "LogoCli"})
        EXPECT_EQ(clinica.le("OPCOES", chave), std::optional<std::string>("0")) << chave;
    EXPECT_EQ(ini.leTexto("DIRETORIOS", "EXAMES"), "/dados/exames");
    // A close that writes successfully says nothing.
    EXPECT_TRUE(dialogos.mensagens().isEmpty());
}

TEST_F(Ferramentas, ClinicDataRoundTripsAndAChosenFolderIsUsedAtOnceAndWrittenOnClose)
{
    // The clinic file is given in its single-byte encoding and with LogoCli missing. The expected
    // Unicode text on the dialog and the expected bytes after close check both directions of the
    // conversion.
    std::ofstream(dados / "DadosClinica.ini", std::ios::binary)
        << "[DADOS]\r\nNome=Cl\xEDnica S\xE3o Jos\xE9\r\nFone=(11) 5555-0000\r\n[OPCOES]\r\nNomeMed=1\r\n";
    auto *janela = abre();
    EXPECT_EQ(janela->findChild<QLineEdit *>("edtNome")->text(), "Clínica São José");
    // CheckBox2 follows NomeMed=1. CheckBox1 stays unchecked because no other OPCOES key is set.
    EXPECT_TRUE(janela->findChild<QCheckBox *>("CheckBox2")->isChecked());
    EXPECT_FALSE(janela->findChild<QCheckBox *>("CheckBox1")->isChecked());
    janela->findChild<QLineEdit *>("edtEndereco")->setText("Rua da Conceição, 10");
    dialogos.arquivos = {QString("/outra/pasta/")};
    // The folder choice is answered from `arquivos`. Its trailing slash is dropped, and `exames`
    // changes at once, before any close.
    janela->BitBtn1Click();
    EXPECT_EQ(exames, "/outra/pasta") << "the browser uses it from now on";
    EXPECT_EQ(janela->findChild<QLineEdit *>("edtNovoDir")->text(), "/outra/pasta");
    janela->close();
    // Written back in the file's own Windows-1252, every key in place.
    const std::string texto = le(dados / "DadosClinica.ini");
    EXPECT_NE(texto.find("Nome=Cl\xEDnica S\xE3o Jos\xE9\r\n"), std::string::npos) << texto;
    EXPECT_NE(texto.find("Endereco=Rua da Concei\xE7\xE3o, 10\r\n"), std::string::npos) << texto;
    EXPECT_NE(texto.find("NomeMed=1\r\n"), std::string::npos) << texto;
    // A key absent from the input file is written out with its default "0".
    EXPECT_NE(texto.find("LogoCli=0\r\n"), std::string::npos) << texto;
    EXPECT_EQ(ini.leTexto("DIRETORIOS", "EXAMES"), "/outra/pasta");
}

TEST_F(Ferramentas, AClinicFileThatCannotBeWrittenIsReportedOnClose)
{
    std::ofstream(dados / "DadosClinica.ini", std::ios::binary) << "[DADOS]\r\nNome=Antiga\r\n";
    ::chmod((dados / "DadosClinica.ini").c_str(), 0444);
    auto *janela = abre();
    janela->findChild<QLineEdit *>("edtNome")->setText("Nova");
    janela->close();
    ASSERT_EQ(dialogos.mensagens().size(), 1);
    // The file and why it could not be written.
    EXPECT_TRUE(dialogos.mensagens()[0].contains("DadosClinica.ini\": o arquivo é somente leitura"))
        << dialogos.mensagens()[0].toStdString();
    // The failure is shown with the error icon.
    EXPECT_EQ(dialogos.ultimaMensagem()->icone, vk::Icone::Erro);
    // The failed write leaves the old bytes exactly as they were.
    EXPECT_EQ(le(dados / "DadosClinica.ini"), "[DADOS]\r\nNome=Antiga\r\n");
    ::chmod((dados / "DadosClinica.ini").c_str(), 0644);
}

TEST_F(Ferramentas, TheLogoIsTakenAsItIsUpTo100AndFittedInProportionOnlyWithConsent)
{
    struct Caso {
        const char *arquivo;
        int largura, altura;
        std::optional<vk::Resposta> resposta;  // the size question, when asked
        QSize gravado;                          // empty: nothing saved
        QRect figura;                           // where the picture lies in the logo; white around it
    };
    // Pictures up to 100 on each side are kept as they are, with no question. A larger one is
    // fitted into 100x100 when the answer is Sim. For example, 120x80 becomes 100 wide and
    // 80*100/120≈67 tall, centred at (100-67)/2≈17 from the top. 300x600 becomes 50x100 at x=25.
    // 80x101 answered Nao saves nothing.
    const Caso casos[] = {
        {"logo.png", 100, 100, std::nullopt, {100, 100}, {0, 0, 100, 100}},
        {"logo.png", 60, 40, std::nullopt, {60, 40}, {0, 0, 60, 40}},
        {"logo.ico", 48, 48, std::nullopt, {48, 48}, {0, 0, 48, 48}},
        {"logo.png", 120, 80, vk::Resposta::Sim, {100, 100}, {0, 17, 100, 67}},
        {"logo.jpg", 300, 600, vk::Resposta::Sim, {100, 100}, {25, 0, 50, 100}},
        {"logo.png", 80, 101, vk::Resposta::Nao, {}, {}},
    };
    for (const Caso &c : casos) {
        // Labels failures with the case, for example "logo.png 120x80".
        SCOPED_TRACE(std::string(c.arquivo) + " " + std::to_string(c.largura) + "x" + std::to_string(c.altura));
        // Removed each round so a logo saved by an earlier case cannot satisfy this one.
        fs::remove(dados / "LogoClinica.bmp");
        dialogos.pedidos.clear();
        auto *janela = abre();
        dialogos.arquivos = {imagem(c.arquivo, c.largura, c.altura)};
        if (c.resposta) dialogos.respostas = {*c.resposta};
        janela->LogoClinicaDblClick();
        // The question appears exactly in the cases that have an answer, which are those with a
        // side over 100.
        EXPECT_EQ(dialogos.mensagens().size(), c.resposta ? 1 : 0);
        if (c.resposta) {
            EXPECT_EQ(dialogos.mensagens()[0], "As dimensões da imagem selecionada são diferente de 100x100.\r\r\n"
                                               "Deseja redimencionar a imagem?");
        }
        // Read back as BMP explicitly. A missing file gives a null image, compared as an empty
        // size.
        const QImage gravado(QString::fromStdString((dados / "LogoClinica.bmp").string()), "BMP");
        EXPECT_EQ(gravado.isNull() ? QSize() : gravado.size(), c.gravado);
        // When nothing is saved, the dialog's logo keeps a 100x100 size.
        EXPECT_EQ(janela->logo().size(), c.gravado.isEmpty() ? QSize(100, 100) : c.gravado);
        if (!c.gravado.isEmpty()) {
            // Red inside the picture's place (a pixel in from its edges, where smoothing blends), white outside.
            for (int y = 0; y < gravado.height(); ++y)
                for (int x = 0; x < gravado.width(); ++x) {
                    // For the 120x80 case the figure spans rows 17 to 83. Rows 18 to 82 must be
                    // red, and rows below 16 or above 84 must be white, since the grown rectangle
                    // reaches past every column.
                    const bool dentro = c.figura.adjusted(1, 1, -1, -1).contains(x, y);
                    const bool fora = !c.figura.adjusted(-1, -1, 1, 1).contains(x, y);
                    const QColor cor = gravado.pixelColor(x, y);
                    if (dentro) {
                        // A tolerant red test, because scaling and the BMP round trip may shift
                        // the channels a little.
                        ASSERT_TRUE(cor.red() > 200 && cor.green() < 60) << x << "," << y;
                    }
                    if (fora) {
                        ASSERT_EQ(cor, QColor(Qt::white)) << x << "," << y;
                    }
                }
        }
        janela->close();
    }
    // A Windows metafile cannot be drawn here: said so by name, and the logo stays.
    {
        auto *janela = abre();
        // A .WMF file whose content is plain text. The message must name the metafile kinds rather
        // than the generic failure checked below.
        const QString metarquivo = temporaria.filePath("logo.WMF");
        std::ofstream(metarquivo.toStdString()) << "metarquivo";
        dialogos.arquivos = {metarquivo};
        dialogos.pedidos.clear();
        janela->LogoClinicaDblClick();
        ASSERT_EQ(dialogos.mensagens().size(), 1);
        EXPECT_TRUE(dialogos.mensagens()[0].contains("EMF ou WMF")) << dialogos.mensagens()[0].toStdString();
        janela->close();
    }
    // Saved at once: the next opening shows it.
    auto *janela = abre();
    EXPECT_EQ(janela->logo().size(), QSize(100, 100));
    // A file that is no picture: said, and the logo stays.
    const QString falsa = temporaria.filePath("falsa.jpg");
    // Text behind a .jpg name, so decoding fails.
    std::ofstream(falsa.toStdString()) << "não é imagem";
    dialogos.arquivos = {falsa};
    dialogos.pedidos.clear();
    janela->LogoClinicaDblClick();
    ASSERT_EQ(dialogos.mensagens().size(), 1);
    EXPECT_TRUE(dialogos.mensagens()[0].startsWith("Não foi possível abrir a imagem"));
    // The failed choice leaves the logo at its 100x100 size.
    EXPECT_EQ(janela->logo().size(), QSize(100, 100));
    janela->close();
}

TEST_F(Ferramentas, OnlyInstalledSettingsToolsAreOfferedAndAFailedStartIsSaid)
{
    auto *janela = abre({"pavucontrol", "gnome-control-center", "xfce4-taskmanager"});
    auto *tools = janela->findChild<QListWidget *>("Tools");
    QStringList legendas;
    // Captions are collected in list order, which the expectation below fixes.
    for (int i = 0; i < tools->count(); ++i) legendas << tools->item(i)->text();
    // gnome-control-center has no printers-free stand-alone rival here, and
    // serves display, date, region, printers and network.
    EXPECT_EQ(legendas, (QStringList{"Vídeo", "Data e Hora", "Configurações Regionais", "Impressoras", "Som", "Rede",
                                     "Monitor do Sistema"}));
    // Item 0 ("Vídeo") starts gnome-control-center with "display". Item 4 ("Som") starts
    // pavucontrol with no arguments. Both use the full path returned by `localiza`.
    janela->ToolsDblClick(tools->item(0));
    janela->ToolsDblClick(tools->item(4));
    ASSERT_EQ(iniciados.size(), 2u);
    EXPECT_EQ(iniciados[0], std::make_pair(QString("/usr/bin/gnome-control-center"), QStringList{"display"}));
    EXPECT_EQ(iniciados[1], std::make_pair(QString("/usr/bin/pavucontrol"), QStringList{}));
    EXPECT_TRUE(dialogos.mensagens().isEmpty());
    // From here every start reports failure, so the next double click must produce a message
    // naming the entry's caption.
    iniciaFunciona = false;
    janela->ToolsDblClick(tools->item(6));
    ASSERT_EQ(dialogos.mensagens().size(), 1);
    EXPECT_TRUE(dialogos.mensagens()[0].startsWith("Não foi possível iniciar \"Monitor do Sistema\""));
    janela->close();

    // With only pavucontrol found, just "Som" is offered. With nothing found, the list is empty
    // and a label is present.
    janela = abre({"pavucontrol"});
    tools = janela->findChild<QListWidget *>("Tools");
    ASSERT_EQ(tools->count(), 1);
    EXPECT_EQ(tools->item(0)->text(), "Som");
    janela->close();
    janela = abre();
    EXPECT_EQ(janela->findChild<QListWidget *>("Tools")->count(), 0);
    EXPECT_NE(janela->findChild<QLabel *>("lblSemFerramentas"), nullptr) << "an empty page says why";
    janela->close();
}

}  // namespace
