// Bivant.so and Quiral.so as the program uses them: discovered by their
// information, loaded through the program's loader and driven by its
// multi-exam sequence over demo exams, with the modal dialogs answered
// from a timer.
#include "Carregadores.h"
#include "Exportacoes.h"
#include "ModulosMapa.h"
#include "Sequencias.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace fs = std::filesystem;

namespace {

const fs::path kModulos = VK_DEMO_MODULOS;
const fs::path kExemplos = VK_DEMO_EXEMPLOS;

// Answers the modal windows in order: each step waits for the window of
// that object name, then acts on it. A window nobody expected, or a run
// that outlasts its time, is closed and recorded as a failure, so that a
// test can never hang.
class Roteiro {
public:
    using Acao = std::function<void(QWidget *)>;
    void espera(const char *janela, Acao acao) { passos_.push_back({janela, std::move(acao)}); }

    void inicia()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { verifica(); });
        timer_.start(50);
    }
    ~Roteiro() { timer_.stop(); }

    std::vector<std::string> falhas;
    std::vector<std::string> vistas;
    bool concluido() const { return passos_.empty(); }

private:
    void verifica()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (++ticks_ > 1200 && modal != nullptr) {  // one minute
            falhas.push_back("tempo esgotado em " + modal->objectName().toStdString());
            modal->close();
            return;
        }
        if (modal == nullptr || modal == ultima_) return;
        const std::string nome = modal->objectName().toStdString();
        if (passos_.empty() || nome != passos_.front().janela) {
            if (nome.empty()) return;  // a window still being built
            falhas.push_back("janela inesperada: " + nome);
            modal->close();
            return;
        }
        ultima_ = modal;
        vistas.push_back(nome);
        auto passo = std::move(passos_.front());
        passos_.pop_front();
        passo.acao(modal);
    }

    struct Passo {
        std::string janela;
        Acao acao;
    };
    std::deque<Passo> passos_;
    QTimer timer_;
    QWidget *ultima_ = nullptr;
    int ticks_ = 0;
};

void Clica(QWidget *janela, const char *botao)
{
    auto *b = janela->findChild<QPushButton *>(botao);
    ASSERT_TRUE(b) << botao;
    ASSERT_TRUE(b->isEnabled()) << botao;
    b->click();
}

// What the window showed, grabbed before it closes.
void Grava(QWidget *janela, const std::string &nome)
{
    janela->grab().save(QString::fromStdString("/tmp/" + nome + ".png"));
}

vk::RespostaMultiExame Executa(const std::string &modulo, const std::vector<std::string> &lista)
{
    vk::PedidoMultiExame pedido;
    pedido.modulo = kModulos / (modulo + ".so");
    std::vector<vk::ExameListado> listados;
    for (const auto &n : lista) listados.push_back({n, "T"});
    const auto linhas = vk::ListaMultiExame(modulo, listados, true);
    EXPECT_TRUE(linhas);
    pedido.listaExames = linhas.value_or(std::vector<std::string>{});
    pedido.tipo = 2;
    pedido.param = {2, 0.024, 0};
    pedido.arquivoDoExame = [](const std::string &nome, const std::string &extensao) {
        return kExemplos / (nome + extensao);
    };
    return vk::ExecutaMultiExame(pedido, nullptr);
}

TEST(ModulosMultiExame, SoAsEntradasDoContratoEInformacaoDeModuloMultiExame)
{
    const struct {
        const char *modulo, *descricao, *mapas;
    } casos[] = {{"Bivant", "Diferença entre dois exames", "3"},
                 {"Quiral", "Progressão de três ou mais exames", "1"}};
    for (const auto &c : casos) {
        const fs::path arquivo = kModulos / (std::string(c.modulo) + ".so");
        const auto exportadas = teste::Exportacoes(arquivo);
        ASSERT_TRUE(exportadas) << arquivo;
        EXPECT_EQ(teste::NomesC(*exportadas), (std::set<std::string>{"InfoMapa", "ProcessaMapas", "Wizard"}));
        EXPECT_TRUE(teste::NomesDoProjeto(*exportadas).empty());
        ASSERT_TRUE(vk::CarregaMapas(arquivo)) << c.modulo;
        vk::LiberaMapas();
        const auto info = vk::LeInfoModulo(arquivo, 1);
        ASSERT_TRUE(info);
        EXPECT_EQ(*info, (std::vector<std::string>{c.descricao, "2", c.mapas, "1.0.0.0"}));
        const QImage icone(QString::fromStdString((kModulos / (std::string(c.modulo) + ".bmp")).string()));
        EXPECT_EQ(icone.size(), QSize(48, 24)) << c.modulo;
    }
}

