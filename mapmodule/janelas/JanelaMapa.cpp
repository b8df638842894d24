// TfrmMapa: its controls, laid out at fixed places in an 800 x 600 client.
#include "JanelaMapa.h"

#include "Ajuda.h"
#include "Fontes.h"
#include "ImagemMapa.h"
#include "JanelaIndices.h"
#include "Limiar.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QResizeEvent>
#include <QtDataVisualization/Q3DSurface>

#include <algorithm>

namespace vk::mapa {

namespace {

// The header takes 118 pixels at the top, so the pages get 600 - 118 - 40 = 442 pixels at design
// size.
constexpr int kAlturaCabecalho = 118;
// Widths beyond this are added to the header's right-hand items and the side panel's place.
constexpr int kLarguraProjeto = 800;  // the width the window's parts are placed for
constexpr int kAlturaBarra = 40;

// With w > 0 the full geometry is set; otherwise the label is only moved and keeps its default
// size until something such as adjustSize sets it.
QLabel *Rotulo(QWidget *pai, const QString &texto, int x, int y, int w = 0, int h = 0, const char *nome = nullptr)
{
    auto *l = new QLabel(texto, pai);
    if (nome) l->setObjectName(QString::fromUtf8(nome));
    if (w > 0) l->setGeometry(x, y, w, h);
    else l->move(x, y);
    return l;
}

// The sheet replaces any sheet the widget had, so a colour set this way and a separate
// setStyleSheet do not add up.
void Cor(QWidget *w, QColor cor) { w->setStyleSheet(QStringLiteral("color: %1").arg(cor.name())); }

// Every bar button sits 6 pixels down and is 28 pixels high in the 40-pixel bar.
QPushButton *Botao(QWidget *pai, const QString &texto, const char *nome, int x, int w)
{
    auto *b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromUtf8(nome));
    b->setFlat(true);
    b->setGeometry(x, 6, w, 28);
    return b;
}

}  // namespace

// The header is built first, then the pages, the bar and the menu. GuardaDisposicao runs only
// after every page is filled so that each control's design place is stored.
TfrmMapa::TfrmMapa(Sessao &sessao, EntradaJanela entrada, QWidget *pai)
    : QDialog(pai), s_(sessao), entrada_(std::move(entrada))
{
    setObjectName(QStringLiteral("frmMapa"));
    setWindowTitle(QStringLiteral("Módulo de Mapa"));
    setFont(fonteWindows(QStringLiteral("MS Sans Serif"), 8));
    // Designed for 800 x 600; it takes the screen when shown and the maps
    // grow with it.
    resize(800, 600);
    // Only the axial window gets a minimum size.
    if (s_.ModuloMapa == Modulo::Axial) setMinimumSize(623, 500);
    setModal(true);
    const bool axial = s_.ModuloMapa == Modulo::Axial;
    // An empty help folder falls back to the program folder's "ajuda".
    const auto pastaAjuda = entrada_.pastaAjuda.empty() ? entrada_.pastaPrograma / "ajuda" : entrada_.pastaAjuda;
    ajuda_ = std::make_unique<AjudaHtml>(QString::fromStdString(pastaAjuda.string()));
    defineArquivoAjuda(this, axial ? kAjudaAxial : kAjudaTangencial);
    // The tangential window uses one help context, 9, for the whole window; the axial one sets
    // contexts on the tab widget and on single pages.
    if (!axial) defineContextoAjuda(this, 9);

    MontaCabecalho();
    PageControl1_ = new QTabWidget(this);
    PageControl1_->setObjectName(QStringLiteral("PageControl1"));
    PageControl1_->setDocumentMode(true);
    // The tab widget fills the 442 pixels between header and bar; resizeEvent resizes it with the
    // window.
    PageControl1_->setGeometry(0, kAlturaCabecalho, 800, 600 - kAlturaCabecalho - kAlturaBarra);
    PageControl1_->addTab(MontaPaginaCor(), QStringLiteral("Mapa Colorido"));
    PageControl1_->addTab(MontaPagina3D(), QStringLiteral("Mapa 3D"));
    PageControl1_->addTab(MontaPaginaLimiar(), QStringLiteral("Threshold"));
    PageControl1_->addTab(MontaPaginaTabular(), QStringLiteral("Tabular"));
    PageControl1_->addTab(MontaPaginaNumerica(), QStringLiteral("Numérico"));
    PageControl1_->addTab(MontaPaginaAbsoluta(), QStringLiteral("Absoluto"));
    if (axial) defineContextoAjuda(PageControl1_, 1);
    // The tab index is cast to Pagina, so the addTab order above decides which Pagina value each
    // page gets.
    connect(PageControl1_, &QTabWidget::currentChanged, this, [this](int i) { MudaPagina(Pagina(i)); });
    MontaBarra();
    MontaMenu();
    // Every page gets the event filter and the stored design place of each direct child;
    // eventFilter then calls DispoePagina on each page resize.
    for (int i = 0; i < PageControl1_->count(); ++i) GuardaDisposicao(PageControl1_->widget(i));

    Timer1_ = new QTimer(this);
    Timer1_->setObjectName(QStringLiteral("Timer1"));
    // Single shot: AtualizaTabela runs once, 500 ms after the timer was last started.
    Timer1_->setInterval(500);
    Timer1_->setSingleShot(true);
    connect(Timer1_, &QTimer::timeout, this, [this] { AtualizaTabela(); });
}

