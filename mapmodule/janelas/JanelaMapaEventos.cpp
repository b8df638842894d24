// TfrmMapa: opening, pages, probing, menus, scale and printing.
#include "JanelaMapa.h"

#include "Ajuda.h"
#include "Calculo.h"
#include "Ceratometria.h"
#include "Dialogos.h"
#include "ImagemMapa.h"
#include "JanelaIndices.h"
#include "PastaRelatorios.h"
#include "PreviaRelatorio.h"
#include "Legendas.h"
#include "Limiar.h"
#include "Mapas.h"
#include "FormatoNumero.h"
#include "Tabelas.h"
#include "Tabular.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtDataVisualization/Q3DSurface>

#include <algorithm>
#include <cmath>

namespace vk::mapa {

namespace {

// Converts through QString::fromStdString, so the bytes of every session string are read as UTF-8.
QString Q(const std::string &s) { return QString::fromStdString(s); }
// Indices into nus_ and visiveis_, in the same order as the tipos[] arrays below: colour,
// threshold, numeric, absolute.
constexpr int kIndiceCor = 0, kIndiceLimiar = 1, kIndiceNumerico = 2, kIndiceAbsoluto = 3;

}  // namespace

// Geometry and the maximised state are set only before the first show, and Abre runs only once,
// after the base class has shown the window. Because aberta_ turns true before Abre runs, any
// RedesenhaSobreposicoes reached during Abre draws instead of returning early.
void TfrmMapa::showEvent(QShowEvent *evento)
{
    if (!aberta_) {
        // Maximised; without a window manager to honour the state the
        // window takes the screen's work area itself.
        if (const QScreen *tela = parentWidget() ? parentWidget()->screen() : screen())
            setGeometry(tela->availableGeometry());
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    QDialog::showEvent(evento);
    if (!aberta_) {
        aberta_ = true;
        Abre();
    }
}

// Sets up the session's first display. Resets the K-value overlay and the marks, then fills the
// header, the photos, the labels and the 3D page, and draws every map once.
void TfrmMapa::Abre()
{
    mostraValoresK_ = false;
    corValoresK_ = Qt::black;
    marcas_ = Marcacoes{};
    // Header lines are taken by position; a session with fewer lines leaves the rest blank. For
    // example, with four lines, lblData_ and lblHora_ get empty text.
    const auto linha = [&](size_t i) { return i < s_.Cabecalho.size() ? Q(s_.Cabecalho[i]) : QString(); };
    lblNome_->setText(linha(0));
    lblD_->setText(linha(1));
    lblRG_->setText(linha(2));
    lblOlho_->setText(linha(3));
    lblData_->setText(linha(4));
    lblHora_->setText(linha(5));
    limpandoMarcas_ = false;
    // A pupil at exactly (0,0) counts as absent, and then its menu item is both disabled and
    // unchecked.
    temPupila_ = !(s_.Pupila.Esquerda == 0 && s_.Pupila.Topo == 0);
    if (!temPupila_) {
        MostrarPupila1_->setEnabled(false);
        MostrarPupila1_->setChecked(false);
    }
    if (!entrada_.fotoLateral.isNull()) {
        pnlLateral_->show();
        // Converted to ARGB32 so setPixel can write a 32-bit colour. A one-pixel vertical line is
        // drawn at the rounded half width: width 640 gives column 320. A zero-width image writes
        // nothing because of the x check.
        QImage lateral = entrada_.fotoLateral.convertToFormat(QImage::Format_ARGB32);
        const int x = static_cast<int>(std::nearbyint(lateral.width() / 2.0));
        for (int y = 0; y < lateral.height(); ++y)
            if (x < lateral.width()) lateral.setPixel(x, y, 0xFFFFFF00u);
        // The lined photo replaces the input, so the report built by DadosDoRelatorio carries the
        // same line.
        entrada_.fotoLateral = lateral;
        Image325_->setPixmap(QPixmap::fromImage(lateral));
    } else {
        pnlLateral_->hide();
    }
    PosicionaCabecalho();
    // RotuloTipoVK may return null, and then the label keeps whatever text it had.
    if (const char *rotulo = RotuloTipoVK(s_.Tipo)) lblTipoVK_->setText(QString::fromUtf8(rotulo));
    const TitulosTabular titulos = TitulosDoOlho(s_);
    lblTituloMeridiano_->setText(QString::fromUtf8(titulos.meridiano));
    lblTituloOposto_->setText(QString::fromUtf8(titulos.oposto));

    // A failure message from CalculaSessao takes the label. Otherwise the label shows the count of
    // invalid meridians when it is non-zero. When neither applies, the label is left untouched.
    const auto falha = CalculaSessao(s_);
    if (falha) lblMeridianos_->setText(Q(*falha));
    else if (s_.MeridianosInvalidos != 0)
        lblMeridianos_->setText(QStringLiteral("%1 meridianos sem dados utilizáveis não aparecem no mapa.")
                                    .arg(s_.MeridianosInvalidos));

    // The levels file beside the program, for whoever reads it; the chart
    // takes its levels from memory, so a folder that cannot be written
    // (an installed program's) still gives the 3D page.
    (void)GravaNiveis(entrada_.pastaPrograma / kArquivoNiveis, s_.Escala);
    grafico_ = std::make_unique<Grafico3D>();
    // The chart's slot is found by object name on tab 1. A failure here would leave lugar null,
    // and the layout calls below need it.
    QWidget *lugar = PageControl1_->widget(1)->findChild<QWidget *>(QStringLiteral("Chart3D2"));
    // When no chart can be shown, grafico_ is reset to null. Grafico3DCarregado then reports
    // false, AplicaEscala skips reloading the levels, and the report gets no 3D picture.
    if (grafico_->Disponivel()) {
        grafico_->Carrega(s_);
        grafico_->PermiteGirar();
        // The chart is a separate window, so it is wrapped in a container widget to sit in the
        // page's layout.
        Chart3D2_ = QWidget::createWindowContainer(grafico_->Janela(), lugar);
    } else {
        grafico_.reset();
        auto *aviso = new QLabel(QStringLiteral("O gráfico 3D não pode ser mostrado: este computador não oferece "
                                                "OpenGL. Os demais mapas não dependem dele."),
                                 lugar);
        aviso->setObjectName(QStringLiteral("lblSem3D"));
        aviso->setAlignment(Qt::AlignCenter);
        aviso->setWordWrap(true);
        // As the chart's container: the page's layout, not the text, sets its size.
        aviso->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        Chart3D2_ = aviso;
    }
    lugar->layout()->addWidget(Chart3D2_);
    // Whichever widget took the slot, it never takes keyboard focus.
    Chart3D2_->setFocusPolicy(Qt::NoFocus);

    // The order matters. DesenhaPaginas fills nus_, and TrocaMeridiano then reads nus_[kIndiceCor]
    // for the meridian miniature.
    MostraCeratometria();
    // Cleared again right before the first drawing, so Opcoes hands the drawing an empty mark
    // list.
    marcas_ = Marcacoes{};
    DesenhaPaginas();
    MostraCentrais();
    // The slider is set to 90 and the miniature is then drawn explicitly for the same position.
    TrackBar1_->setValue(90);
    TrocaMeridiano(90);
    // The buttons of the page on display, without the colour page's overlay
    // refresh: the first drawing (large centre cross, threshold map without
    // keratometry zones) stays until the operator changes something.
    AplicaRegrasDaPagina(Pagina(PageControl1_->currentIndex()));
}

// Copies the three texts of every zone from the session's labels. lblAviso_ may be null, and when
// present it is hidden while the warning is empty.
void TfrmMapa::MostraCeratometria()
{
    for (int z = 0; z < kZonas; ++z) {
        lblZonas_[z][0]->setText(Q(s_.Rotulos[z].MaisCurvo));
        lblZonas_[z][1]->setText(Q(s_.Rotulos[z].MaisPlano));
        lblZonas_[z][2]->setText(Q(s_.Rotulos[z].Dif));
    }
    if (lblAviso_) {
        lblAviso_->setText(Q(s_.Aviso));
        lblAviso_->setVisible(!s_.Aviso.empty());
    }
}

void TfrmMapa::MostraCentrais()
{
    lblDiopCentral_->setText(Q(s_.Centrais.DiopCentral));
    lblRaioCentral_->setText(Q(s_.Centrais.RaioCentral));
    lblMaiorDioptria_->setText(Q(s_.Centrais.MaiorDioptria));
}

// Starts from the session's defaults and overrides them with the menu checks. Keratometry is drawn
// when either the simulated or the conventional item is checked; the conventional item may not
// exist. While limpandoMarcas_ is set, the default mark list from OpcoesDaSessao is kept. The
// click point is still copied.
OpcoesPagina TfrmMapa::Opcoes(OrdemDesenho ordem) const
{
    OpcoesPagina o = OpcoesDaSessao(s_);
    o.MostrarGrade = Grade1_->isChecked();
    o.MostrarPupila = MostrarPupila1_->isChecked();
    o.Ceratometria = MostrarCeratometrias1_->isChecked() ||
                     (CeratometriaConvencional1_ && CeratometriaConvencional1_->isChecked());
    o.Eixos.MostraValoresK = mostraValoresK_;
    o.Eixos.CorValoresK = corValoresK_;
    if (!limpandoMarcas_) o.ListaMarcas = marcas_.ListaMarcas();
    o.Ordem = ordem;
    o.PontoCliqueX = marcas_.PontoCliqueX();
    o.PontoCliqueY = marcas_.PontoCliqueY();
    return o;
}

// Class 0 is highlighted in each legend. The axial, 3D and numeric pages share the standard
// legend, and the absolute page has its own.
void TfrmMapa::MostraLegendas()
{
    const QPixmap padrao = QPixmap::fromImage(LegendaPadraoTela(s_, 0));
    ImgEscalaAxial_->setPixmap(padrao);
    ImgEscala3D_->setPixmap(padrao);
    ImgEscalaNum_->setPixmap(padrao);
    imgEscalaAbs_->setPixmap(QPixmap::fromImage(LegendaAbsolutaTela(s_, 0)));
}

// Full redraw. IniciaLimiar runs first, then all four bare maps are rebuilt, and each page is
// composed over them with OrdemDesenho::Primeiro.
void TfrmMapa::DesenhaPaginas()
{
    IniciaLimiar(s_);
    const TipoMapa tipos[] = {TipoMapa::Cor, TipoMapa::Limiar, TipoMapa::Numerico, TipoMapa::Absoluto};
    for (int i = 0; i < 4; ++i) nus_[i] = MapaNu(s_, tipos[i]);
    const QImage *foto = entrada_.fotoFrontal.isNull() ? nullptr : &entrada_.fotoFrontal;
    const OpcoesPagina opcoes = Opcoes(OrdemDesenho::Primeiro);
    ImagemMapa *imagens[] = {Image321_, Image322_, Image323_, Image324_};
    for (int i = 0; i < 4; ++i) {
        visiveis_[i] = ComporPagina(s_, tipos[i], nus_[i], foto, opcoes);
        imagens[i]->setPixmap(QPixmap::fromImage(visiveis_[i]));
    }
    MostraLegendas();
    // The blocker lasts to the end of the function, so setting the range and position emits no
    // valueChanged to the slider's handlers.
    QSignalBlocker bloqueio(TrackBar2_);
    TrackBar2_->setRange(s_.Limiar.Min, s_.Limiar.Max);
    TrackBar2_->setValue(s_.Limiar.Position);
    lblLimiar_->setText(Q(lblLimiarInicial(s_.Limiar)));
    lblMenorThre_ = lblMenorThre(s_.Limiar);
    lblMaiorThre_ = lblMaiorThre(s_.Limiar);
    lblMenorThreW_->setText(Q(lblMenorThre_));
    lblMaiorThreW_->setText(Q(lblMaiorThre_));
}

// Recomposes only the overlays over the kept bare maps in nus_, which are not rebuilt. Before the
// first show, nus_ is still empty, so the call returns.
void TfrmMapa::RedesenhaSobreposicoes()
{
    if (!aberta_) return;
    const TipoMapa tipos[] = {TipoMapa::Cor, TipoMapa::Limiar, TipoMapa::Numerico, TipoMapa::Absoluto};
    const QImage *foto = entrada_.fotoFrontal.isNull() ? nullptr : &entrada_.fotoFrontal;
    const OpcoesPagina opcoes = Opcoes(OrdemDesenho::Redesenho);
    ImagemMapa *imagens[] = {Image321_, Image322_, Image323_, Image324_};
    for (int i = 0; i < 4; ++i) {
        visiveis_[i] = ComporPagina(s_, tipos[i], nus_[i], foto, opcoes);
        imagens[i]->setPixmap(QPixmap::fromImage(visiveis_[i]));
    }
}

void TfrmMapa::RedesenhaUm(TipoMapa tipo)
{
    // Only the colour and absolute maps are handled: any type other than Cor goes to the absolute
    // slot.
    const int i = tipo == TipoMapa::Cor ? kIndiceCor : kIndiceAbsoluto;
    const QImage *foto = entrada_.fotoFrontal.isNull() ? nullptr : &entrada_.fotoFrontal;
    visiveis_[i] = ComporPagina(s_, tipo, nus_[i], foto, Opcoes(OrdemDesenho::RedesenhoUnico));
    (i == kIndiceCor ? Image321_ : Image324_)->setPixmap(QPixmap::fromImage(visiveis_[i]));
}

// When the tab differs, only the index is changed here, and the rules run on the return call,
// where the index matches. When the tab is already current, the rules apply at once, and the
// overlays are redrawn only if the rules ask for it.
void TfrmMapa::MudaPagina(Pagina pagina)
{
    if (PageControl1_->currentIndex() != int(pagina)) {
        PageControl1_->setCurrentIndex(int(pagina));  // comes back here
        return;
    }
    if (AplicaRegrasDaPagina(pagina).RedesenhaSobreposicoes) RedesenhaSobreposicoes();
}

EstadoBotoes TfrmMapa::AplicaRegrasDaPagina(Pagina pagina)
{
    // The button states depend on the page, the module and whether the session has a pupil.
    const EstadoBotoes e = RegrasDaPagina(pagina, s_.ModuloMapa, temPupila_);
    SpeedButton12_->setEnabled(e.Opcoes);
    SpeedButton15_->setEnabled(e.Escala);
    // A disabled scale button is also unchecked, so it cannot stay pressed on a page without a
    // scale.
    if (!e.Escala && SpeedButton15_->isChecked()) SpeedButton15_->setChecked(false);
    MostraCor1_->setEnabled(e.CeratometriaPontual);
    MostrarPupila1_->setEnabled(e.MostrarPupila);
    if (!temPupila_) MostrarPupila1_->setChecked(false);
    MostrarCeratometrias1_->setEnabled(true);
    if (btnIndexes_) {
        // The indices window belongs to the colour page, so it is hidden on every other page.
        // btnIndexes_ may be null, and then the indices are skipped entirely.
        if (pagina != Pagina::Cor) OcultaIndices();
        btnIndexes_->setEnabled(e.MostrarIndices);
    }
    return e;
}

void TfrmMapa::MostraLeitura(const LeituraSonda &l, bool absoluto, bool fixada)
{
    // Chooses one of four label sets: live or fixed, for the colour map or the absolute map. Each
    // set holds angle, distance, dioptre and radius in that order.
    auto &rotulos = absoluto ? (fixada ? lblAbs_2_ : lblAbs_) : (fixada ? lblAxial_2_ : lblAxial_);
    const std::string *textos[] = {&l.Angulo, &l.Dist, &l.Dioptria, &l.Raio};
    for (int i = 0; i < 4; ++i) rotulos[i]->setText(Q(*textos[i]));
}

void TfrmMapa::Sonda(int x, int y, bool absoluto)
{
    // An absent reading leaves the labels, the cursor and the validity flag as they were. The
    // validity flag set here is what lets a later left click fix a mark on that map.
    const auto leitura = LeSonda(s_, x, y, kEscalaTela, absoluto);
    if (leitura) {
        (absoluto ? sondaValidaAbs_ : sondaValidaCor_) = leitura->valida;
        MostraLeitura(*leitura, absoluto, false);
        (absoluto ? Image324_ : Image321_)->setCursor(leitura->valida ? Qt::CrossCursor : Qt::ArrowCursor);
    }
    // The legend shows the class of the last value looked up.
    const int destaque = leitura ? leitura->destaque : (absoluto ? s_.ClasseAbsolutaAtual : s_.ClassePadraoAtual);
    if (absoluto) {
        s_.ClasseAbsolutaAtual = destaque;
        imgEscalaAbs_->setPixmap(QPixmap::fromImage(LegendaAbsolutaTela(s_, destaque)));
    } else {
        s_.ClassePadraoAtual = destaque;
        ImgEscalaAxial_->setPixmap(QPixmap::fromImage(LegendaPadraoTela(s_, destaque)));
    }
}

void TfrmMapa::Clique(int x, int y, Qt::MouseButton botao, bool absoluto)
{
    if (botao == Qt::LeftButton) {
        // A mark can be fixed only where the last probe of that same map was valid. Its values are
        // the live probe labels' texts, not a fresh lookup.
        if (!(absoluto ? sondaValidaAbs_ : sondaValidaCor_)) return;
        LeituraSonda viva;
        auto &rotulos = absoluto ? lblAbs_ : lblAxial_;
        viva.valida = true;
        viva.Angulo = rotulos[0]->text().toStdString();
        viva.Dist = rotulos[1]->text().toStdString();
        viva.Dioptria = rotulos[2]->text().toStdString();
        viva.Raio = rotulos[3]->text().toStdString();
        // Marcacoes::Fixa may refuse the point, and then nothing is shown or drawn.
        if (!marcas_.Fixa(x, y, viva)) return;
        // The fixed readings of both maps take the same values, whichever map was clicked.
        MostraLeitura(viva, false, true);
        MostraLeitura(viva, true, true);
        // The new mark on both maps, over what they show.
        const std::vector<std::string> uma{marcas_.ListaMarcas().back()};
        for (int i : {kIndiceCor, kIndiceAbsoluto}) {
            // Only the newest mark is painted onto the composed images, so the other overlays are
            // not recomposed.
            DesenhaMarcas(visiveis_[i], uma);
            (i == kIndiceCor ? Image321_ : Image324_)->setPixmap(QPixmap::fromImage(visiveis_[i]));
        }
    } else if (botao == Qt::RightButton) {
        // The flag keeps the old marks out of Opcoes while both maps are recomposed. Both fixed
        // label sets are then blanked with an empty reading. Buttons other than left and right are
        // ignored.
        limpandoMarcas_ = true;
        marcas_.Limpa();
        RedesenhaUm(TipoMapa::Cor);
        MostraLeitura(LeituraSonda{}, false, true);
        RedesenhaUm(TipoMapa::Absoluto);
        MostraLeitura(LeituraSonda{}, true, true);
        limpandoMarcas_ = false;
    }
}

void TfrmMapa::TrocaMeridiano(int posicao)
{
    // Stopping and starting restarts Timer1_'s interval on every call. AtualizaTabela stops the
    // same timer.
    Timer1_->stop();
    Timer1_->start();
    lblAng_->setText(QStringLiteral("Ângulo - %1").arg(posicao));
    // The miniature is built from the colour page's bare map, so it needs DesenhaPaginas to have
    // run.
    ImgTab32_->setPixmap(QPixmap::fromImage(MiniaturaTabular(s_, nus_[kIndiceCor], posicao)));
}

void TfrmMapa::AtualizaTabela()
{
    Timer1_->stop();
    const int posicao = TrackBar1_->value();
    // A single slider position gives two meridians, one for the nasal list and one for the
    // temporal list, and these depend on the module.
    const MeridianosTabela m = MeridianosDaPosicao(posicao, s_.ModuloMapa);
    const struct { QTreeWidget *lista; int meridiano; } lados[] = {{lsvNasal_, m.Nasal}, {lsvTemporal_, m.Temporal}};
    for (const auto &lado : lados) {
        // Repaints are suspended while a list is cleared and refilled row by row. Columns 1 to 3
        // are centred, and the disc column keeps its default alignment.
        lado.lista->setUpdatesEnabled(false);
        lado.lista->clear();
        for (const LinhaTabela &l : LinhasTabela(s_, lado.meridiano)) {
            auto *item = new QTreeWidgetItem({Q(l.Disco), Q(l.Dist), Q(l.Raio), Q(l.Dioptria)});
            for (int c = 1; c < 4; ++c) item->setTextAlignment(c, Qt::AlignCenter);
            lado.lista->addTopLevelItem(item);
        }
        lado.lista->setUpdatesEnabled(true);
    }
    // The report's table image is rebuilt at the same time, so a printout matches the lists.
    tabelaRelatorio_ = DesenhaTabelaRelatorio(s_, posicao);
}

void TfrmMapa::AtualizaLimiar()
{
    const int i = kIndiceLimiar;
    // Draws on a copy of the bare threshold map and then stores the copy back. Only the threshold
    // page is recomposed, and its two end labels are refreshed.
    QImage nu = nus_[i];
    DesenhaMapaLimiar(s_, nu, nu.width(), nu.height(), kEscalaTela, CentroTela(s_.CentroX), CentroTela(s_.CentroY));
    nus_[i] = nu;
    const QImage *foto = entrada_.fotoFrontal.isNull() ? nullptr : &entrada_.fotoFrontal;
    visiveis_[i] = ComporPagina(s_, TipoMapa::Limiar, nus_[i], foto, Opcoes(OrdemDesenho::Redesenho));
    Image322_->setPixmap(QPixmap::fromImage(visiveis_[i]));
    lblMenorThre_ = lblMenorThre(s_.Limiar);
    lblMaiorThre_ = lblMaiorThre(s_.Limiar);
    lblMenorThreW_->setText(Q(lblMenorThre_));
    lblMaiorThreW_->setText(Q(lblMaiorThre_));
}

void TfrmMapa::PreencheEscala()
{
    // The four boxes are, in order, maximum, minimum, centre and increment. escalaMostrada_ keeps
    // their texts for AplicaEscala's unchanged test, and the boxes are editable only with a custom
    // scale.
    const std::string *t[] = {&s_.Escala.edtEscAxialMax, &s_.Escala.edtEscAxialMin, &s_.Escala.edtEscAxialCen,
                              &s_.Escala.edtEscAxialInc};
    for (int i = 0; i < 4; ++i) {
        edtEsc_[i]->setText(Q(*t[i]));
        escalaMostrada_[i] = *t[i];
    }
    CheckBox1_->setChecked(s_.Escala.EscPersonalizada);
    for (auto *e : edtEsc_) e->setEnabled(s_.Escala.EscPersonalizada);
}

void TfrmMapa::AplicaEscala()
{
    const std::string edits[4] = {edtEsc_[0]->text().toStdString(), edtEsc_[1]->text().toStdString(),
                                  edtEsc_[2]->text().toStdString(), edtEsc_[3]->text().toStdString()};
    // A step of 0 gives a scale of one level: every value in two colours.
    if (CheckBox1_->isChecked() && LeNumeroInicial(edits[3]) == 0) {
        dialogos().mensagem(this, QStringLiteral("O incremento da escala deve ser diferente de zero."),
                            QStringLiteral("Atenção"), Icone::Atencao);
        edtEsc_[3]->setFocus();
        return;
    }
    SpeedButton15_->setChecked(false);
    pnlPerAxial_->hide();
    // The boxes as they were filled: nothing to redraw.
    const bool intocadas = CheckBox1_->isChecked() == s_.Escala.EscPersonalizada &&
                           std::equal(std::begin(edits), std::end(edits), escalaMostrada_.begin());
    // When AplicaEscalaPersonalizada returns false, nothing is redrawn, although the panel has
    // already closed.
    if (intocadas || !AplicaEscalaPersonalizada(s_, edits, CheckBox1_->isChecked())) return;
    (void)GravaNiveis(entrada_.pastaPrograma / kArquivoNiveis, s_.Escala);
    // A new scale changes every level. The levels file and the 3D levels are refreshed, every page
    // is redrawn, the boxes are refilled, and the miniature and tables are rebuilt from the new
    // colour map.
    if (grafico_) grafico_->RecarregaNiveis(s_);
    DesenhaPaginas();
    PreencheEscala();
    TrocaMeridiano(TrackBar1_->value());
    AtualizaTabela();
}

void TfrmMapa::OcultaIndices()
{
    if (!btnIndexes_) return;
    // The window is only hidden, so the same TfrmIndexes object is reused. The button text set
    // here is the state AlternaIndices tests.
    if (indices_) indices_->hide();
    btnIndexes_->setText(QStringLiteral("Mostrar Índices"));
}

void TfrmMapa::AlternaIndices()
{
    // The visible state is read from the button's text. indices_ is a QPointer, so it reads null
    // once the window is destroyed, and a new one is created.
    if (btnIndexes_->text() == QStringLiteral("Mostrar Índices")) {
        // A child of the colour page right under the map: it moves with the
        // window and never covers the legend.
        if (!indices_) indices_ = new TfrmIndexes(s_.Indices, Image321_->parentWidget());
        PosicionaIndices();
        indices_->show();
        indices_->raise();
        indices_->Atualiza();
        btnIndexes_->setText(QStringLiteral("Ocultar Índices"));
    } else {
        OcultaIndices();
    }
}

void TfrmMapa::PosicionaIndices()
{
    // Spans the colour map's width, 34 pixels tall. QRect::bottom is the last row inside, so +1
    // starts on the first row below the map.
    if (indices_) indices_->setGeometry(Image321_->x(), Image321_->geometry().bottom() + 1, Image321_->width(), 34);
}

void TfrmMapa::AlternaCeratometria(bool simulada)
{
    // The action has already toggled: checked now means it was unchecked.
    QAction *este = simulada ? MostrarCeratometrias1_ : CeratometriaConvencional1_;
    QAction *outro = simulada ? CeratometriaConvencional1_ : MostrarCeratometrias1_;
    // Unchecking disables the K-colour menu. Checking enables it, and in the axial module it also
    // unchecks the other keratometry item, recomputes the zone texts and shows them. In any other
    // module only the menu is enabled. The overlays are redrawn in every case.
    if (!este->isChecked()) {
        MostraCor1_->setEnabled(false);
    } else {
        MostraCor1_->setEnabled(true);
        if (s_.ModuloMapa == Modulo::Axial) {
            if (outro) outro->setChecked(false);
            if (simulada) MostraCeratometriaSimulada(s_);
            else MostraCeratometriaConvencional(s_);
            MostraCeratometria();
        }
    }
    RedesenhaSobreposicoes();
}

void TfrmMapa::EscolheCorK(int indice)
{
    static const QColor cores[] = {Qt::blue, Qt::yellow, Qt::red, Qt::white, Qt::black};
    // The colour is taken even when the item is being unchecked. indice must be 0 to 4, matching
    // coresK_. Checking one item unchecks the other four, so at most one stays checked.
    corValoresK_ = cores[indice];
    // The item has already toggled its own check mark.
    if (!coresK_[indice]->isChecked()) {
        mostraValoresK_ = false;
    } else {
        for (int i = 0; i < 5; ++i)
            if (i != indice) coresK_[i]->setChecked(false);
        mostraValoresK_ = true;
    }
    RedesenhaSobreposicoes();
}

DadosRelatorio TfrmMapa::DadosDoRelatorio(int tipo)
{
    DadosRelatorio d;
    d.tipo = tipo;
    d.sessao = &s_;
    d.opcoes = Opcoes(OrdemDesenho::Redesenho);
    const auto leitura = [](const std::array<QLabel *, 4> &r) {
        LeituraSonda l;
        l.Angulo = r[0]->text().toStdString();
        l.Dist = r[1]->text().toStdString();
        l.Dioptria = r[2]->text().toStdString();
        l.Raio = r[3]->text().toStdString();
        // A fixed reading counts as present only when its angle text is non-empty, so a reading
        // blanked by a right click prints as absent.
        l.valida = !l.Angulo.empty();
        return l;
    };
    d.fixadaCor = leitura(lblAxial_2_);
    d.fixadaAbs = leitura(lblAbs_2_);
    d.PontoCliqueX = marcas_.PontoCliqueX();
    d.PontoCliqueY = marcas_.PontoCliqueY();
    d.fotoFrontal = entrada_.fotoFrontal;
    d.fotoLateral = entrada_.fotoLateral;
    // Type 2 is tab index 1, the 3D page, because callers pass the tab index plus one. The picture
    // is taken only when the chart is loaded.
    if (tipo == 2 && grafico_) d.imagem3D = grafico_->Imagem();
    // The table is built on demand when AtualizaTabela has never run, for example when no slider
    // move or timer has filled it yet.
    if (tabelaRelatorio_.isNull()) AtualizaTabela();
    d.tabelaRelatorio = tabelaRelatorio_;
    d.lblMenorThre = lblMenorThre_;
    d.lblMaiorThre = lblMaiorThre_;
    for (int z = 0; z < kZonas; ++z)
        d.rotulos[z] = {lblZonas_[z][0]->text().toStdString(), lblZonas_[z][1]->text().toStdString(),
                        lblZonas_[z][2]->text().toStdString()};
    d.centrais = {lblDiopCentral_->text().toStdString(), lblRaioCentral_->text().toStdString(),
                  lblMaiorDioptria_->text().toStdString()};
    // The warning is included only when the label exists and is not hidden. Clinic data is read
    // from the program folder on every call.
    if (lblAviso_ && !lblAviso_->isHidden()) d.aviso = lblAviso_->text().toStdString();
    d.clinica = LeDadosClinica(entrada_.pastaPrograma);
    return d;
}

void TfrmMapa::Imprime(bool visualizar)
{
    // Only the preview hides the indices window first. The data is then gathered once, and the
    // same copy feeds the printer, the preview and the PDF.
    if (visualizar) OcultaIndices();
    const DadosRelatorio dados = DadosDoRelatorio(PageControl1_->currentIndex() + 1);
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setPageOrientation(QPageLayout::Landscape);
    impressora.setPageSize(QPageSize(QPageSize::A4));
    const auto desenha = [&dados](QPrinter &p) {
        QPainter pintor(&p);
        // The page's paint rectangle, moved to origin (0,0), sizes the report for the painter.
        AjustaPainelRelatorio(pintor, p.pageLayout().paintRectPixels(p.resolution()).translated(
                                          -p.pageLayout().paintRectPixels(p.resolution()).topLeft()));
        DesenhaRelatorio(pintor, dados);
    };
    if (!visualizar) {
        // Qt's print dialog without any printer offers only a file in the
        // program's folder, and says nothing of why.
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            if (dialogos().mensagem(this,
                                    QStringLiteral("Nenhuma impressora está instalada neste computador.\n"
                                                   "Deseja salvar o relatório em PDF?"),
                                    QStringLiteral("Imprimir"), Icone::Pergunta, Botoes::SimNao) == Resposta::Sim)
                SalvaPdf(dados, this);
            return;
        }
        dialogos().imprime(this, impressora, desenha);
        return;
    }
    // The module's own preview, with "Salvar PDF" writing the page previewed.
    PreviaRelatorio previa(&impressora, this);
    previa.setWindowTitle(TituloRelatorio(s_));
    // Both connections capture locals by reference. That holds only because exec() blocks until
    // the preview closes, while dados and desenha still exist.
    connect(&previa, &PreviaRelatorio::salvarPdf, &previa, [this, &dados, &previa] { SalvaPdf(dados, &previa); });
    connect(&previa, &QPrintPreviewDialog::paintRequested, &previa, [&desenha](QPrinter *p) { desenha(*p); });
    previa.exec();
}

void TfrmMapa::SalvaPdf()
{
    // Saves the report of the tab on display, using the same tab-to-type mapping as Imprime.
    SalvaPdf(DadosDoRelatorio(PageControl1_->currentIndex() + 1), this);
}

void TfrmMapa::SalvaPdf(const DadosRelatorio &dados, QWidget *pai)
{
    const std::filesystem::path configuracao = entrada_.pastaPrograma / kArquivoConfiguracaoPdf;
    // The folder proposed is read from the PDF settings file beside the program, and the file name
    // comes from the report's data.
    const QString pasta = PastaDosPdfs(configuracao);
    const auto arquivo = dialogos().salvaArquivo(pai, QStringLiteral("Salvar PDF"),
                                                 QDir(pasta).filePath(NomePdfRelatorio(dados)),
                                                 {QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf")});
    // Cancelling the file dialog returns without any message. A write failure shows
    // GravaRelatorio's text and does not remember the folder.
    if (!arquivo) return;
    if (auto falha = GravaRelatorio(std::filesystem::path(arquivo->toStdString()), dados)) {
        dialogos().mensagem(pai, QStringLiteral("Não foi possível salvar o PDF.\n") + Q(*falha),
                            QStringLiteral("Atenção"), Icone::Erro);
        return;
    }
    // The folder chosen is proposed the next time.
    LembraPastaDosPdfs(configuracao, QFileInfo(*arquivo).absolutePath());
}

int TfrmMapa::ContextoAjudaDaPagina() const
{
    // Any module other than axial has a single topic. For the axial module the topic is looked up
    // by tab index.
    if (s_.ModuloMapa != Modulo::Axial) return 9;
    // The focus is mostly on a button or the page tabs, which say nothing of
    // the topic on display: the page's own control decides.
    static constexpr int contextos[kPaginas] = {1, 3, 6, 8, 7, 4};
    const int pagina = PageControl1_->currentIndex();
    // A tab index outside the table, such as -1 with no tabs, falls back to the table's first
    // value.
    return pagina >= 0 && pagina < kPaginas ? contextos[pagina] : 1;
}

void TfrmMapa::AbreAjuda()
{
    // The help file depends on the module, and the topic comes from the page on display.
    const QString arquivo = s_.ModuloMapa == Modulo::Axial ? kAjudaAxial : kAjudaTangencial;
    ajuda_->abreContexto(this, arquivo, ContextoAjudaDaPagina());
}

void TfrmMapa::keyPressEvent(QKeyEvent *evento)
{
    // F1 is handled here, and every other key goes to QDialog's default handling.
    if (evento->key() == Qt::Key_F1) {
        AbreAjuda();
        return;
    }
    QDialog::keyPressEvent(evento);
}

void TfrmMapa::closeEvent(QCloseEvent *evento)
{
    // Stops the meridian timer, hides the indices window and drops the marks. The result is always
    // Rejected, however the window was closed.
    Timer1_->stop();
    OcultaIndices();
    marcas_ = Marcacoes{};
    setResult(QDialog::Rejected);
    QDialog::closeEvent(evento);
}

}  // namespace vk::mapa