// The program's own discovery over the demo module folder: a button each,
// with its icon and the multi-exam action, listed as "Wizard".
TEST(ModulosMultiExame, ADescobertaDoProgramaDaUmBotaoMultiExameComIconeACadaUm)
{
    const vk::BarraMapas barra = vk::ProcuraModulos(kModulos, &vk::LeInfoModulo);  // the reader the program gives it
    for (const char *nome : {"Bivant", "Quiral"}) {
        const auto botao = std::find_if(barra.botoes.begin(), barra.botoes.end(),
                                        [&](const vk::BotaoMapa &b) { return b.legenda == nome; });
        ASSERT_NE(botao, barra.botoes.end()) << nome;
        EXPECT_EQ(botao->acao, vk::AcaoMapa::VariosExames);
        ASSERT_GE(botao->indiceImagem, vk::kIconesProprios) << nome;
        const auto &icone = barra.icones[static_cast<size_t>(botao->indiceImagem - vk::kIconesProprios)];
        EXPECT_EQ(icone.quente.size(), QSize(24, 24));
        const int i = static_cast<int>(barra.informacoes.indexOf(botao->dica));
        ASSERT_GE(i, 0);
        EXPECT_EQ(barra.informacoes[i + 1], "Wizard");
    }
}

TEST(ModulosMultiExame, BivantMostraOsTresMapasEATabelaDosDoisExamesEscolhidos)
{
    Roteiro r;
    r.espera("frmEscolhaExames", [](QWidget *w) {
        auto *a = w->findChild<QComboBox *>("cmbExameA");
        auto *b = w->findChild<QComboBox *>("cmbExameB");
        ASSERT_TRUE(a && b);
        // The same exam twice is no choice: OK waits for two.
        b->setCurrentIndex(a->currentIndex());
        EXPECT_FALSE(w->findChild<QPushButton *>("btnOk")->isEnabled());
        a->setCurrentText("OD - Central01");
        b->setCurrentText("OD - Regular01");
        Clica(w, "btnOk");
    });
    r.espera("frmDiferenca", [](QWidget *w) {
        EXPECT_NE(w->findChild<QLabel *>("lblExameA")->text().indexOf("OD - Central01"), -1);
        EXPECT_NE(w->findChild<QLabel *>("lblExameB")->text().indexOf("OD - Regular01"), -1);
        auto *t = w->findChild<QTableWidget *>("tblValores");
        ASSERT_TRUE(t);
        EXPECT_EQ(t->rowCount(), 8);
        // Largest power of both and its difference, as vkmapa gives them.
        const double a = t->item(5, 0)->text().toDouble(), b = t->item(5, 1)->text().toDouble();
        EXPECT_GT(a, 0);
        EXPECT_NEAR(t->item(5, 2)->text().toDouble(), a - b, 0.011);
        // Axis differences are angles between axes: 0 to 90.
        for (const int linha : {1, 3}) {
            const QString d = t->item(linha, 2)->text();
            if (d != QStringLiteral("—")) {
                EXPECT_GE(d.toDouble(), 0) << d.toStdString();
                EXPECT_LE(d.toDouble(), 90) << d.toStdString();
            }
        }
        auto *automatica = w->findChild<QCheckBox *>("chkEscalaAutomatica");
        ASSERT_TRUE(automatica);
        EXPECT_FALSE(automatica->isChecked());
        Grava(w, "mm_bivant");
        automatica->setChecked(true);
        Grava(w, "mm_bivant_escala_automatica");
        Clica(w, "btnFechar");
    });
    r.inicia();
    const auto resposta = Executa("Bivant", {"OD - Central01", "OD - Regular01", "OD - Irregular01"});
    EXPECT_EQ(resposta.resultado, vk::ResultadoMultiExame::Concluido);
    EXPECT_TRUE(r.falhas.empty()) << r.falhas.front();
    EXPECT_TRUE(r.concluido());
}

TEST(ModulosMultiExame, CancelarNaEscolhaTerminaSemMapa)
{
    Roteiro r;
    r.espera("frmEscolhaExames", [](QWidget *w) { Clica(w, "btnCancelar"); });
    r.inicia();
    EXPECT_EQ(Executa("Bivant", {"OD - Central01", "OD - Regular01"}).resultado, vk::ResultadoMultiExame::Recusado);
    EXPECT_TRUE(r.falhas.empty()) << r.falhas.front();
    EXPECT_TRUE(r.concluido());
}