TfrmMapa::~TfrmMapa()
{
    if (indices_) delete indices_;
}

void TfrmMapa::MontaCabecalho()
{
    // The frame starts at the design width; resizeEvent stretches it to the window's width.
    auto *cabecalho = cabecalho_ = new QFrame(this);
    cabecalho->setGeometry(0, 0, 800, kAlturaCabecalho);
    cabecalho->setFrameShape(QFrame::StyledPanel);
    pnlBranco_ = new QFrame(cabecalho);
    pnlBranco_->setObjectName(QStringLiteral("pnlBranco"));
    pnlBranco_->setGeometry(10, 5, 780, kAlturaCabecalho - 10);
    pnlBranco_->setAutoFillBackground(true);
    // The #pnlBranco selector limits the white background to the panel itself, so its child labels
    // do not take it.
    pnlBranco_->setStyleSheet(QStringLiteral("QFrame#pnlBranco { background: white; }"));

    auto *Image1 = Rotulo(pnlBranco_, QStringLiteral("VK"), 8, 8, 60, 44, "Image1");
    Image1->setFont(fonteWindows(QStringLiteral("Arial Black"), 22, true));
    Image1->setStyleSheet(QStringLiteral("color: white; background: rgb(61,101,131)"));
    Image1->setAlignment(Qt::AlignCenter);

    const bool axial = s_.ModuloMapa == Modulo::Axial;
    // Image3 starts at a place that depends on the module; PosicionaCabecalho moves it with the
    // window width and the side panel.
    Image3_ = Rotulo(pnlBranco_, QStringLiteral("◉"), axial ? 656 : 612, 6, 20, 24, "Image3");
    // Created at (0, 0) with no size: adjustSize, after the font is set, sizes it to its text, and
    // PosicionaCabecalho places it 22 pixels right of Image3.
    Label3_ = Rotulo(pnlBranco_, axial ? QStringLiteral("Mapa Axial ") : QStringLiteral("Mapa Tangencial "), 0, 0,
                     0, 0, "Label3");
    Label3_->setFont(fonteWindows(QStringLiteral("Arial"), 13, true));
    Label3_->adjustSize();

    lblNome_ = Rotulo(pnlBranco_, QString(), 80, 6, 400, 26, "lblNome");
    lblNome_->setFont(fonteWindows(QStringLiteral("Arial"), 15, true));
    Cor(lblNome_, Qt::blue);
    // Each header field is a bold 70-pixel title at (x, y) with its value label 72 pixels to the
    // right.
    const struct { const char *titulo; QLabel **rotulo; const char *nome; int x, y; } campos[] = {
        {"Paciente ID:", &lblD_, "lblD", 80, 40},   {"RG:", &lblRG_, "lblRG", 80, 58},
        {"Olho:", &lblOlho_, "lblOlho", 80, 76},    {"Data:", &lblData_, "lblData", 260, 40},
        {"Hora:", &lblHora_, "lblHora", 260, 58},
    };
    for (const auto &c : campos) {
        auto *t = Rotulo(pnlBranco_, QString::fromUtf8(c.titulo), c.x, c.y, 70, 16);
        t->setFont(fonteWindows(QStringLiteral("MS Sans Serif"), 8, true));
        *c.rotulo = Rotulo(pnlBranco_, QString(), c.x + 72, c.y, 150, 16, c.nome);
    }
    // The label is right-aligned; PosicionaCabecalho keeps its right edge 6 pixels inside the
    // white panel's.
    lblTipoVK_ = Rotulo(pnlBranco_, QString::fromUtf8(kRotuloTipoVKInicial), 420, 40, 350, 60, "lblTipoVK");
    QFont tipo = fonteWindows(QStringLiteral("Arial Black"), 30, true);
    tipo.setItalic(true);
    lblTipoVK_->setFont(tipo);
    lblTipoVK_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Cor(lblTipoVK_, QColor(61, 101, 131));

    // While this panel is shown, PosicionaCabecalho narrows the white panel from 780 to 630 pixels
    // and moves Image3 left.
    pnlLateral_ = new QFrame(cabecalho);
    pnlLateral_->setObjectName(QStringLiteral("pnlLateral"));
    pnlLateral_->setGeometry(645, 4, 148, kAlturaCabecalho - 8);
    Image325_ = Rotulo(pnlLateral_, QString(), 4, 1, 140, 108, "Image325");
    Image325_->setScaledContents(true);
    pnlLateral_->hide();
}

