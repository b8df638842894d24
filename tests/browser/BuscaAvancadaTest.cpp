// The tools dialog's "Busca Avançada" page: criteria from the three fields
// (refused with the reason when they cannot be searched), the search over
// the exams folder's index, and a result opened in the browser.
#include "Ambiente.h"
#include "DialogosRoteiro.h"
#include "Exame.h"
#include "Pastas.h"
#include "TfrmFerramentas.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using namespace vk;
namespace fs = std::filesystem;

// Builds a complete exam for the given patient, eye, date and diagnosis; RG, time and the doctor
// Dr. José Conceição are the same in every exam, so a doctor criterion alone matches all three.
TExame exameCom(const std::string &paciente, const char *olho, const std::string &data, const std::string &diagnostico)
{
    TExame e;
    e.Cabecalho = {paciente, "", "RG1", olho, data, "10:00:00", "Dr. José Conceição", diagnostico, ""};
    e.CentroX = 320;
    e.CentroY = 240;
    for (auto &linha : e.MatAnel1) std::fill(std::begin(linha), std::end(linha), 43.5);
    for (auto &linha : e.MatAnel2) std::fill(std::begin(linha), std::end(linha), 12.25);
    std::fill(std::begin(e.MatAng), std::end(e.MatAng), 16);
    return e;
}

class BuscaAvancadaTest : public ::testing::Test {
protected:
    // Writes three exams, two for Maria on 10/10/2020 and one for João on 05/05/2018, under
    // exames/<patient>/, then shows the tools window on its fourth tab, the search page.
    void SetUp() override
    {
        // XDG_DATA_HOME points into the temporary folder, so any user data the window writes stays
        // there.
        dadosUsuario.emplace("XDG_DATA_HOME", (temporaria.pasta / "dados-usuario").string());
        const auto grava = [&](const std::string &paciente, const std::string &nome, const char *olho,
                               const std::string &data, const std::string &diagnostico) {
            fs::create_directories(fs::path(exames) / paciente);
            // A false result from GravaExame is success here.
            ASSERT_FALSE(GravaExame(fs::path(exames) / paciente / (nome + ".tpx"), exameCom(paciente, olho, data, diagnostico)));
        };
        grava("Maria da Conceição", "OD_1", kOlhoDireito, "10/10/2020", "Ceratocone incipiente");
        grava("Maria da Conceição", "OS_1", kOlhoEsquerdo, "10/10/2020", "Normal");
        grava("João Pereira", "OD_1", kOlhoDireito, "05/05/2018", "Astigmatismo regular");
        ContextoFerramentas c;
        c.pastaDados = temporaria.pasta;
        c.ini = &ini;
        c.exames = &exames;
        // Instead of opening the browser, the callback records patient/exam in abertos for the
        // assertions.
        c.abreExame = [this](QWidget *, const QString &paciente, const QString &exame) { abertos.push_back(paciente + "/" + exame); };
        janela = new TfrmFerramentas(std::move(c));
        janela->show();
        janela->findChild<QTabWidget *>("PageControl1")->setCurrentIndex(3);
    }
    void TearDown() override
    {
        // The window is deleted while XDG_DATA_HOME still has the test's value.
        delete janela;
        dadosUsuario.reset();
    }
    // Fills the three fields and presses btnMais; a usable criterion is added to lvCriterios, any
    // other leaves a message in dialogos.
    void criterio(const char *campo, const char *filtro, const char *informacao)
    {
        janela->findChild<QComboBox *>("cbCampo")->setCurrentText(QString::fromUtf8(campo));
        janela->findChild<QComboBox *>("cbFiltro")->setCurrentText(QString::fromUtf8(filtro));
        janela->findChild<QLineEdit *>("edtInformacao")->setText(QString::fromUtf8(informacao));
        janela->findChild<QPushButton *>("btnMais")->click();
    }
    // Reads each result row as column 0/column 1, the same patient/exam form abertos uses.
    QStringList resultados()
    {
        auto *lista = janela->findChild<QTreeWidget *>("lvResultados");
        QStringList r;
        for (int i = 0; i < lista->topLevelItemCount(); ++i) r << lista->topLevelItem(i)->text(0) + "/" + lista->topLevelItem(i)->text(1);
        return r;
    }