TEST(ModulosMultiExame, EscolhaComecaComUmOlhoEFicaAbertaComOMotivo)
{
    // Exams of both eyes: the choice shows one eye at a time, and with a
    // single exam of that eye OK waits with the reason instead of closing
    // into a refusal.
    Roteiro r;
    r.espera("frmEscolhaExames", [](QWidget *w) {
        auto *olho = w->findChild<QComboBox *>("cmbOlho");
        auto *a = w->findChild<QComboBox *>("cmbExameA");
        ASSERT_TRUE(olho && a);
        EXPECT_EQ(olho->currentText(), QStringLiteral("Olho Direito"));
        EXPECT_EQ(a->count(), 1);
        EXPECT_EQ(a->currentText(), QStringLiteral("OD - Central01"));
        auto *ok = w->findChild<QPushButton *>("btnOk");
        EXPECT_FALSE(ok->isEnabled());
        const QString motivo = w->findChild<QLabel *>("lblAvisoEscolha")->text();
        EXPECT_NE(motivo.indexOf("pelo menos 2 exames do olho direito"), -1) << motivo.toStdString();
        olho->setCurrentIndex(1);
        EXPECT_EQ(a->currentText(), QStringLiteral("OS - Central05"));
        EXPECT_TRUE(w->isVisible());
        Grava(w, "mm_escolha_um_olho");
        Clica(w, "btnCancelar");
    });
    r.inicia();
    EXPECT_EQ(Executa("Bivant", {"OD - Central01", "OS - Central05"}).resultado, vk::ResultadoMultiExame::Recusado);
    EXPECT_TRUE(r.falhas.empty()) << r.falhas.front();
    EXPECT_TRUE(r.concluido());
}

TEST(ModulosMultiExame, BivantPropoeComoAOExameMaisRecente)
{
    // A patient's exam names carry ddmmyy, which does not sort by date.
    Roteiro r;
    r.espera("frmEscolhaExames", [](QWidget *w) {
        EXPECT_EQ(w->findChild<QComboBox *>("cmbOlho"), nullptr);  // one eye only: nothing to choose
        EXPECT_EQ(w->findChild<QComboBox *>("cmbExameA")->currentText(), QStringLiteral("OD_150324_090000"));
        EXPECT_EQ(w->findChild<QComboBox *>("cmbExameB")->currentText(), QStringLiteral("OD_010224_100000"));
        EXPECT_TRUE(w->findChild<QPushButton *>("btnOk")->isEnabled());
        Clica(w, "btnCancelar");
    });
    r.inicia();
    EXPECT_EQ(Executa("Bivant", {"OD_010224_100000", "OD_150324_090000", "OD_050124_100000"}).resultado,
              vk::ResultadoMultiExame::Recusado);
    EXPECT_TRUE(r.falhas.empty()) << r.falhas.front();
    EXPECT_TRUE(r.concluido());
}

TEST(ModulosMultiExame, QuiralMostraASerieDosExamesMarcados)
{
    Roteiro r;
    r.espera("frmEscolhaExames", [](QWidget *w) {
        auto *lista = w->findChild<QListWidget *>("lstExames");
        ASSERT_TRUE(lista);
        ASSERT_EQ(lista->count(), 5);
        lista->item(4)->setCheckState(Qt::Unchecked);
        lista->item(3)->setCheckState(Qt::Unchecked);
        lista->item(2)->setCheckState(Qt::Unchecked);
        EXPECT_FALSE(w->findChild<QPushButton *>("btnOk")->isEnabled());  // two are not a series
        lista->item(2)->setCheckState(Qt::Checked);
        lista->item(3)->setCheckState(Qt::Checked);
        Clica(w, "btnOk");
    });
    r.espera("frmProgressao", [](QWidget *w) {
        auto *t = w->findChild<QTableWidget *>("tblProgressao");
        ASSERT_TRUE(t);
        EXPECT_EQ(t->rowCount(), 4);
        // Ordered by the exams' times: the names carry the order made.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(t->verticalHeaderItem(i)->text(), QString("OD - Central0%1").arg(i + 1));
        auto *legenda = w->findChild<QLabel *>("imgLegendaFaixa");
        ASSERT_TRUE(legenda);
        EXPECT_FALSE(legenda->pixmap().isNull());
        Grava(w, "mm_quiral");
        Clica(w, "btnFechar");
    });
    r.inicia();
    const auto resposta =
        Executa("Quiral", {"OD - Central04", "OD - Central02", "OD - Central03", "OD - Central01", "OD - Regular01"});
    EXPECT_EQ(resposta.resultado, vk::ResultadoMultiExame::Concluido);
    EXPECT_TRUE(r.falhas.empty()) << r.falhas.front();
    EXPECT_TRUE(r.concluido());
}

}  // namespace