QWidget *TfrmMapa::MontaPainelSonda(QWidget *pai, const char *prefixo, int x, int y)
{
    auto *painel = new QGroupBox(pai);
    painel->setGeometry(x, y, 155, 96);
    // "lblAxial" fills the colour page's label arrays; any other prefix fills the absolute page's
    // arrays.
    const bool cor = std::string(prefixo) == "lblAxial";
    auto &vivos = cor ? lblAxial_ : lblAbs_;
    auto &fixos = cor ? lblAxial_2_ : lblAbs_2_;
    const char *titulos[] = {"Ângulo:", "Dist.:", "Dioptria:", "Raio:"};
    // Four rows 20 pixels apart: the live value at x 52 is named prefix1..4, and the pinned value
    // at x 104, named with "_2", is in dark blue.
    for (int i = 0; i < 4; ++i) {
        Rotulo(painel, QString::fromUtf8(titulos[i]), 4, 8 + 20 * i, 50, 16);
        const std::string nome = std::string(prefixo) + std::to_string(i + 1);
        vivos[i] = Rotulo(painel, QString(), 52, 8 + 20 * i, 52, 16, nome.c_str());
        fixos[i] = Rotulo(painel, QString(), 104, 8 + 20 * i, 52, 16, (nome + "_2").c_str());
        vivos[i]->setFont(fonteWindows(QStringLiteral("MS Sans Serif"), 7));
        fixos[i]->setFont(fonteWindows(QStringLiteral("MS Sans Serif"), 7));
        Cor(fixos[i], Qt::darkBlue);
    }
    return painel;
}