    // Members initialise in declaration order, so temporaria must stay first: exames and ini are
    // built from its folder.
    teste::PastaTemporaria temporaria;
    std::string exames = (temporaria.pasta / "exames").string();
    std::optional<teste::Variavel> dadosUsuario;
    ArquivoIni ini{temporaria.pasta / "VK7315.INI"};
    DialogosRoteiro dialogos;
    QStringList abertos;
    TfrmFerramentas *janela = nullptr;
};

TEST_F(BuscaAvancadaTest, CriteriosQueNaoServemDizemPorque)
{
    struct Caso {
        const char *campo, *filtro, *informacao, *mensagem;
    };
    const Caso casos[] = {
        {"Sexo", "contém", "F", "O campo \"Sexo\" não é guardado nos exames e não pode ser usado na busca."},
        {"----- Dados dos Exames -----", "contém", "x", "Escolha um campo, não um título de grupo."},
        {"Nome do Paciente", "contém", "  ", "Digite a informação a procurar."},
        {"Data", "a partir de", "31/02/2020", "\"31/02/2020\" não é uma data válida (dd/mm/aaaa)."},
        {"Olho", "igual a", "esquerdo direito", "Para o olho, digite OD ou OS."},
        {"Nome do Paciente", "até", "Maria", "\"até\" vale só para datas."},
    };
    for (const Caso &c : casos) {
        criterio(c.campo, c.filtro, c.informacao);
        // value() on an out-of-range index gives an empty string, so a refusal that shows no
        // message fails the comparison instead of reading past the list.
        EXPECT_EQ(dialogos.mensagens().value(dialogos.mensagens().size() - 1), QString::fromUtf8(c.mensagem)) << c.campo;
    }
    // None of the refused criteria reached the list, so Localizar stays disabled.
    EXPECT_EQ(janela->findChild<QTreeWidget *>("lvCriterios")->topLevelItemCount(), 0);
    EXPECT_FALSE(janela->findChild<QPushButton *>("btnLocalizar")->isEnabled());
    janela->findChild<QPushButton *>("btnMenos")->click();
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Selecione na lista o critério a retirar."));
}

TEST_F(BuscaAvancadaTest, LocalizaEAbreNoNavegador)
{
    // The diagnosis matches only Maria's OD_1 once case is folded; conceicao matches the doctor of
    // all three exams once the accent is folded, so the pair leaves one result.
    criterio("Diagnóstico", "contém", "ceratocone");
    criterio("Médico Responsável", "contém", "conceicao");
    auto *localizar = janela->findChild<QPushButton *>("btnLocalizar");
    ASSERT_TRUE(localizar->isEnabled());
    localizar->click();
    EXPECT_EQ(resultados(), QStringList{"Maria da Conceição/OD_1"});
    janela->grab().save(QString::fromStdString((temporaria.pasta / "busca.png").string()));
    if (const char *capturas = std::getenv("VK_CAPTURA_BUSCA")) janela->grab().save(QString::fromUtf8(capturas));

    // Unticked criteria do not count; dates and eyes as typed.
    auto *criterios = janela->findChild<QTreeWidget *>("lvCriterios");
    // With the diagnosis unticked, doctor, date and eye remain: João's 2018 exam falls before
    // 01/01/2019 and Maria's OD_1 is the wrong eye.
    criterios->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    criterio("Data", "a partir de", "01/01/2019");
    criterio("Olho", "igual a", "OS");
    localizar->click();
    EXPECT_EQ(resultados(), QStringList{"Maria da Conceição/OS_1"});

    auto *lista = janela->findChild<QTreeWidget *>("lvResultados");
    QTest::mouseDClick(lista->viewport(), Qt::LeftButton, {}, lista->visualItemRect(lista->topLevelItem(0)).center());
    // abertos.last() is checked, so the expected entry is there whether the mouse double-click,
    // the emitted signal, or both reached the callback.
    emit lista->itemDoubleClicked(lista->topLevelItem(0), 0);
    ASSERT_FALSE(abertos.isEmpty());
    EXPECT_EQ(abertos.last(), QStringLiteral("Maria da Conceição/OS_1"));

    // No patient name contains this, so the search, with the earlier criteria still listed, finds
    // nothing and says so.
    criterio("Nome do Paciente", "contém", "ninguém");
    localizar->click();
    EXPECT_TRUE(resultados().isEmpty());
    EXPECT_EQ(dialogos.mensagens().last(), QStringLiteral("Nenhum exame encontrado."));
}

}  // namespace
