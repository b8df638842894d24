// From the browser to saved exams on the demo installation's real modules:
// "Exame para novo Paciente", the notice, both eyes captured with the
// virtual instrument (a sphere for the right eye, a toric cornea for the
// left), their rings detected, the map viewed and both saved; then the
// browser lists both exams with their headers and their keratometry is the
// model's (a sphere of radius R reads 337.5 / R).
#include "AbreAssistente.h"
#include "ArquivoIni.h"
#include "Carregadores.h"
#include "DialogosRoteiro.h"
#include "Exame.h"
#include "Instalacao.h"
#include "TfrmExames.h"
#include "TfrmWizard.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <iostream>

namespace {

using namespace vk;
namespace fs = std::filesystem;
const fs::path kDemo = VK_DEMO_DIR;
const QString kPaciente = QStringLiteral("João Conceição Ávila");

// The operator's hands: each action waits until the named modal window is
// the active one, then runs (outside the polling slot, so that it may open
// modal windows of its own).
class Operador : public QObject {
public:
    struct Acao {
        QString janela;  // object name of the modal window; "*" any other than the wizard
        std::function<void(QWidget *)> faz;
    };
    std::deque<Acao> acoes;
    Operador()
    {
        connect(&relogio_, &QTimer::timeout, this, &Operador::olha);
        relogio_.start(40);
    }

private:
    void olha()
    {
        if (acoes.empty() || ocupado_) return;
        QWidget *modal = QApplication::activeModalWidget();
        if (modal == nullptr) return;
        const QString &esperada = acoes.front().janela;
        const bool serve = esperada == "*" ? modal->objectName() != "frmNovoExame" && modal->objectName() != "frmDica"
                                           : modal->objectName() == esperada;
        if (!serve) return;
        auto faz = std::move(acoes.front().faz);
        acoes.pop_front();
        ocupado_ = true;
        QPointer<QWidget> alvo = modal;
        QTimer::singleShot(0, this, [this, faz, alvo] {
            ocupado_ = false;
            if (alvo) faz(alvo);
        });
    }
    QTimer relogio_;
    bool ocupado_ = false;
};

template <typename T> T *filho(QWidget *w, const char *nome)
{
    T *c = w->findChild<T *>(QString::fromLatin1(nome));
    EXPECT_NE(c, nullptr) << nome;
    return c;
}

// Typed key by key, accents included (QTest's key clicks take ASCII only).
void digita(QWidget *campo, const QString &texto)
{
    for (const QChar c : texto) {
        QKeyEvent aperta(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent solta(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(campo, &aperta);
        QApplication::sendEvent(campo, &solta);
    }
}

void clica(QWidget *janela, const char *botao) { filho<QAbstractButton>(janela, botao)->click(); }

// The model cornea picked in the capture dialog, then captured once the
// dialog has drawn it.
void capturaModelo(QWidget *dialogo, int modelo, double raio1, double raio2 = 0, double eixo = 0)
{
    filho<QComboBox>(dialogo, "cmbModelo")->setCurrentIndex(modelo);
    filho<QDoubleSpinBox>(dialogo, "spnRaio1")->setValue(raio1);
    if (raio2 > 0) {
        filho<QDoubleSpinBox>(dialogo, "spnRaio2")->setValue(raio2);
        filho<QDoubleSpinBox>(dialogo, "spnEixo")->setValue(eixo);
    }
    QTest::qWait(600);
    clica(dialogo, "btnCapturar");
}

// Axial power of ring point `anel` on every meridian that has it.
std::vector<double> potencias(const TExame &e, int anel)
{
    std::vector<double> v;
    for (int m = 0; m < 360; ++m)
        if (e.MatAng[m] >= anel && e.MatAnel1[m][anel] > 0) v.push_back(e.MatAnel1[m][anel]);
    std::sort(v.begin(), v.end());
    return v;
}

TEST(PontaAPonta, NovoPacienteComOsDoisOlhosNosModulosDaDemonstracao)
{
    QElapsedTimer cronometro;
    cronometro.start();

    teste::Instalacao inst;
    ArquivoIni demo(kDemo / "VK7315.INI");
    const double fator = demo.leReal("VK7315", "FATORCORRECAO", 0);
    ASSERT_GT(fator, 0);
    fs::copy_file(kDemo / "Medicos.txt", inst.pasta / "Medicos.txt");
    const fs::path axialDemo = kDemo / "modulos" / ("Axial" VK_SUFIXO_MODULO);
    const fs::path tangencialDemo = kDemo / "modulos" / ("Tangencial" VK_SUFIXO_MODULO);
    // The map step takes the real Axial module when it exports ProcessaMapa;
    // until then the small recording module stands in for it.
    const bool mapaReal = CarregaMapa(axialDemo);
    LiberaMapa();
    if (mapaReal) {
        fs::copy_file(axialDemo, inst.modulos / ("Axial" VK_SUFIXO_MODULO));
        fs::copy_file(tangencialDemo, inst.modulos / ("Tangencial" VK_SUFIXO_MODULO));
    } else {
        std::cout << "[  NOTA    ] Axial" VK_SUFIXO_MODULO " da demonstração ainda não exporta ProcessaMapa: o passo "
                     "do mapa usa o módulo de teste mapa_ok e o mapa tangencial não é aberto.\n";
        RecordProperty("mapa", "módulo de teste");
        fs::copy_file(fs::path(VK_MODULOS_TESTE_DIR) / ("mapa_ok" VK_SUFIXO_MODULO),
                      inst.modulos / ("Axial" VK_SUFIXO_MODULO));
    }
    inst.configura(kDemo / "instrumento" / ("Digitalizacao" VK_SUFIXO_MODULO),
                   kDemo / "instrumento" / ("Processamento" VK_SUFIXO_MODULO), fator, /*dicas=*/0);
    Programa &programa = inst.inicia();
    DialogosRoteiro dialogos;
    const fs::path pasta = inst.exames / kPaciente.toStdString();
    dialogos.arquivos = {QString::fromStdString((pasta / "OD_esfera").string()),
                         QString::fromStdString((pasta / "OS_torica.tpx").string())};

    TfrmExames::defineAssistente([&programa](QWidget *pai, bool novo, const QString &paciente) {
        return AbreAssistente(programa, pai, novo, paciente);
    });
    QPointer<TfrmExames> navegador = new TfrmExames(programa);
    ASSERT_TRUE(navegador->Prepara());
    navegador->resize(1000, 700);
    navegador->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(navegador.data()));

    // Whatever happens, the modal windows are closed in the end.
    QTimer guarda;
    guarda.setSingleShot(true);
    QObject::connect(&guarda, &QTimer::timeout, [] {
        ADD_FAILURE() << "o roteiro parou: janelas modais fechadas à força";
        while (QWidget *w = QApplication::activeModalWidget()) w->close();
    });
    guarda.start(240000);

    QPointer<TfrmWizard> assistente;
    QString statusAposMapa;
    Operador operador;
    operador.acoes = {
        {"frmDica", [](QWidget *d) { clica(d, "btnOK"); }},
        {"frmNovoExame",
         [&](QWidget *w) {
             assistente = qobject_cast<TfrmWizard *>(w);
             digita(filho<QLineEdit>(w, "edtNovoPac"), kPaciente);
             filho<QLineEdit>(w, "edtRG")->setText("44.556.778-9");
             auto *medicos = filho<QComboBox>(w, "cbResp");
             medicos->setCurrentIndex(medicos->count() - 1);
             clica(w, "btnExecutarD");
         }},
        {"frmDigitalizacao", [](QWidget *d) { capturaModelo(d, 0, 7.5); }},
        {"frmNovoExame", [](QWidget *w) { clica(w, "btnExecutarS"); }},
        {"frmDigitalizacao", [](QWidget *d) { capturaModelo(d, 2, 7.4, 7.9, 90); }},
        {"frmNovoExame",
         [&](QWidget *w) {
             if (auto *o = filho<QLabel>(w, "Olho1")) {
                 EXPECT_FALSE(o->pixmap().isNull());
             }
             clica(w, "btnExecutarD");
             clica(w, "btnExecutarS");
             EXPECT_EQ(assistente->fluxo().passos(Olho::Direito).passo(), kVisualizar) << assistente->status().toStdString();
             EXPECT_EQ(assistente->fluxo().passos(Olho::Esquerdo).passo(), kVisualizar) << assistente->status().toStdString();
             // The real module's map window opens once per eye; the test closes it.
             if (mapaReal)
                 for (int olho = 0; olho < 2; ++olho) operador.acoes.push_back({"*", [](QWidget *mapa) { mapa->close(); }});
             clica(w, "btnExecutarD");
             statusAposMapa = assistente->status();
             clica(w, "btnExecutarS");
             clica(w, "btnExecutarD");  // save, right eye
             clica(w, "btnExecutarS");  // save, left eye
             if (const char *capturas = std::getenv("VK_CAPTURAS"))
                 w->grab().save(QString::fromLocal8Bit(capturas) + "/assistente_demo.png");
             clica(w, "btnFechar");
         }},
    };

    filho<QToolButton>(navegador, "tbNovoPac")->click();
    guarda.stop();
    ASSERT_TRUE(operador.acoes.empty()) << "parou antes de: " << operador.acoes.front().janela.toStdString();
    EXPECT_EQ(dialogos.mensagens(), (QStringList{"Exame gravado com sucesso.", "Exame gravado com sucesso."}));
    EXPECT_TRUE(statusAposMapa.contains(QStringLiteral("mapa Axial visualizado"))) << statusAposMapa.toStdString();
    EXPECT_TRUE(QApplication::activeModalWidget() == nullptr);

    // The browser rebuilt its index and selected the new patient.
    EXPECT_EQ(navegador->PacAtual(), kPaciente);
    auto *lista = filho<QListWidget>(navegador, "lswPrincipal");
    QStringList nomes;
    for (int i = 0; i < lista->count(); ++i) nomes << lista->item(i)->text();
    nomes.sort();
    EXPECT_EQ(nomes, (QStringList{"OD_esfera", "OS_torica"}));
    auto esfera = std::make_unique<TExame>(), torica = std::make_unique<TExame>();
    ASSERT_FALSE(LeExame(pasta / "OD_esfera.tpx", *esfera));
    ASSERT_FALSE(LeExame(pasta / "OS_torica.tpx", *torica));
    EXPECT_EQ(esfera->Cabecalho[kNomePaciente], kPaciente.toStdString());
    EXPECT_EQ(esfera->Cabecalho[kRG], "44.556.778-9");
    EXPECT_EQ(torica->Cabecalho[kOlho], "Olho Esquerdo");
    EXPECT_FALSE(esfera->Cabecalho[kMedico].empty());

    // Each exam selected in the browser's tree shows its header.
    auto *arvore = filho<QTreeWidget>(navegador, "trwExplorar");
    QTreeWidgetItem *no = arvore->findItems(kPaciente, Qt::MatchExactly).value(0);
    ASSERT_NE(no, nullptr);
    ASSERT_EQ(no->childCount(), 2);
    for (int i = 0; i < no->childCount(); ++i) {
        QTreeWidgetItem *exame = no->child(i);
        arvore->setCurrentItem(exame);
        QTest::mouseClick(arvore->viewport(), Qt::LeftButton, {}, arvore->visualItemRect(exame).center());
        const TExame &lido = exame->text(0) == "OD_esfera" ? *esfera : *torica;
        EXPECT_EQ(filho<QLabel>(navegador, "lblOlhoExame")->text().toStdString(), lido.Cabecalho[kOlho]);
        EXPECT_EQ(filho<QLabel>(navegador, "lblDataExame")->text().toStdString(), lido.Cabecalho[kData]);
        EXPECT_EQ(filho<QLabel>(navegador, "lblNomeMedico")->text().toStdString(), lido.Cabecalho[kMedico]);
    }
    // Keratometry of the models: the sphere reads 337.5 / 7.5 = 45 D on
    // every meridian; the toric cornea spans 337.5 / 7.9 to 337.5 / 7.4.
    const auto pe = potencias(*esfera, 4), pt = potencias(*torica, 4);
    ASSERT_GT(pe.size(), 300u);
    ASSERT_GT(pt.size(), 300u);
    EXPECT_NEAR(pe[pe.size() / 2], 337.5 / 7.5, 0.25);
    EXPECT_LT(pe.back() - pe.front(), 0.5);
    EXPECT_NEAR(pt.front(), 337.5 / 7.9, 0.35);
    EXPECT_NEAR(pt.back(), 337.5 / 7.4, 0.35);

    if (mapaReal) {
        // One of them in the tangential module, from the browser's toolbar.
        BarraMapas barra;
        barra.botoes.push_back({QStringLiteral("Tangencial"), QStringLiteral("Mapa tangencial"), 0, AcaoMapa::UmExame});
        navegador->MontaBarraMapas(barra);
        Operador fecha;
        fecha.acoes = {{"*", [](QWidget *mapa) { mapa->close(); }}};
        guarda.start(120000);
        for (QToolButton *b : navegador->findChildren<QToolButton *>())
            if (b->text() == "Tangencial") b->click();
        guarda.stop();
        EXPECT_TRUE(fecha.acoes.empty()) << "o mapa tangencial não abriu";
    }
    delete navegador.data();
    TfrmExames::defineAssistente({});
    std::cout << "[  TEMPO   ] ponta a ponta: " << cronometro.elapsed() << " ms\n";
}

}  // namespace