QWidget *TfrmMapa::MontaPaginaCor()
{
    auto *pagina = new QWidget;
    ImgEscalaAxial_ = Rotulo(pagina, QString(), 10, 4, 115, 369, "ImgEscalaAxial");
    Image321_ = new ImagemMapa(pagina);
    Image321_->setObjectName(QStringLiteral("Image321"));
    Image321_->setGeometry(139, 4, 493, 369);
    // Moves feed the colour probe and presses go to Clique with the absolute flag off; a release
    // repaints the picture.
    connect(Image321_, &ImagemMapa::moveu, this, [this](int x, int y) { SondaCor(x, y); });
    connect(Image321_, &ImagemMapa::pressionou, this,
            [this](int x, int y, Qt::MouseButton b) { Clique(x, y, b, false); });
    // qOverload<> picks update() with no arguments among QWidget's update overloads.
    connect(Image321_, &ImagemMapa::soltou, Image321_, qOverload<>(&QWidget::update));

    const char *nomes[kZonas][3] = {{"lblMaisCurvo", "lblMaisPlano", "lblDif"},
                                    {"lblMaisCurvo2", "lblMaisPlano2", "lblDif2"},
                                    {"lblMaisCurvo3", "lblMaisPlano3", "lblDif3"}};
    // One colour per row in every zone: steepest red, flattest blue, difference dark green.
    const QColor cores[3] = {Qt::red, Qt::blue, QColor(0, 128, 0)};
    for (int z = 0; z < kZonas; ++z) {
        auto *caixa = new QGroupBox(QStringLiteral("Ceratometria (%1 mm)").arg(kTextosZona[z]), pagina);
        // The three zone boxes stack 70 pixels apart and end at y 208, above the central values.
        caixa->setGeometry(638, 2 + 70 * z, 158, 68);
        for (int i = 0; i < 3; ++i) {
            lblZonas_[z][i] = Rotulo(caixa, QString(), 4, 16 + 16 * i, 152, 15, nomes[z][i]);
            lblZonas_[z][i]->setFont(fonteWindows(QStringLiteral("MS Sans Serif"), 7));
            Cor(lblZonas_[z][i], cores[i]);
        }
    }
    const struct { const char *titulo; QLabel **rotulo; const char *nome; } centrais[] = {
        {"Diop. Central:", &lblDiopCentral_, "lblDiopCentral"},
        {"Raio Central:", &lblRaioCentral_, "lblRaioCentral"},
        {"Maior Diop.:", &lblMaiorDioptria_, "lblMaiorDioptria"},
    };
    // The central values take y 214, 231 and 248, above the probe panel at y 266.
    for (int i = 0; i < 3; ++i) {
        Rotulo(pagina, QString::fromUtf8(centrais[i].titulo), 640, 214 + 17 * i, 80, 16);
        *centrais[i].rotulo = Rotulo(pagina, QString(), 720, 214 + 17 * i, 76, 16, centrais[i].nome);
    }
    MontaPainelSonda(pagina, "lblAxial", 640, 266);
    lblMeridianos_ = Rotulo(pagina, QString(), 139, 376, 493, 16, "lblMeridianos");
    Cor(lblMeridianos_, Qt::red);

    // Custom scale panel, over the right column while "Escala" is down.
    pnlPerAxial_ = new QGroupBox(QStringLiteral("Escala"), pagina);
    pnlPerAxial_->setObjectName(QStringLiteral("pnlPerAxial"));
    pnlPerAxial_->setGeometry(638, 2, 158, 200);
    pnlPerAxial_->setAutoFillBackground(true);
    CheckBox1_ = new QCheckBox(QStringLiteral("Personalizada"), pnlPerAxial_);
    CheckBox1_->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1_->move(8, 20);
    const char *edits[4][2] = {{"Máximo:", "edtEscAxialMax"}, {"Mínimo:", "edtEscAxialMin"},
                               {"Central:", "edtEscAxialCen"}, {"Incremento:", "edtEscAxialInc"}};
    for (int i = 0; i < 4; ++i) {
        Rotulo(pnlPerAxial_, QString::fromUtf8(edits[i][0]), 8, 46 + 28 * i, 70, 20);
        edtEsc_[i] = new QLineEdit(pnlPerAxial_);
        edtEsc_[i]->setObjectName(QString::fromUtf8(edits[i][1]));
        edtEsc_[i]->setGeometry(80, 44 + 28 * i, 68, 22);
        // The edits stay disabled until Personalizada is checked.
        edtEsc_[i]->setEnabled(false);
    }
    connect(CheckBox1_, &QCheckBox::toggled, this, [this](bool marcado) {
        for (auto *e : edtEsc_) e->setEnabled(marcado);
    });
    auto *ok = new QPushButton(QStringLiteral("OK"), pnlPerAxial_);
    ok->setObjectName(QStringLiteral("SpeedButton13"));
    ok->setGeometry(80, 160, 68, 26);
    connect(ok, &QPushButton::clicked, this, [this] { AplicaEscala(); });
    // The panel is hidden until the Escala button goes down.
    pnlPerAxial_->hide();
    return pagina;
}

QWidget *TfrmMapa::MontaPagina3D()
{
    auto *pagina = new QWidget;
    ImgEscala3D_ = Rotulo(pagina, QString(), 10, 4, 115, 369, "ImgEscala3D");
    auto *lugar = new QFrame(pagina);
    // The frame sits at (139, 4), so DispoePagina takes it as this page's map and grows it.
    lugar->setObjectName(QStringLiteral("Chart3D2"));
    lugar->setGeometry(139, 4, 508, 382);
    (new QVBoxLayout(lugar))->setContentsMargins(0, 0, 0, 0);  // the chart fills it
    // The 3D help context is set only in the axial module.
    if (s_.ModuloMapa == Modulo::Axial) defineContextoAjuda(lugar, 3);
    return pagina;
}

