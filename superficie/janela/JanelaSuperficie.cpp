/*
 * Builds a fixed 800 x 600 modal dialog from one EntradaJanelaSuperficie. The dialog has a white
 * header with the patient lines and any error, a tab control holding the colour and numeric pages
 * (plus the coefficient table for aberrations), and a button bar. The colour page's map image
 * reports mouse moves and presses, and Sonda and Clique turn them into probe readings through the
 * render layer's Sonda at screen scale. A left click pins a reading in fixada_, and
 * DadosDoRelatorio hands it, with the current tab, to printing, preview and PDF. When e_.mapa is
 * null the pages stay black and every print path shows e_.erro instead.
 */
#include "JanelaSuperficie.h"

#include "Ajuda.h"
#include "Dialogos.h"
#include "Fontes.h"
#include "ImagemMapa.h"
#include "Mapas.h"
#include "PreviaRelatorio.h"

#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>

#include <cmath>

namespace vk::superficie {

namespace {

constexpr int kAlturaCabecalho = 90;
constexpr int kAlturaBarra = 40;

QString Q(const std::string &s) { return QString::fromStdString(s); }

// The label is owned by its parent through Qt parentage, so it is not deleted here; the object
// name is set only when one is given.
QLabel *Rotulo(QWidget *pai, const QString &texto, int x, int y, int w, int h, const char *nome = nullptr)
{
    auto *l = new QLabel(texto, pai);
    if (nome) l->setObjectName(QString::fromUtf8(nome));
    l->setGeometry(x, y, w, h);
    return l;
}

// Same scaling and rounding as PaginaTela uses for its centre, so a probed pixel and the drawn
// picture agree on where the centre is.
int CentroTela(int c) { return static_cast<int>(std::nearbyint(c * vk::mapa::kEscalaTela)); }

}  // namespace

JanelaSuperficie::JanelaSuperficie(EntradaJanelaSuperficie entrada, QWidget *pai)
    : QDialog(pai), e_(std::move(entrada))
{
    const DescricaoMapa &d = Descricao(e_.tipo);
    setObjectName(QStringLiteral("frmMapa"));
    setWindowTitle(QString::fromUtf8(d.titulo));
    setFont(fonteWindows(QStringLiteral("MS Sans Serif"), 8));
    setFixedSize(800, 600);
    setModal(true);
    const auto pastaAjuda = e_.pastaAjuda.empty() ? e_.pastaPrograma / "ajuda" : e_.pastaAjuda;
    ajuda_ = std::make_unique<AjudaHtml>(QString::fromStdString(pastaAjuda.string()));

    MontaCabecalho();
    PageControl1_ = new QTabWidget(this);
    PageControl1_->setObjectName(QStringLiteral("PageControl1"));
    PageControl1_->setDocumentMode(true);
    // The tabs fill the space between header and bar: 600 - 90 - 40 = 470 px high, starting at y =
    // 90.
    PageControl1_->setGeometry(0, kAlturaCabecalho, 800, 600 - kAlturaCabecalho - kAlturaBarra);
    // Tab order matters: index 0 colour, 1 numeric, 2 coefficients is cast straight to
    // PaginaRelatorio in DadosDoRelatorio. The colour page must be built here, because it sets
    // Image321_ and ImgEscala_, which Sonda needs.
    PageControl1_->addTab(PaginaMapa(true), QStringLiteral("Mapa Colorido"));
    PageControl1_->addTab(PaginaMapa(false), QStringLiteral("Numérico"));
    if (e_.tipo == TipoSuperficie::Aberracoes) {
        auto *pagina = new QWidget;
        auto *tabela = Rotulo(pagina, QString(), 10, 4, 640, 430, "imgCoeficientes");
        tabela->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        // Without a map the table label stays empty.
        if (e_.mapa) tabela->setPixmap(QPixmap::fromImage(TabelaCoeficientes(*e_.mapa, Qt::black, Qt::yellow)));
        PageControl1_->addTab(pagina, QStringLiteral("Coeficientes"));
    }
    MontaBarra();
}

JanelaSuperficie::~JanelaSuperficie() = default;

void JanelaSuperficie::MontaCabecalho()
{
    auto *painel = new QFrame(this);
    painel->setObjectName(QStringLiteral("pnlBranco"));
    painel->setGeometry(0, 0, 800, kAlturaCabecalho);
    painel->setAutoFillBackground(true);
    painel->setStyleSheet(QStringLiteral("QFrame#pnlBranco { background: white; }"));
    const auto linha = [this](size_t i) { return i < e_.cabecalho.size() ? Q(e_.cabecalho[i]) : QString(); };
    auto *titulo = Rotulo(painel, QString::fromUtf8(Descricao(e_.tipo).titulo) + " ", 10, 6, 400, 24, "Label3");
    titulo->setFont(fonteWindows(QStringLiteral("Arial Black"), 14));
    auto *nome = Rotulo(painel, linha(0), 10, 36, 500, 20, "lblNome");
    QFont negrito = fonteWindows(QStringLiteral("Arial"), 11);
    negrito.setBold(true);
    nome->setFont(negrito);
    Rotulo(painel, linha(3), 10, 60, 200, 20, "lblOlho");
    Rotulo(painel, QStringLiteral("Data: ") + linha(4), 220, 60, 150, 20, "lblData");
    Rotulo(painel, QStringLiteral("Hora: ") + linha(5), 380, 60, 150, 20, "lblHora");
    lblAviso_ = Rotulo(painel, Q(e_.erro), 520, 10, 270, 70, "lblAviso");
    lblAviso_->setWordWrap(true);
    lblAviso_->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    // The red warning appears only when the exam gave an error.
    lblAviso_->setVisible(!e_.erro.empty());
}

QWidget *JanelaSuperficie::PaginaMapa(bool cor)
{
    using vk::mapa::kAlturaMapaTela;
    using vk::mapa::kLarguraMapaTela;
    auto *pagina = new QWidget;
    auto *imagem = new vk::mapa::ImagemMapa(pagina);
    imagem->setObjectName(cor ? QStringLiteral("Image321") : QStringLiteral("Image323"));
    imagem->setGeometry(5, 5, kLarguraMapaTela, kAlturaMapaTela);
    auto *legenda = Rotulo(pagina, QString(), 500, 5, 115, 369, cor ? "ImgEscalaAxial" : "ImgEscalaNum");
    // Black placeholders stay in place when there is no map.
    QImage mapa(kLarguraMapaTela, kAlturaMapaTela, QImage::Format_ARGB32);
    mapa.fill(Qt::black);
    QImage escala(115, 369, QImage::Format_ARGB32);
    escala.fill(Qt::black);
    if (e_.mapa) {
        // Grid and pupil are requested on both pages, but PaginaTela draws them only on the colour
        // page.
        mapa = PaginaTela(*e_.mapa, e_.exame, cor ? PaginaSuperficie::Cor : PaginaSuperficie::Numerico, true, true);
        // 0 highlights no class; Sonda redraws the legend with the probed class.
        escala = LegendaTela(*e_.mapa, 0);
    }
    imagem->setPixmap(QPixmap::fromImage(mapa));
    legenda->setPixmap(QPixmap::fromImage(escala));
    Rotulo(pagina, QString::fromUtf8(Descricao(e_.tipo).unidade), 545, 375, 40, 16);
    // The numeric page ends here: it has no probe, no summary and no mouse connections, and it
    // leaves Image321_ and ImgEscala_ untouched.
    if (!cor) return pagina;

    Image321_ = imagem;
    ImgEscala_ = legenda;
    // Using this as the context object disconnects the lambdas when the dialog is destroyed.
    connect(imagem, &vk::mapa::ImagemMapa::moveu, this, [this](int x, int y) { Sonda(x, y); });
    connect(imagem, &vk::mapa::ImagemMapa::pressionou, this,
            [this](int x, int y, Qt::MouseButton b) { Clique(x, y, b); });
    auto *sonda = new QGroupBox(QStringLiteral("Sonda"), pagina);
    sonda->setGeometry(620, 5, 175, 84);
    const QString rotulos[] = {QStringLiteral("Ângulo:"), QStringLiteral("Dist.:"),
                               QString::fromUtf8(Descricao(e_.tipo).rotuloValor)};
    for (int i = 0; i < 3; ++i) {
        Rotulo(sonda, rotulos[i], 4, 18 + 20 * i, 70, 18);
        // Two columns per row: lblSonda_ follows the mouse, lblSonda_2_ holds the pinned reading.
        lblSonda_[i] = Rotulo(sonda, QString(), 72, 18 + 20 * i, 60, 18,
                              (std::string("lblSonda") + char('1' + i)).c_str());
        lblSonda_2_[i] = Rotulo(sonda, QString(), 122, 18 + 20 * i, 52, 18,
                                (std::string("lblSonda") + char('1' + i) + "_2").c_str());
        lblSonda_2_[i]->setStyleSheet(QStringLiteral("color: #1f4068"));
    }
    auto *resumo = new QGroupBox(QStringLiteral("Resumo"), pagina);
    resumo->setGeometry(620, 95, 175, 340);
    QString texto;
    if (e_.mapa)
        for (const LinhaResumo &l : e_.mapa->Resumo)
            texto += QStringLiteral("<b>%1</b><br>%2<br>").arg(Q(l.rotulo).toHtmlEscaped(), Q(l.valor).toHtmlEscaped());
    auto *lblResumo = Rotulo(resumo, texto, 6, 18, 165, 315, "lblResumo");
    lblResumo->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    lblResumo->setWordWrap(true);
    return pagina;
}

void JanelaSuperficie::MontaBarra()
{
    // 600 - 40 + 6 = 566, the top of every button in the bar.
    const int y = 600 - kAlturaBarra + 6;
    const struct {
        const char *texto, *nome;
        int x, w;
    } botoes[] = {{"Imprimir", "SpeedButton1", 8, 90},
                  {"Visualizar Impressão", "SpeedButton10", 102, 150},
                  {"Salvar PDF", "btnSalvarPdf", 256, 100},
                  {"Ajuda", "SpeedButton14", 600, 90},
                  {"Fechar", "SpeedButton9", 700, 90}};
    for (const auto &b : botoes) {
        auto *botao = new QPushButton(QString::fromUtf8(b.texto), this);
        botao->setObjectName(QString::fromUtf8(b.nome));
        botao->setGeometry(b.x, y, b.w, 28);
        const std::string nome = b.nome;
        // The button's name is captured by value and picks the action; any name not matched, which
        // here is only "Fechar", closes the dialog.
        connect(botao, &QPushButton::clicked, this, [this, nome] {
            if (nome == "SpeedButton1") Imprime(false);
            else if (nome == "SpeedButton10") Imprime(true);
            else if (nome == "btnSalvarPdf") SalvaPdf(this);
            else if (nome == "SpeedButton14") ajuda_->abreConteudo(this, QStringLiteral("Ajuda") + QString::fromUtf8(Descricao(e_.tipo).arquivo));
            else close();
        });
    }
    // The exam's DICOM objects, written or sent by the program that opened
    // the map (the same work as the browser's "DICOM" button).
    if (e_.acaoExame) {
        // Added only when the program supplied an exam action; it sits in the gap between "Salvar
        // PDF" and "Ajuda".
        auto *dicom = new QPushButton(QStringLiteral("DICOM"), this);
        dicom->setObjectName(QStringLiteral("btnDicom"));
        dicom->setGeometry(360, y, 90, 28);
        auto *menu = new QMenu(dicom);
        vk::mapa::AcrescentaAcoesDicom(*menu, this, e_.acaoExame);
        dicom->setMenu(menu);
    }
}

void JanelaSuperficie::MostraLeitura(const Leitura &l, bool fixada)
{
    // fixada picks the pinned column, otherwise the live column.
    auto &rotulos = fixada ? lblSonda_2_ : lblSonda_;
    const std::string *valores[] = {&l.Angulo, &l.Distancia, &l.Valor};
    // A reading that is not valid blanks all three labels instead of showing stale values.
    for (int i = 0; i < 3; ++i) rotulos[i]->setText(l.Valido ? Q(*valores[i]) : QString());
}

void JanelaSuperficie::Sonda(int x, int y)
{
    // Does nothing without a map, or before the colour page has stored its image.
    if (!e_.mapa || Image321_ == nullptr) return;
    const Leitura l = vk::superficie::Sonda(*e_.mapa, x, y, vk::mapa::kEscalaTela, CentroTela(e_.exame.CentroX),
                                            CentroTela(e_.exame.CentroY));
    MostraLeitura(l, false);
    Image321_->setCursor(l.Valido ? Qt::CrossCursor : Qt::ArrowCursor);
    // The legend is redrawn on every move so the reading's class is highlighted.
    ImgEscala_->setPixmap(QPixmap::fromImage(LegendaTela(*e_.mapa, l.Classe)));
}

void JanelaSuperficie::Clique(int x, int y, Qt::MouseButton botao)
{
    if (!e_.mapa) return;
    if (botao == Qt::RightButton) {
        // A right click resets the pin to a default Leitura, which is then shown in the pinned
        // column.
        fixada_ = Leitura{};
    } else if (botao == Qt::LeftButton) {
        const Leitura l = vk::superficie::Sonda(*e_.mapa, x, y, vk::mapa::kEscalaTela, CentroTela(e_.exame.CentroX),
                                                CentroTela(e_.exame.CentroY));
        // A left click off the map keeps the previous pin. Other buttons change nothing but still
        // redisplay the current pin.
        if (!l.Valido) return;
        fixada_ = l;
    }
    MostraLeitura(fixada_, true);
}

DadosRelatorioSuperficie JanelaSuperficie::DadosDoRelatorio() const
{
    DadosRelatorioSuperficie d;
    // A raw pointer, which stays valid while e_ holds the shared map; it is null when the exam
    // gave none.
    d.mapa = e_.mapa.get();
    d.exame = e_.exame;
    d.cabecalho = e_.cabecalho;
    d.pagina = static_cast<PaginaRelatorio>(PageControl1_->currentIndex());
    d.fixada = fixada_;
    // Clinic data is read from disk again on every call.
    d.clinica = vk::mapa::LeDadosClinica(e_.pastaPrograma);
    return d;
}

void JanelaSuperficie::Imprime(bool visualizar)
{
    if (!e_.mapa) {
        dialogos().mensagem(this, Q(e_.erro), QStringLiteral("Atenção"), Icone::Atencao);
        return;
    }
    const DadosRelatorioSuperficie dados = DadosDoRelatorio();
    // Landscape A4 at the printer's high resolution; the drawing lambda scales to whatever paint
    // rectangle the printer reports.
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setPageOrientation(QPageLayout::Landscape);
    impressora.setPageSize(QPageSize(QPageSize::A4));
    // dados is captured by reference, so the lambda is valid only inside this function. Both print
    // and preview use it before returning.
    const auto desenha = [&dados](QPrinter &p) {
        QPainter pintor(&p);
        const QRect area = p.pageLayout().paintRectPixels(p.resolution());
        // Translating the paint rectangle to the origin gives AjustaPainelRelatorio a rectangle
        // starting at 0,0 that is the size of the printable area.
        vk::mapa::AjustaPainelRelatorio(pintor, area.translated(-area.topLeft()));
        DesenhaRelatorioSuperficie(pintor, dados);
    };
    if (!visualizar) {
        dialogos().imprime(this, impressora, desenha);
        return;
    }
    vk::mapa::PreviaRelatorio previa(&impressora, this);
    // The preview's own PDF request saves with the preview as the dialog parent.
    connect(&previa, &vk::mapa::PreviaRelatorio::salvarPdf, &previa, [this, &previa] { SalvaPdf(&previa); });
    // The preview may ask for pages more than once; each request redraws the whole report.
    connect(&previa, &QPrintPreviewDialog::paintRequested, &previa, [&desenha](QPrinter *p) { desenha(*p); });
    previa.exec();
}

void JanelaSuperficie::SalvaPdf(QWidget *pai)
{
    if (!e_.mapa) {
        dialogos().mensagem(pai, Q(e_.erro), QStringLiteral("Atenção"), Icone::Atencao);
        return;
    }
    const auto arquivo = dialogos().salvaArquivo(pai, QStringLiteral("Salvar PDF"), QStringLiteral("Relatorio.pdf"),
                                                 {QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf")});
    if (!arquivo) return;
    // A returned string means the write failed; it is appended to the message shown.
    if (auto falha = GravaRelatorioSuperficie(std::filesystem::path(arquivo->toStdString()), DadosDoRelatorio()))
        dialogos().mensagem(pai, QStringLiteral("Não foi possível salvar o PDF.\n") + Q(*falha),
                            QStringLiteral("Atenção"), Icone::Erro);
}

void JanelaSuperficie::keyPressEvent(QKeyEvent *evento)
{
    // F1 opens the same help page as the "Ajuda" button; every other key keeps QDialog's handling.
    if (evento->key() == Qt::Key_F1) {
        ajuda_->abreConteudo(this, QStringLiteral("Ajuda") + QString::fromUtf8(Descricao(e_.tipo).arquivo));
        return;
    }
    QDialog::keyPressEvent(evento);
}

}  // namespace vk::superficie
