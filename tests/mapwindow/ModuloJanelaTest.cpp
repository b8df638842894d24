// Both map modules loaded by the program's own loader: ProcessaMapa opens
// the real map window, modal to the caller, and the test drives it with
// the mouse and the menus before closing it.
#include "Carregadores.h"
#include "ExamesSinteticos.h"
#include "vkfluxo.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QPushButton>
#include <QCheckBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <string>

namespace {

struct Exame {
    TMatrizAngAnel MatAnel1{}, MatAnel2{};
    TMatrizAng MatAng{};
    TPupila Pupila{300, 220, 340, 260};
    vk::teste::ArraysExame arrays() { return {MatAnel1, MatAnel2, MatAng}; }
};

QString Texto(QWidget *janela, const char *nome)
{
    auto *l = janela->findChild<QLabel *>(QString::fromUtf8(nome));
    return l ? l->text() : QStringLiteral("<sem %1>").arg(nome);
}

// Where the widget shows a pixel of its map picture (the window enlarges
// the 493 x 369 maps to fit the screen).
QPointF NaTela(QWidget *alvo, QPoint ponto)
{
    auto *rotulo = qobject_cast<QLabel *>(alvo);
    const QSize imagem = rotulo && !rotulo->pixmap().isNull() ? rotulo->pixmap().size() : alvo->size();
    return QPointF((ponto.x() + 0.5) * alvo->width() / imagem.width(),
                   (ponto.y() + 0.5) * alvo->height() / imagem.height());
}

// The pointer over a map, as the widget receives it: sent straight to the
// widget, so that a loaded X server cannot drop or merge the moves. Points
// are given in the map picture's pixels.
void Move(QWidget *alvo, QPoint ponto)
{
    const QPointF local = NaTela(alvo, ponto);
    QMouseEvent evento(QEvent::MouseMove, local, alvo->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                       Qt::NoModifier);
    QApplication::sendEvent(alvo, &evento);
}

void Clica(QWidget *alvo, Qt::MouseButton botao, QPoint ponto)
{
    const QPointF local = NaTela(alvo, ponto);
    const QPointF global = alvo->mapToGlobal(local);
    QMouseEvent aperta(QEvent::MouseButtonPress, local, global, botao, botao, Qt::NoModifier);
    QApplication::sendEvent(alvo, &aperta);
    QMouseEvent solta(QEvent::MouseButtonRelease, local, global, botao, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(alvo, &solta);
}

// A readout after a mouse event: the event reaches the window through the
// X server, which a loaded machine may deliver late; wait for the expected
// text and give back what the label finally says.
QString Espera(QWidget *janela, const char *nome, const QString &esperado)
{
    QTest::qWaitFor([&] { return Texto(janela, nome) == esperado; }, 3000);
    return Texto(janela, nome);
}

// Runs `passos` on the map window once it is the modal window, then closes
// it; the call of ProcessaMapa returns after that.
void NaJanela(std::function<void(QWidget *)> passos, bool &executou)
{
    QTimer::singleShot(50, [passos, &executou] {
        QWidget *janela = QApplication::activeModalWidget();
        if (janela == nullptr || janela->objectName() != QStringLiteral("frmMapa")) {
            NaJanela(passos, executou);
            return;
        }
        executou = true;
        passos(janela);
        janela->close();
    });
}

std::string Modulo(const char *nome) { return std::string(VK_MODULOS) + "/" + nome; }

std::vector<std::uint8_t> Bmp(int w, int h, QColor cor)
{
    QImage i(w, h, QImage::Format_RGB32);
    i.fill(cor);
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    i.save(&buf, "BMP");
    return {b.begin(), b.end()};
}

int32_t Abre(const char *modulo, Exame &e, const TParamMapa &param, VKFluxo *frontal, VKFluxo *lateral,
             QWidget *pai)
{
    EXPECT_TRUE(vk::CarregaMapa(Modulo(modulo))) << modulo;
    if (vk::Mapa().ProcessaMapa == nullptr) return -1;
    vk::FluxoMemoria dados;
    const std::string cabecalho = "Maria da Silva\r\nID-7\r\nRG 123\r\nOlho Direito\r\n01/02/2024\r\n10:20\r\nDr. Souza\r\n";
    vk::escreveBytes(dados.fluxo(), cabecalho.data(), cabecalho.size());
    const int32_t r = vk::Mapa().ProcessaMapa(reinterpret_cast<VKHandle>(pai), frontal, lateral, 320, 240,
                                              dados.fluxo(), &e.MatAnel2, &e.MatAng, &e.MatAnel1, &e.Pupila, &param);
    vk::LiberaMapa();
    return r;
}

TEST(ModuloJanela, AmbosAbremAJanelaModalAoChamadorEDevolvem2)
{
    const struct { const char *arquivo, *titulo, *tipo; double codigo; } casos[] = {
        {"Axial.so", "Mapa Axial ", "Virtual VK ", 2.9},
        {"Tangencial.so", "Mapa Tangencial ", "VK3105 ", 7},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.arquivo);
        Exame e;
        vk::teste::Torico(e.arrays(), 30);
        QWidget chamador;
        chamador.show();
        bool executou = false;
        NaJanela([&](QWidget *j) {
            EXPECT_EQ(j->parentWidget(), &chamador);
            EXPECT_TRUE(j->isModal());
            EXPECT_EQ(Espera(j, "lblNome", QStringLiteral("Maria da Silva")), QStringLiteral("Maria da Silva"));
            EXPECT_EQ(Espera(j, "lblD", QStringLiteral("ID-7")), QStringLiteral("ID-7"));
            EXPECT_EQ(Espera(j, "lblOlho", QStringLiteral("Olho Direito")), QStringLiteral("Olho Direito"));
            EXPECT_EQ(Texto(j, "Label3"), QString::fromUtf8(c.titulo));
            EXPECT_EQ(Texto(j, "lblTipoVK"), QString::fromUtf8(c.tipo));
            EXPECT_TRUE(Texto(j, "lblMaisCurvo").contains(QStringLiteral("(3mm)"))) << Texto(j, "lblMaisCurvo").toStdString();
            EXPECT_FALSE(Texto(j, "lblDiopCentral").isEmpty());
            EXPECT_EQ(j->findChild<QPushButton *>(QStringLiteral("btnIndexes")) != nullptr,
                      std::string(c.arquivo) == "Axial.so");
            j->grab().save(QStringLiteral("/tmp/mapwindow_%1_cor.png").arg(c.arquivo));
        }, executou);
        TParamMapa param{c.codigo, 0.02, 0};
        EXPECT_EQ(Abre(c.arquivo, e, param, nullptr, nullptr, &chamador), 2);
        EXPECT_TRUE(executou);
    }
}

TEST(ModuloJanela, ImagemQueNaoEBitmapTerminaAChamadaSemJanela)
{
    Exame e;
    vk::teste::Esfera(e.arrays());
    TParamMapa param{0, 0.02, 0};
    vk::FluxoMemoria lixo, curto;
    const char texto[] = "isto não é um bitmap";
    vk::escreveBytes(lixo.fluxo(), texto, sizeof texto);
    vk::escreveBytes(curto.fluxo(), "B", 1);
    EXPECT_EQ(Abre("Axial.so", e, param, lixo.fluxo(), nullptr, nullptr), 0);
    // A stream of one byte is skipped: the window opens, without the panel.
    bool executou = false;
    NaJanela([](QWidget *j) {
        EXPECT_FALSE(j->findChild<QWidget *>(QStringLiteral("pnlLateral"))->isVisible());
    }, executou);
    EXPECT_EQ(Abre("Axial.so", e, param, curto.fluxo(), curto.fluxo(), nullptr), 2);
    EXPECT_TRUE(executou);
}

TEST(ModuloJanela, SondaEFixacaoComOMouse)
{
    Exame e;
    vk::teste::Esfera(e.arrays(), 43.0);
    TParamMapa param{3, 0.02, 0};
    vk::FluxoMemoria frontal, lateral;
    const auto f = Bmp(640, 480, QColor(40, 40, 40)), l = Bmp(160, 120, QColor(90, 90, 90));
    vk::escreveBytes(frontal.fluxo(), f.data(), f.size());
    vk::escreveBytes(lateral.fluxo(), l.data(), l.size());
    bool executou = false;
    NaJanela([](QWidget *j) {
        EXPECT_TRUE(j->findChild<QWidget *>(QStringLiteral("pnlLateral"))->isVisible());
        auto *mapa = j->findChild<QLabel *>(QStringLiteral("Image321"));
        // The window takes the screen and the map grows with it (1280 x 1024
        // under the tests' X server), keeping its proportions.
        const QRect tela = j->screen()->availableGeometry();
        EXPECT_EQ(j->size(), tela.size());
        EXPECT_GT(mapa->width(), 493);
        EXPECT_NEAR(double(mapa->width()) / mapa->height(), 493.0 / 369.0, 0.01);
        // Centre (320, 240) is (246, 185) on screen; 58 pixels right is k 75.
        Move(mapa, QPoint(246 + 58, 185));
        EXPECT_EQ(Espera(j, "lblAxial1", QStringLiteral("1º")), QStringLiteral("1º"));
        EXPECT_EQ(Espera(j, "lblAxial2", QStringLiteral("1.50 mm")), QStringLiteral("1.50 mm"));
        EXPECT_EQ(Espera(j, "lblAxial3", QStringLiteral("43.00 D")), QStringLiteral("43.00 D"));
        EXPECT_EQ(Espera(j, "lblAxial4", QStringLiteral("7.85 mm")), QStringLiteral("7.85 mm"));
        // Straight above reads 91; beyond radius 250 nothing changes.
        Move(mapa, QPoint(246, 185 - 40));
        EXPECT_EQ(Espera(j, "lblAxial1", QStringLiteral("91º")), QStringLiteral("91º"));
        Move(mapa, QPoint(246 + 200, 185 + 100));
        QTest::qWait(150);
        EXPECT_EQ(Texto(j, "lblAxial1"), QStringLiteral("91º"));
        // Outside the rings (ring 16 at 232 px): the readouts empty.
        Move(mapa, QPoint(246 + 185, 185));
        EXPECT_EQ(Espera(j, "lblAxial1", QString()), QString());
        Clica(mapa, Qt::LeftButton, QPoint(246 + 185, 185));
        EXPECT_EQ(Espera(j, "lblAxial1_2", QString()), QString());
        // A left click on the absolute map pins into both columns.
        auto *abas = j->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        abas->setCurrentIndex(5);
        auto *abs = j->findChild<QLabel *>(QStringLiteral("Image324"));
        Move(abs, QPoint(246 + 58, 185));
        Clica(abs, Qt::LeftButton, QPoint(246 + 58, 185));
        EXPECT_EQ(Espera(j, "lblAbs3_2", QStringLiteral("43.00 D")), QStringLiteral("43.00 D"));
        EXPECT_EQ(Espera(j, "lblAxial3_2", QStringLiteral("43.00 D")), QStringLiteral("43.00 D"));
        j->grab().save(QStringLiteral("/tmp/mapwindow_absoluto.png"));
        abas->setCurrentIndex(0);
        j->grab().save(QStringLiteral("/tmp/mapwindow_cor_marca.png"));
        Clica(mapa, Qt::RightButton, QPoint(10, 10));
        EXPECT_EQ(Espera(j, "lblAxial3_2", QString()), QString());
        EXPECT_EQ(Espera(j, "lblAbs3_2", QString()), QString());
    }, executou);
    EXPECT_EQ(Abre("Axial.so", e, param, frontal.fluxo(), lateral.fluxo(), nullptr), 2);
    EXPECT_TRUE(executou);
}

TEST(ModuloJanela, PaginasMenuEEscalaPersonalizada)
{
    Exame e;
    vk::teste::Torico(e.arrays(), 30);
    TParamMapa param{0, 0.02, 0};
    bool executou = false;
    NaJanela([](QWidget *j) {
        auto *abas = j->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        auto *opcoes = j->findChild<QPushButton *>(QStringLiteral("SpeedButton12"));
        auto *escala = j->findChild<QPushButton *>(QStringLiteral("SpeedButton15"));
        auto *indices = j->findChild<QPushButton *>(QStringLiteral("btnIndexes"));
        const struct { int pagina; bool opcoes, escala, indices; const char *nome; } regras[] = {
            {1, false, true, false, "3d"},      {2, true, false, false, "limiar"},
            {3, false, false, false, "tabular"}, {4, false, false, false, "numerico"},
            {5, true, false, false, "absoluto"}, {0, true, true, true, "cor"},
        };
        for (const auto &r : regras) {
            abas->setCurrentIndex(r.pagina);
            QTest::qWait(r.pagina == 3 ? 700 : 50);  // the tabular lists follow the timer
            EXPECT_EQ(opcoes->isEnabled(), r.opcoes) << r.pagina;
            EXPECT_EQ(escala->isEnabled(), r.escala) << r.pagina;
            EXPECT_EQ(indices->isEnabled(), r.indices) << r.pagina;
            j->grab().save(QStringLiteral("/tmp/mapwindow_pagina_%1.png").arg(r.nome));
        }
        auto *nasal = j->findChild<QTreeWidget *>(QStringLiteral("lsvNasal"));
        EXPECT_EQ(nasal->topLevelItemCount(), 16);
        EXPECT_EQ(Espera(j, "lblAng", QStringLiteral("Ângulo - 90")), QStringLiteral("Ângulo - 90"));

        indices->click();
        EXPECT_EQ(indices->text(), QStringLiteral("Ocultar Índices"));
        abas->setCurrentIndex(2);
        EXPECT_EQ(indices->text(), QStringLiteral("Mostrar Índices"));
        abas->setCurrentIndex(0);

        // Menu items: the conventional keratometry unchecks the simulated one.
        auto *menu = j->findChild<QMenu *>(QStringLiteral("PopupMenu1"));
        QAction *simulada = menu->findChild<QAction *>(QStringLiteral("MostrarCeratometrias1"));
        QAction *convencional = menu->findChild<QAction *>(QStringLiteral("CeratometriaConvencional1"));
        ASSERT_TRUE(simulada && convencional);
        convencional->trigger();
        EXPECT_TRUE(convencional->isChecked());
        EXPECT_FALSE(simulada->isChecked());
        EXPECT_EQ(Espera(j, "lblAviso", QStringLiteral("Ceratometria convencional")), QStringLiteral("Ceratometria convencional"));
        menu->findChild<QAction *>(QStringLiteral("Grade1"))->trigger();
        j->grab().save(QStringLiteral("/tmp/mapwindow_convencional_sem_grade.png"));

        // Custom scale: the boxes open with the scale in force; "45,50" is
        // read as 45 and written back as 45.00.
        escala->click();
        auto *personalizada = j->findChild<QCheckBox *>(QStringLiteral("CheckBox1"));
        auto *centro = j->findChild<QLineEdit *>(QStringLiteral("edtEscAxialCen"));
        EXPECT_FALSE(centro->isEnabled());
        EXPECT_FALSE(centro->text().isEmpty());
        personalizada->click();
        EXPECT_TRUE(centro->isEnabled());
        centro->clear();
        QTest::keyClicks(centro, QStringLiteral("45,50"));
        j->findChild<QPushButton *>(QStringLiteral("SpeedButton13"))->click();
        EXPECT_EQ(centro->text(), QStringLiteral("45.00"));
        EXPECT_FALSE(escala->isChecked());
        j->grab().save(QStringLiteral("/tmp/mapwindow_escala_personalizada.png"));
    }, executou);
    EXPECT_EQ(Abre("Axial.so", e, param, nullptr, nullptr, nullptr), 2);
    EXPECT_TRUE(executou);
}

}  // namespace