QWidget *TfrmMapa::MontaPaginaLimiar()
{
    auto *pagina = new QWidget;
    Image322_ = new ImagemMapa(pagina);
    Image322_->setObjectName(QStringLiteral("Image322"));
    Image322_->setGeometry(139, 4, 493, 369);
    if (s_.ModuloMapa == Modulo::Axial) defineContextoAjuda(Image322_, 6);
    auto *painel = new QGroupBox(QStringLiteral("Limiar"), pagina);
    painel->setGeometry(640, 4, 155, 200);
    auto *azul = Rotulo(painel, QString(), 8, 24, 30, 18, "Shape2");
    // Two colour swatches beside the lower and upper threshold texts.
    azul->setStyleSheet(QStringLiteral("background: rgb(0,21,162)"));
    auto *vermelho = Rotulo(painel, QString(), 8, 50, 30, 18, "Shape3");
    vermelho->setStyleSheet(QStringLiteral("background: rgb(255,0,0)"));
    lblMenorThreW_ = Rotulo(painel, QString(), 44, 24, 100, 18, "lblMenorThre");
    lblMaiorThreW_ = Rotulo(painel, QString(), 44, 50, 100, 18, "lblMaiorThre");
    lblLimiar_ = Rotulo(painel, QString(), 8, 84, 140, 18, "lblLimiar");
    TrackBar2_ = new QSlider(Qt::Horizontal, painel);
    TrackBar2_->setObjectName(QStringLiteral("TrackBar2"));
    TrackBar2_->setGeometry(8, 108, 140, 24);
    // Each slider move stores the position and rewrites lblLimiar; the map is redrawn only by
    // Atualizar.
    connect(TrackBar2_, &QSlider::valueChanged, this, [this](int v) {
        DefinePosicaoLimiar(s_.Limiar, v);
        lblLimiar_->setText(QString::fromStdString(lblLimiarMovido(s_.Limiar)));
    });
    auto *atualizar = new QPushButton(QStringLiteral("Atualizar"), painel);
    atualizar->setObjectName(QStringLiteral("SpeedButton11"));
    atualizar->setGeometry(8, 144, 140, 26);
    connect(atualizar, &QPushButton::clicked, this, [this] { AtualizaLimiar(); });
    return pagina;
}

QWidget *TfrmMapa::MontaPaginaTabular()
{
    auto *pagina = new QWidget;
    const auto lista = [&](const char *titulo, const char *nome, QColor cor, int x, QLabel *&rotulo) {
        // The title's object name depends on the list's x: the left list at 10 gets
        // lblTituloMeridiano, the right one at 266 gets lblTituloOposto.
        auto *t = rotulo = Rotulo(pagina, QString::fromUtf8(titulo), x, 4, 240, 24,
                                  x < 100 ? "lblTituloMeridiano" : "lblTituloOposto");
        t->setFont(fonteWindows(QStringLiteral("Arial"), 15, true));
        Cor(t, cor);
        auto *l = new QTreeWidget(pagina);
        l->setObjectName(QString::fromUtf8(nome));
        l->setGeometry(x, 32, 246, 350);
        l->setRootIsDecorated(false);
        l->setHeaderLabels({QStringLiteral("Disco"), QStringLiteral("Dist(mm)"), QStringLiteral("Raio(mm)"),
                            QStringLiteral("Dioptria")});
        for (int c = 0; c < 4; ++c) l->setColumnWidth(c, 60);
        for (int c = 1; c < 4; ++c) l->headerItem()->setTextAlignment(c, Qt::AlignCenter);
        // The lists are disabled, so they only display rows and take no selection or focus.
        l->setEnabled(false);
        return l;
    };
    // The titles follow the exam's eye (set on opening).
    lsvNasal_ = lista("Nasal", "lsvNasal", Qt::red, 10, lblTituloMeridiano_);
    lsvTemporal_ = lista("Temporal", "lsvTemporal", Qt::blue, 266, lblTituloOposto_);
    if (s_.ModuloMapa == Modulo::Axial) defineContextoAjuda(lsvNasal_, 8);
    ImgTab32_ = Rotulo(pagina, QString(), 560, 32, 148, 110, "ImgTab32");
    ImgTab32_->setScaledContents(true);
    lblAng_ = Rotulo(pagina, QString(), 560, 150, 200, 18, "lblAng");
    TrackBar1_ = new QSlider(Qt::Horizontal, pagina);
    TrackBar1_->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1_->setGeometry(540, 176, 240, 30);
    // Range 1..180 is what MeridianosDaPosicao expects; each value goes to TrocaMeridiano.
    TrackBar1_->setRange(1, 180);
    TrackBar1_->setTickInterval(10);
    TrackBar1_->setTickPosition(QSlider::TicksBothSides);
    connect(TrackBar1_, &QSlider::valueChanged, this, [this](int p) { TrocaMeridiano(p); });
    return pagina;
}

