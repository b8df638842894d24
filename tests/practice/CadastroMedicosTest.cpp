// The doctors registry: its states as a table of steps, the list file in
// both encodings, and the window driven as the operator does.
#include "CadastroMedicos.h"
#include "Configuracao.h"
#include "DialogosRoteiro.h"
#include "TfrmCadastroMedicos.h"

#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

using Aviso = vk::CadastroMedicos::Aviso;
using vk::EstadoCadastro;

// Reads the file as raw bytes so the encoding and the CRLF line ends can be compared exactly. A
// missing file gives an empty string.
std::string le(const fs::path &arquivo)
{
    std::ifstream f(arquivo, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void escreve(const fs::path &arquivo, const std::string &bytes) { std::ofstream(arquivo, std::ios::binary) << bytes; }

// One operator step and what must hold after it.
struct Passo {
    // Picks which CadastroMedicos call the step makes. Adicionar and Cancelar return no warning,
    // so they expect Aviso::Nenhum.
    enum Acao { Adicionar, Alterar, Atualizar, Excluir, Cancelar } acao;
    int linha;            // the row selected in the list (-1: none)
    QString texto;        // the edit's text for "Atualizar"
    // The warning the call must return.
    Aviso aviso;
    EstadoCadastro estado;
    // The list the registry must hold after the step, since it edits the caller's list in place.
    QStringList lista;
    // The number of times the save callback must have run by the end of this step.
    int gravacoes;        // saves so far
};

TEST(CadastroMedicos, StepsThroughRestingAddingAndChanging)
{
    const QStringList inicio{"Dra. Ana", "Dr. Beto", "Dra. Carla"};
    struct Caso {
        const char *nome;
        std::vector<Passo> passos;
    };
    // Each case starts a fresh registry on a copy of inicio. The duplicate check ignores
    // surrounding blanks, so " Dra. Ana " is refused, but it respects case, so "dra. ana" is
    // added. A row may keep its own name even with a trailing blank. After Alterar on row 0,
    // Atualiza on row 2 replaces Dra. Carla. Deleting the last name still saves, bringing the
    // count to 3.
    const std::vector<Caso> casos = {
        {"adding appends and saves",
         {{Passo::Adicionar, -1, {}, Aviso::Nenhum, EstadoCadastro::Adicionando, inicio, 0},
          {Passo::Atualizar, 1, "Dr. Davi", Aviso::Nenhum, EstadoCadastro::Repouso,
           {"Dra. Ana", "Dr. Beto", "Dra. Carla", "Dr. Davi"}, 1}}},
        {"an empty name keeps the editing state and saves nothing",
         {{Passo::Adicionar, -1, {}, Aviso::Nenhum, EstadoCadastro::Adicionando, inicio, 0},
          {Passo::Atualizar, -1, "", Aviso::NomeVazio, EstadoCadastro::Adicionando, inicio, 0}}},
        {"a duplicate and a name of blanks are refused, the edit stays open",
         {{Passo::Adicionar, -1, {}, Aviso::Nenhum, EstadoCadastro::Adicionando, inicio, 0},
          {Passo::Atualizar, -1, "Dra. Ana", Aviso::NomeRepetido, EstadoCadastro::Adicionando, inicio, 0},
          {Passo::Atualizar, -1, " Dra. Ana ", Aviso::NomeRepetido, EstadoCadastro::Adicionando, inicio, 0},
          {Passo::Atualizar, -1, "   ", Aviso::NomeVazio, EstadoCadastro::Adicionando, inicio, 0},
          {Passo::Atualizar, -1, "dra. ana", Aviso::Nenhum, EstadoCadastro::Repouso, inicio + QStringList{"dra. ana"}, 1}}},
        {"changing to another row's name is refused; keeping the row's own name is not",
         {{Passo::Alterar, 1, {}, Aviso::Nenhum, EstadoCadastro::Alterando, inicio, 0},
          {Passo::Atualizar, 1, "Dra. Carla", Aviso::NomeRepetido, EstadoCadastro::Alterando, inicio, 0},
          {Passo::Atualizar, 1, "Dr. Beto ", Aviso::Nenhum, EstadoCadastro::Repouso, inicio, 1}}},
        {"changing without a selection only warns",
         {{Passo::Alterar, -1, {}, Aviso::SelecioneParaAlterar, EstadoCadastro::Repouso, inicio, 0}}},
        {"changing replaces the row selected when updating, not the one picked",
         {{Passo::Alterar, 0, {}, Aviso::Nenhum, EstadoCadastro::Alterando, inicio, 0},
          {Passo::Atualizar, 2, "Dra. Conceição", Aviso::Nenhum, EstadoCadastro::Repouso,
           {"Dra. Ana", "Dr. Beto", "Dra. Conceição"}, 1}}},
        {"cancel drops the edit without saving",
         {{Passo::Alterar, 1, {}, Aviso::Nenhum, EstadoCadastro::Alterando, inicio, 0},
          {Passo::Cancelar, 1, {}, Aviso::Nenhum, EstadoCadastro::Repouso, inicio, 0}}},
        {"deleting needs a selection, then removes and saves",
         {{Passo::Excluir, -1, {}, Aviso::SelecioneParaExcluir, EstadoCadastro::Repouso, inicio, 0},
          {Passo::Excluir, 1, {}, Aviso::Nenhum, EstadoCadastro::Repouso, {"Dra. Ana", "Dra. Carla"}, 1},
          {Passo::Excluir, 0, {}, Aviso::Nenhum, EstadoCadastro::Repouso, {"Dra. Carla"}, 2},
          {Passo::Excluir, 0, {}, Aviso::Nenhum, EstadoCadastro::Repouso, {}, 3}}},
    };
    for (const Caso &caso : casos) {
        QStringList lista = inicio;
        int gravacoes = 0;
        QStringList gravada;
        // The registry edits lista directly. The callback counts saves and keeps the last list
        // passed in, and returning an empty optional means the save worked.
        vk::CadastroMedicos cadastro(lista, [&](const QStringList &l) {
            ++gravacoes;
            gravada = l;
            return std::optional<QString>();
        });
        int n = 0;
        for (const Passo &p : caso.passos) {
            SCOPED_TRACE(std::string(caso.nome) + ", passo " + std::to_string(++n));
            Aviso aviso = Aviso::Nenhum;
            // Receives the text Altera puts in the edit box, which must be the selected row's
            // name.
            QString edicao;
            switch (p.acao) {
            case Passo::Adicionar: cadastro.Adiciona(); break;
            case Passo::Alterar: aviso = cadastro.Altera(p.linha, edicao); break;
            case Passo::Atualizar: aviso = cadastro.Atualiza(p.linha, p.texto); break;
            case Passo::Excluir: aviso = cadastro.Exclui(p.linha); break;
            case Passo::Cancelar: cadastro.Repousa(); break;
            }
            EXPECT_EQ(aviso, p.aviso);
            EXPECT_EQ(cadastro.estado(), p.estado);
            EXPECT_EQ(lista, p.lista);
            EXPECT_EQ(gravacoes, p.gravacoes);
            // Every save receives the whole current list, not just the changed row.
            if (gravacoes > 0) {
                EXPECT_EQ(gravada, lista) << "the whole list is saved";
            }
            if (p.acao == Passo::Alterar && aviso == Aviso::Nenhum) {
                EXPECT_EQ(edicao, lista[p.linha]);
            }
            // At rest, add and change are enabled and update and the edit box are disabled; while
            // editing it is the reverse. The delete button stays enabled throughout, labelled
            // Cancelar while editing.
            const auto c = cadastro.controles();
            const bool repouso = p.estado == EstadoCadastro::Repouso;
            EXPECT_EQ(c.adicionar, repouso);
            EXPECT_EQ(c.alterar, repouso);
            EXPECT_EQ(c.atualizar, !repouso);
            EXPECT_EQ(c.edicao, !repouso);
            EXPECT_TRUE(c.excluir);
            EXPECT_EQ(c.legendaExcluir, repouso ? "Excluir" : "Cancelar");
        }
    }
}

TEST(CadastroMedicos, AFailedSaveKeepsTheChangeInMemoryAndSaysWhy)
{
    QStringList lista{"Dra. Ana"};
    // The callback always fails with the text "disco cheio".
    vk::CadastroMedicos cadastro(lista, [](const QStringList &) { return std::optional<QString>("disco cheio"); });
    cadastro.Adiciona();
    // Unlike an empty or repeated name, a failed save still ends the edit. The addition stays in
    // memory and the reason is kept in falhaGravacao.
    EXPECT_EQ(cadastro.Atualiza(-1, "Dr. Beto"), Aviso::FalhaGravacao);
    EXPECT_EQ(lista, (QStringList{"Dra. Ana", "Dr. Beto"}));
    EXPECT_EQ(cadastro.falhaGravacao(), "disco cheio");
    EXPECT_EQ(cadastro.estado(), EstadoCadastro::Repouso);
}

class ArquivoMedicos : public ::testing::Test {
protected:
    QTemporaryDir pasta;
    // The file sits in the temporary folder, which is removed along with the fixture.
    fs::path arquivo = fs::path(pasta.path().toStdString()) / "Medicos.txt";
};

TEST_F(ArquivoMedicos, AWindowsListIsReadAsWindows1252AndWrittenBackInIt)
{
    // A Windows-1252 list with CRLF line ends, which must read as the two names expected below.
    escreve(arquivo, "Dra. Concei\xE7\xE3o\r\nDr. Jo\xE3o\r\n");
    const auto lidos = vk::LeMedicos(arquivo);
    ASSERT_TRUE(lidos);
    EXPECT_EQ(*lidos, (QStringList{"Dra. Conceição", "Dr. João"}));
    // GravaMedicos returns an error text only on failure. The added name is written in the
    // encoding the file was read in, with CRLF.
    EXPECT_FALSE(vk::GravaMedicos(arquivo, *lidos + QStringList{"Dr. Araújo"}));
    EXPECT_EQ(le(arquivo), "Dra. Concei\xE7\xE3o\r\nDr. Jo\xE3o\r\nDr. Ara\xFAjo\r\n");
    // A name that Windows-1252 cannot hold is refused, and the file stays.
    const auto falha = vk::GravaMedicos(arquivo, {"Dr. Łukasz"});
    ASSERT_TRUE(falha);
    // The error names the character that cannot be written, and the file keeps its earlier bytes.
    EXPECT_TRUE(falha->contains("Ł")) << falha->toStdString();
    EXPECT_EQ(le(arquivo), "Dra. Concei\xE7\xE3o\r\nDr. Jo\xE3o\r\nDr. Ara\xFAjo\r\n");
}

TEST_F(ArquivoMedicos, AUtf8ListStaysUtf8AndANewOrEmptiedListIsWrittenWhole)
{
    // A UTF-8 file with an LF line end. It is written back in UTF-8 with CRLF, and here a name
    // outside Windows-1252 is accepted.
    escreve(arquivo, "Dra. Conceição\n");
    EXPECT_EQ(*vk::LeMedicos(arquivo), QStringList{"Dra. Conceição"});
    EXPECT_FALSE(vk::GravaMedicos(arquivo, {"Dra. Conceição", "Dr. Łukasz"}));
    EXPECT_EQ(le(arquivo), "Dra. Conceição\r\nDr. Łukasz\r\n");
    // An empty list leaves an empty file, and a missing file is created with the single name.
    EXPECT_FALSE(vk::GravaMedicos(arquivo, {}));
    EXPECT_EQ(le(arquivo), "");
    fs::remove(arquivo);
    EXPECT_FALSE(vk::GravaMedicos(arquivo, {"Dra. Ana"}));
    EXPECT_EQ(le(arquivo), "Dra. Ana\r\n");
}

TEST_F(ArquivoMedicos, TheWindowSavesEveryChangeAndReportsAFileItCannotWrite)
{
    escreve(arquivo, "Dra. Ana\r\nDr. Beto\r\nDra. Carla\r\n");
    QStringList medicos = *vk::LeMedicos(arquivo);
    vk::DialogosRoteiro dialogos;
    // The window edits medicos in place and saves to arquivo after each change.
    auto *janela = new vk::TfrmCadastroMedicos(medicos, arquivo);
    janela->show();
    // The controls are found by their object names, so renaming them in the form breaks this test.
    auto *lista = janela->findChild<QListWidget *>("ListBox1");
    auto *edicao = janela->findChild<QLineEdit *>("edtNomeMed");
    auto *alterar = janela->findChild<QToolButton *>("btnAlterar");
    auto *atualizar = janela->findChild<QToolButton *>("btnAtualizar");
    auto *excluir = janela->findChild<QToolButton *>("btnDel");
    ASSERT_TRUE(lista && edicao && alterar && atualizar && excluir);
    EXPECT_EQ(lista->count(), 3);
    EXPECT_FALSE(edicao->isEnabled());
    EXPECT_FALSE(atualizar->isEnabled());

    // Change the first row, then pick the third before updating.
    lista->setCurrentRow(0);
    alterar->click();
    EXPECT_EQ(edicao->text(), "Dra. Ana");
    EXPECT_EQ(excluir->text(), "Cancelar");
    // Picking row 2 before updating means row 2 is replaced, as in the registry case above.
    lista->setCurrentRow(2);
    edicao->setText("Dra. Conceição");
    atualizar->click();
    EXPECT_EQ(le(arquivo), "Dra. Ana\r\nDr. Beto\r\nDra. Conceição\r\n");
    EXPECT_EQ(lista->item(2)->text(), "Dra. Conceição");
    EXPECT_EQ(excluir->text(), "Excluir");
    // After an update the edit box is cleared and the delete button reads Excluir again.
    EXPECT_TRUE(edicao->text().isEmpty());

    // Delete the second after the question, answered Yes.
    lista->setCurrentRow(1);
    // DialogosRoteiro answers questions from this queue, here with one Sim for the delete
    // question.
    dialogos.respostas = {vk::Resposta::Sim};
    excluir->click();
    ASSERT_NE(dialogos.ultimaMensagem(), nullptr);
    EXPECT_EQ(dialogos.ultimaMensagem()->texto, "Deseja excluir o médico Dr. Beto?");
    // The question offers Sim and Não, defaults to Não, and uses the question icon.
    EXPECT_EQ(dialogos.ultimaMensagem()->botoes, vk::Botoes::SimNaoPadraoNao);
    EXPECT_EQ(dialogos.ultimaMensagem()->icone, vk::Icone::Pergunta);
    EXPECT_EQ(le(arquivo), "Dra. Ana\r\nDra. Conceição\r\n");

    // A read-only list: the operator is told, the list keeps the deletion.
    ::chmod(arquivo.c_str(), 0444);
    lista->setCurrentRow(0);
    dialogos.respostas = {vk::Resposta::Sim};
    excluir->click();
    // The deletion stays in medicos and in the list widget, and the operator gets an error-icon
    // message. The read-only file keeps its earlier bytes.
    EXPECT_EQ(medicos, QStringList{"Dra. Conceição"});
    EXPECT_EQ(lista->count(), 1);
    EXPECT_TRUE(dialogos.ultimaMensagem()->texto.startsWith("Não foi possível gravar o arquivo"))
        << dialogos.ultimaMensagem()->texto.toStdString();
    EXPECT_EQ(dialogos.ultimaMensagem()->icone, vk::Icone::Erro);
    EXPECT_EQ(le(arquivo), "Dra. Ana\r\nDra. Conceição\r\n");
    ::chmod(arquivo.c_str(), 0644);
    janela->close();
}

// The list takes the focus when the dialog opens, which makes its first row
// current without the operator picking it: that row must not be acted on.
TEST_F(ArquivoMedicos, WithNoRowPickedChangeAndDeleteOnlyWarnAndEnterSavesTheTypedName)
{
    escreve(arquivo, "Dra. Ana\r\nDr. Beto\r\n");
    QStringList medicos = *vk::LeMedicos(arquivo);
    vk::DialogosRoteiro dialogos;
    auto *janela = new vk::TfrmCadastroMedicos(medicos, arquivo);
    janela->show();
    // Waiting for exposure lets the key clicks below reach the edit box.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela));
    auto *lista = janela->findChild<QListWidget *>("ListBox1");
    auto *edicao = janela->findChild<QLineEdit *>("edtNomeMed");
    ASSERT_TRUE(lista && edicao);
    // What the focus leaves: the first row current, none selected (set here
    // directly, as Xvfb without a window manager activates no window).
    lista->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    ASSERT_EQ(lista->currentRow(), 0);
    ASSERT_TRUE(lista->selectedItems().isEmpty());

    struct Caso {
        const char *botao;
        const char *aviso;
    };
    // With a current but unselected row, both buttons must only warn, with exactly one message
    // each. The queued Sim would expose any question that should not have been asked.
    for (const Caso &c : {Caso{"btnAlterar", "Por favor, selecione um nome para ser alterado."},
                          Caso{"btnDel", "Por favor, selecione um nome para ser excluído."}}) {
        SCOPED_TRACE(c.botao);
        dialogos.pedidos.clear();
        dialogos.respostas = {vk::Resposta::Sim};  // had a question come, it would be answered Yes
        janela->findChild<QToolButton *>(c.botao)->click();
        EXPECT_EQ(dialogos.mensagens(), QStringList{QString::fromUtf8(c.aviso)});
        EXPECT_EQ(medicos, (QStringList{"Dra. Ana", "Dr. Beto"}));
        EXPECT_FALSE(edicao->isEnabled());
    }

    // Enter in the name adds it; the dialog stays open.
    janela->findChild<QToolButton *>("btnAdd")->click();
    QTest::keyClicks(edicao, "Dr. Caio");
    // Return in the edit box acts as the update button, and the dialog stays open instead of
    // accepting.
    QTest::keyClick(edicao, Qt::Key_Return);
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(le(arquivo), "Dra. Ana\r\nDr. Beto\r\nDr. Caio\r\n");
    EXPECT_FALSE(edicao->isEnabled());

    // A duplicate typed with Enter is refused, the edit stays for a correction;
    // Escape then cancels the edit only.
    dialogos.pedidos.clear();
    janela->findChild<QToolButton *>("btnAdd")->click();
    QTest::keyClicks(edicao, "Dr. Beto");
    // The keypad Enter key behaves like Return.
    QTest::keyClick(edicao, Qt::Key_Enter);
    EXPECT_EQ(dialogos.mensagens(), QStringList{"Este nome já está na lista de médicos."});
    EXPECT_TRUE(edicao->isEnabled());
    EXPECT_EQ(edicao->text(), "Dr. Beto");
    // Escape cancels the edit and leaves the dialog open, with medicos still holding the three
    // names from before.
    QTest::keyClick(edicao, Qt::Key_Escape);
    EXPECT_TRUE(janela->isVisible());
    EXPECT_FALSE(edicao->isEnabled());
    EXPECT_EQ(janela->findChild<QToolButton *>("btnDel")->text(), "Excluir");
    EXPECT_EQ(medicos.size(), 3);

    // The delete question defaults to "Não": an unanswered question deletes nothing.
    lista->setCurrentRow(0);
    // The queue is emptied so no Sim is supplied for this question.
    dialogos.respostas.clear();
    janela->findChild<QToolButton *>("btnDel")->click();
    EXPECT_EQ(dialogos.ultimaMensagem()->botoes, vk::Botoes::SimNaoPadraoNao);
    EXPECT_EQ(medicos.size(), 3);
    janela->close();
}

}  // namespace