QWidget *TfrmMapa::MontaPaginaNumerica()
{
    auto *pagina = new QWidget;
    ImgEscalaNum_ = Rotulo(pagina, QString(), 10, 4, 115, 369, "ImgEscalaNumerico");
    Image323_ = new ImagemMapa(pagina);
    Image323_->setObjectName(QStringLiteral("Image323"));
    Image323_->setGeometry(139, 4, 493, 369);
    if (s_.ModuloMapa == Modulo::Axial) defineContextoAjuda(Image323_, 7);
    return pagina;
}

QWidget *TfrmMapa::MontaPaginaAbsoluta()
{
    auto *pagina = new QWidget;
    imgEscalaAbs_ = Rotulo(pagina, QString(), 10, 4, 115, 369, "imgEscalaAbs");
    Image324_ = new ImagemMapa(pagina);
    Image324_->setObjectName(QStringLiteral("Image324"));
    Image324_->setGeometry(139, 4, 493, 369);
    if (s_.ModuloMapa == Modulo::Axial) defineContextoAjuda(Image324_, 4);
    connect(Image324_, &ImagemMapa::moveu, this, [this](int x, int y) { SondaAbs(x, y); });
    // The same Clique as the colour page, with the absolute flag on.
    connect(Image324_, &ImagemMapa::pressionou, this,
            [this](int x, int y, Qt::MouseButton b) { Clique(x, y, b, true); });
    connect(Image324_, &ImagemMapa::soltou, Image324_, qOverload<>(&QWidget::update));
    MontaPainelSonda(pagina, "lblAbs", 640, 266);
    return pagina;
}

void TfrmMapa::MontaBarra()
{
    auto *barra = barra_ = new QFrame(this);
    // The bar starts at the design bottom; resizeEvent keeps it on the window's bottom edge.
    barra->setGeometry(0, 600 - kAlturaBarra, 800, kAlturaBarra);
    barra->setFrameShape(QFrame::StyledPanel);
    SpeedButton1_ = Botao(barra, QStringLiteral("Imprimir"), "SpeedButton1", 4, 70);
    SpeedButton10_ = Botao(barra, QStringLiteral("Visualizar Impressão"), "SpeedButton10", 76, 130);
    btnSalvarPdf_ = Botao(barra, QStringLiteral("Salvar PDF"), "btnSalvarPdf", 208, 80);
    SpeedButton12_ = Botao(barra, QStringLiteral("Opções"), "SpeedButton12", 290, 70);
    SpeedButton15_ = Botao(barra, QStringLiteral("Escala"), "SpeedButton15", 362, 70);
    // Checkable: its toggled signal shows or hides the custom scale panel.
    SpeedButton15_->setCheckable(true);
    if (s_.ModuloMapa == Modulo::Axial) {
        // The indices button and the notice are created only in the axial module.
        btnIndexes_ = Botao(barra, QStringLiteral("Mostrar Índices"), "btnIndexes", 434, 110);
        connect(btnIndexes_, &QPushButton::clicked, this, [this] { AlternaIndices(); });
        lblAviso_ = Rotulo(barra, QString(), 548, 12, 150, 16, "lblAviso");
        QFont f = fonteWindows(QStringLiteral("MS Sans Serif"), 8, true);
        lblAviso_->setFont(f);
        Cor(lblAviso_, Qt::red);
        lblAviso_->hide();
    }
    SpeedButton14_ = Botao(barra, QStringLiteral("?"), "SpeedButton14", 700, 28);
    SpeedButton14_->setToolTip(QStringLiteral("Ajuda"));
    SpeedButton9_ = Botao(barra, QStringLiteral("Fechar"), "SpeedButton9", 730, 66);

    connect(SpeedButton1_, &QPushButton::clicked, this, [this] { Imprime(false); });
    connect(SpeedButton10_, &QPushButton::clicked, this, [this] { Imprime(true); });
    connect(btnSalvarPdf_, &QPushButton::clicked, this, [this] { SalvaPdf(); });
    connect(SpeedButton12_, &QPushButton::clicked, this,
            [this] { menu_->popup(SpeedButton12_->mapToGlobal(QPoint(0, 0))); });
    connect(SpeedButton15_, &QPushButton::toggled, this, [this](bool baixo) {
        // Either direction hides the indices strip first. Going down switches to page 0, where the
        // scale panel lives, and fills its edits before the panel is shown.
        OcultaIndices();
        if (baixo && PageControl1_->currentIndex() != 0) PageControl1_->setCurrentIndex(0);
        if (baixo) PreencheEscala();  // the scale in force, not empty boxes
        pnlPerAxial_->setVisible(baixo);
    });
    connect(SpeedButton14_, &QPushButton::clicked, this, [this] { AbreAjuda(); });
    // close() ends the modal exec() that ExecutaProcessaMapa waits on.
    connect(SpeedButton9_, &QPushButton::clicked, this, [this] { close(); });
}

void TfrmMapa::MontaMenu()
{
    const bool axial = s_.ModuloMapa == Modulo::Axial;
    menu_ = new QMenu(this);
    // The menu's object name depends on the module.
    menu_->setObjectName(axial ? QStringLiteral("PopupMenu1") : QStringLiteral("PopupMenu2"));
    const auto item = [&](const QString &texto, const char *nome, bool marcado) {
        QAction *a = menu_->addAction(texto);
        a->setObjectName(QString::fromUtf8(nome));
        a->setCheckable(true);
        a->setChecked(marcado);
        return a;
    };
    // Grid, pupil and keratometry start checked.
    Grade1_ = item(QStringLiteral("Mostrar Grade"), "Grade1", true);
    MostrarPupila1_ = item(QStringLiteral("Mostrar Pupila"), "MostrarPupila1", true);
    MostrarCeratometrias1_ = item(axial ? QStringLiteral("Ceratometria Simulada")
                                        : QStringLiteral("Mostrar Ceratometrias"),
                                  "MostrarCeratometrias1", true);
    // Created only in the axial module, unchecked; its connection below is made only when the item
    // exists.
    if (axial) CeratometriaConvencional1_ = item(QStringLiteral("Ceratometria Convencional"),
                                                 "CeratometriaConvencional1", false);
    // The submenu's title depends on the module; each of the five colour actions passes its index
    // 0..4 to EscolheCorK.
    MostraCor1_ = menu_->addMenu(axial ? QStringLiteral("Ceratometria Pontual") : QStringLiteral("Mostra Cor"));
    MostraCor1_->setObjectName(QStringLiteral("MostraCor1"));
    const char *cores[] = {"Azul", "Amarelo", "Vermelho", "Branco", "Preto"};
    for (int i = 0; i < 5; ++i) {
        coresK_[i] = MostraCor1_->addAction(QString::fromUtf8(cores[i]));
        coresK_[i]->setCheckable(true);
        connect(coresK_[i], &QAction::triggered, this, [this, i] { EscolheCorK(i); });
    }
    connect(Grade1_, &QAction::triggered, this, [this] { RedesenhaSobreposicoes(); });
    connect(MostrarPupila1_, &QAction::triggered, this, [this] { RedesenhaSobreposicoes(); });
    connect(MostrarCeratometrias1_, &QAction::triggered, this, [this] { AlternaCeratometria(true); });
    if (CeratometriaConvencional1_)
        connect(CeratometriaConvencional1_, &QAction::triggered, this, [this] { AlternaCeratometria(false); });

    // The exam's DICOM objects, written or sent by the program that opened
    // the map (the same work as the browser's "DICOM" button).
    if (entrada_.acaoExame) {
        // The DICOM submenu exists only when the host gave a callback.
        menu_->addSeparator();
        AcrescentaAcoesDicom(*menu_->addMenu(QStringLiteral("DICOM")), this, entrada_.acaoExame);
    }
}

namespace {

// The dynamic property that holds each control's design geometry.
const char *const kGeometriaBase = "vkGeometriaBase";
// Room kept under the map when the scale factor is computed from the page height.
constexpr int kMargemSobMapa = 45;  // the indices strip and the notice under the map

}  // namespace

// Each page keeps its controls' design places; DispoePagina moves them
// from there for the page's size.
void TfrmMapa::GuardaDisposicao(QWidget *pagina)
{
    // The filter on the page lets eventFilter see the page's own resizes.
    pagina->installEventFilter(this);
    // Only direct children are stored, so controls inside a group box move with their box.
    for (QWidget *w : pagina->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        w->setProperty(kGeometriaBase, w->geometry());
}

// The page's map (the largest control at the map's place) grows with the
// page, keeping its proportions; the legend stays at its left, the column
// at its right moves along and what lay under it moves down.
void TfrmMapa::DispoePagina(QWidget *pagina)
{
    QWidget *mapa = nullptr;
    QRect base;
    for (QWidget *w : pagina->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        const QRect g = w->property(kGeometriaBase).toRect();
        // The map is the child with the largest design area among those whose design place starts
        // at (139, 4).
        if (g.topLeft() == QPoint(139, 4) && (mapa == nullptr || g.width() * g.height() > base.width() * base.height())) {
            mapa = w;
            base = g;
        }
    }
    // A page with no child at (139, 4), such as the tabular page, keeps its design places.
    if (mapa == nullptr) return;
    // The column right of the map at design width: 800 - (139 + 493) = 168 pixels.
    const int direita = 800 - (base.x() + base.width());
    // The smaller of the width and height ratios, never below 1. Example: a 1280 x 900 page gives
    // (1280 - 139 - 168) / 493 = 1.974 and (900 - 4 - 45) / 369 = 2.306, so the factor is 1.974.
    const double fator = std::max(1.0, std::min(double(pagina->width() - base.x() - direita) / base.width(),
                                                double(pagina->height() - base.y() - kMargemSobMapa) / base.height()));
    // With that example the map becomes 973 x 728, so dx is 480 and dy is 359.
    const int largura = int(std::lround(base.width() * fator)), altura = int(std::lround(base.height() * fator));
    const int dx = largura - base.width(), dy = altura - base.height();
    for (QWidget *w : pagina->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        const QVariant v = w->property(kGeometriaBase);
        if (!v.isValid()) continue;
        QRect g = v.toRect();
        // Controls starting at or right of the map's right edge (less 1) move right by dx.
        // Controls starting at or below its bottom move down by dy, and one that starts at the
        // map's left edge, such as lblMeridianos, also widens by dx.
        if (w == mapa) g.setSize(QSize(largura, altura));
        else if (g.x() >= base.x() + base.width() - 1) g.translate(dx, 0);
        else if (g.y() >= base.y() + base.height() - 1) {
            g.translate(0, dy);
            if (g.x() == base.x()) g.setWidth(g.width() + dx);
        }
        w->setGeometry(g);
    }
    // On the colour page the indices strip is placed again under the resized map.
    if (pagina == Image321_->parentWidget()) PosicionaIndices();
}

// The header's white panel and the items on its right keep their places at
// the window's design width and follow its right edge beyond it, up to the
// lateral photo's panel when it is shown.
void TfrmMapa::PosicionaCabecalho()
{
    const bool axial = s_.ModuloMapa == Modulo::Axial;
    const bool lateral = !pnlLateral_->isHidden();
    // The extra width beyond 800 that the right-hand items follow.
    const int alem = std::max(0, width() - kLarguraProjeto);
    // The white panel is 780 pixels wide, or 630 while the side panel is shown, plus the extra
    // width.
    pnlBranco_->resize((lateral ? 630 : 780) + alem, pnlBranco_->height());
    // Image3 starts at 656 (axial) or 612 (tangential), or 510 or 466 while the side panel is
    // shown, plus the extra width.
    Image3_->move((lateral ? (axial ? 510 : 466) : (axial ? 656 : 612)) + alem, Image3_->y());
    Label3_->move(Image3_->x() + 22, 6);
    lblTipoVK_->move(pnlBranco_->width() - lblTipoVK_->width() - 6, lblTipoVK_->y());
}

void TfrmMapa::resizeEvent(QResizeEvent *evento)
{
    // Header, tab widget and bar follow the window. The resulting page resizes reach eventFilter,
    // which calls DispoePagina.
    QDialog::resizeEvent(evento);
    const int w = width(), h = height();
    cabecalho_->setGeometry(0, 0, w, kAlturaCabecalho);
    // The side panel keeps its distance from the right edge: its x is width - 155.
    pnlLateral_->move(w - kLarguraProjeto + 645, pnlLateral_->y());
    PosicionaCabecalho();
    PageControl1_->setGeometry(0, kAlturaCabecalho, w, h - kAlturaCabecalho - kAlturaBarra);
    barra_->setGeometry(0, h - kAlturaBarra, w, kAlturaBarra);
}

bool TfrmMapa::eventFilter(QObject *objeto, QEvent *evento)
{
    // Only Resize events of widgets that are pages of PageControl1_ lay out a page; every event
    // still goes on to QDialog's filter.
    if (evento->type() == QEvent::Resize)
        if (auto *pagina = qobject_cast<QWidget *>(objeto); pagina && pagina->parentWidget() &&
                                                             PageControl1_->indexOf(pagina) >= 0)
            DispoePagina(pagina);
    return QDialog::eventFilter(objeto, evento);
}

}  // namespace vk::mapa
