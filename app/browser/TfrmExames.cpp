/*
 * Implements the browser window: a patient tree fed by IndiceExames, a content list of the
 * selected patient's exams, an exam panel with two notes, a patient search panel and an examples
 * page. FormShow prepares the index and fills the tree. The tree's current item drives the list
 * through trwExplorarChange, and ignoraMudanca_ keeps programmatic selections from being handled
 * twice. modoPacientes_ and modoExemplos_ decide which tree the list follows. atualizaIndice
 * refreshes the index and may start a background file check, whose queued answer triggers a full
 * refresh.
 */
#include "TfrmExames.h"

#include "AcoesDicom.h"
#include "Ajuda.h"
#include "Dialogos.h"
#include "ModeloPacientes.h"
#include "Programa.h"
#include "RegrasNavegador.h"
#include "TfrmAguarde.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <atomic>
#include <system_error>
#include <thread>

namespace vk {

namespace {

// Item data roles shared by tree nodes and list items: the record's code, the exam kind letter
// and, for list items only, the icon index chosen.
constexpr int kPapelCodigo = Qt::UserRole;       // TInfoNode.Codigo
constexpr int kPapelTipo = Qt::UserRole + 1;     // TInfoNode.TipoExame
constexpr int kPapelImagem = Qt::UserRole + 2;   // the list item's image index

// The patient tree sorts by the Portuguese collation; the index lists a
// patient's exams in the same order.
class NoArvore : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem &outro) const override
    {
        // Tree sorting calls this; ComparaNomesArvore never ties two different names, so
        // rebuilding the tree gives the same order each time.
        return ComparaNomesArvore(text(0), outro.text(0)) < 0;
    }
};

// Icon index 0 is a folder (example groups), 3 is an exam of kind "O", and any other index (1 in
// practice) is a plain file.
QIcon iconeLista(int imagem)
{
    QStyle *estilo = QApplication::style();
    switch (imagem) {
    case 0: return estilo->standardIcon(QStyle::SP_DirIcon);
    case 3: return estilo->standardIcon(QStyle::SP_FileDialogContentsView);
    default: return estilo->standardIcon(QStyle::SP_FileIcon);
    }
}

// The browser's own three icons: colour wheel, export, eye (hot in colour,
// normal in grey).
QImage iconeProprio(int indice, bool quente)
{
    QImage imagem(24, 24, QImage::Format_ARGB32_Premultiplied);
    imagem.fill(Qt::transparent);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    if (indice == 0) {
        QConicalGradient roda(12, 12, 0);
        for (int i = 0; i <= 6; ++i) roda.setColorAt(i / 6.0, QColor::fromHsv((i * 60) % 360, 255, 255));
        p.setBrush(roda);
        p.setPen(Qt::NoPen);
        p.drawEllipse(2, 2, 20, 20);
    } else if (indice == 1) {
        p.setPen(QPen(QColor(30, 90, 160), 2));
        p.drawRect(4, 3, 12, 17);
        p.drawLine(10, 12, 21, 12);
        p.drawLine(17, 8, 21, 12);
        p.drawLine(17, 16, 21, 12);
    } else {
        p.setPen(QPen(QColor(40, 40, 40), 2));
        p.drawEllipse(2, 7, 20, 10);
        p.setBrush(QColor(40, 110, 170));
        p.drawEllipse(8, 8, 8, 8);
    }
    p.end();
    if (quente) return imagem;
    // Grey, keeping the transparency around the figure (a grey format has
    // no alpha channel: the background would turn black).
    QImage cinza = imagem.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < cinza.height(); ++y) {
        auto *linha = reinterpret_cast<QRgb *>(cinza.scanLine(y));
        for (int x = 0; x < cinza.width(); ++x) {
            // The weighted grey replaces red, green and blue, while each pixel keeps its own
            // alpha.
            const int g = qGray(linha[x]);
            linha[x] = qRgba(g, g, g, qAlpha(linha[x]));
        }
    }
    return cinza;
}

QIcon icone(const QImage &quente, const QImage &normal)
{
    QIcon i;
    // The grey image is the normal look; the colour one is the Active mode, shown when the button
    // is active.
    i.addPixmap(QPixmap::fromImage(normal), QIcon::Normal);
    i.addPixmap(QPixmap::fromImage(quente), QIcon::Active);
    return i;
}

// Adds a 30x30 auto-raise tool button with a standard style icon to the bar; the bar owns it.
QToolButton *botao(QToolBar *barra, const char *nome, const QString &dica, QStyle::StandardPixmap figura)
{
    auto *b = new QToolButton(barra);
    b->setObjectName(QString::fromLatin1(nome));
    b->setToolTip(dica);
    b->setIcon(barra->style()->standardIcon(figura));
    b->setFixedSize(30, 30);
    b->setAutoRaise(true);
    barra->addWidget(b);
    return b;
}

}  // namespace

TfrmExames::Assistente &TfrmExames::assistenteInstalado()
{
    // A function-local static: a single assistant, created on first use and shared by every
    // browser window.
    static Assistente assistente;
    return assistente;
}

void TfrmExames::defineAssistente(Assistente assistente) { assistenteInstalado() = std::move(assistente); }

TfrmExames::TfrmExames(Programa &programa, QWidget *pai)
    : QDialog(pai, Qt::Window | Qt::FramelessWindowHint), programa_(programa), indice_(std::make_unique<IndiceExames>())
{
    setObjectName(QStringLiteral("frmExames"));
    setWindowTitle(QStringLiteral("Navegador do VK7315"));
    setAttribute(Qt::WA_DeleteOnClose);
    defineContextoAjuda(this, kContextoNavegador);
    defineArquivoAjuda(this, kAjudaPrincipal);
    criaControles();
    aguarde_ = new TfrmAguarde(this);
}

// Stopped (and waited for) before the window goes: it may be half-way
// through its stats.
struct TfrmExames::ConferenciaEmCurso {
    std::atomic<bool> cancela{false};
    std::thread fio;
    ~ConferenciaEmCurso()
    {
        // The flag is set before the join so ConfereArquivos stops early instead of finishing
        // every stat.
        cancela = true;
        if (fio.joinable()) fio.join();
    }
};

// The check's thread captures this window, so it is cancelled and joined here, while the window's
// members still exist.
TfrmExames::~TfrmExames() { conferencia_.reset(); }

void TfrmExames::criaControles()
{
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);

    pnlPrincipalAtual_ = new QLabel(QStringLiteral("Painel de Conteúdo: Pacientes"), this);
    pnlPrincipalAtual_->setObjectName(QStringLiteral("pnlPrincipalAtual"));
    pnlPrincipalAtual_->setStyleSheet(QStringLiteral("background:#2f4f7f;color:white;font-weight:bold;padding:4px"));
    raiz->addWidget(pnlPrincipalAtual_);

    auto *barras = new QHBoxLayout;
    tlbExame_ = new QToolBar(this);
    tlbExame_->setObjectName(QStringLiteral("tlbExame"));
    tbNovoPac_ = botao(tlbExame_, "tbNovoPac", QStringLiteral("Exame para novo Paciente"), QStyle::SP_FileDialogNewFolder);
    toolButton1_ = botao(tlbExame_, "ToolButton1", QStringLiteral("Excluir paciente sem exame"), QStyle::SP_TrashIcon);
    toolButton1_->setVisible(false);
    // A toolbar shows an added widget through its action, so the last action added (this button's)
    // is hidden as well.
    tlbExame_->actions().last()->setVisible(false);
    tbLocPac_ = botao(tlbExame_, "tbLocPac", QStringLiteral("Busca de Pacientes"), QStyle::SP_FileDialogContentsView);
    tbLocPac_->setCheckable(true);
    tbNovoExame_ = botao(tlbExame_, "tbNovoExame", QStringLiteral("Novo exame para paciente existente"), QStyle::SP_FileIcon);
    tbExcluirExame_ = botao(tlbExame_, "tbExcluirExame", QStringLiteral("Excluir Exame"), QStyle::SP_DialogDiscardButton);
    tbEditarExame_ = botao(tlbExame_, "tbEditarExame", QStringLiteral("Editar nome do exame"), QStyle::SP_FileDialogDetailedView);
    auto *ajudaBotao = botao(tlbExame_, "SpeedButton3", QStringLiteral("Ajuda"), QStyle::SP_DialogHelpButton);
    barras->addWidget(tlbExame_);

    tlbMulti_ = new QToolBar(QStringLiteral("Mapas"), this);
    tlbMulti_->setObjectName(QStringLiteral("tlbMulti"));
    tlbMulti_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tbExportar_ = new QToolButton(tlbMulti_);
    tbExportar_->setObjectName(QStringLiteral("tbExportar"));
    tbExportar_->setText(QStringLiteral("Exportar "));
    tbExportar_->setToolTip(QStringLiteral("Exportar Exame"));
    tbExportar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tbExportar_->setIcon(icone(iconeProprio(1, true), iconeProprio(1, false)));
    tbExportar_->setIconSize(QSize(24, 24));
    tbExportar_->setAutoRaise(true);
    tlbMulti_->addWidget(tbExportar_);
    // The DICOM button resolves the exam path only when clicked: from the list's selected item,
    // the current patient and extAtual_ (set when an exam was last selected). Without a selection,
    // the operator is told and nothing is returned.
    tlbMulti_->addWidget(CriaBotaoDicom(tlbMulti_, programa_, [this]() -> std::optional<std::filesystem::path> {
        QListWidgetItem *item = itemSelecionado();
        if (!item) {
            dialogos().mensagem(this, QStringLiteral("Por favor, selecione o exame que deseja exportar."),
                                QStringLiteral("Informação"), Icone::Informacao);
            return std::nullopt;
        }
        return CaminhoExame(pastaExames(), pacAtual_, item->text(), extAtual_);
    }));
    barras->addWidget(tlbMulti_);

    auto *pageScroller = new QScrollArea(this);
    pageScroller->setObjectName(QStringLiteral("PageScroller1"));
    pageScroller->setWidgetResizable(true);
    pageScroller->setFrameShape(QFrame::NoFrame);
    pageScroller->setFixedHeight(64);
    pageScroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tlbZorlit_ = new QToolBar(QStringLiteral("Mapas"), pageScroller);
    tlbZorlit_->setObjectName(QStringLiteral("tlbZorlit"));
    tlbZorlit_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tlbZorlit_->setIconSize(QSize(24, 24));
    tlbZorlit_->setFont(QFont(QStringLiteral("Small Fonts"), 7));
    pageScroller->setWidget(tlbZorlit_);
    barras->addWidget(pageScroller, 1);
    // The search over every exam: part of the name, RG, doctor, or words of
    // the diagnosis and notes; the patients found fill the search panel.
    edtBuscaExames_ = new QLineEdit(this);
    edtBuscaExames_->setObjectName(QStringLiteral("edtBuscaExames"));
    edtBuscaExames_->setPlaceholderText(QStringLiteral("Buscar exames..."));
    edtBuscaExames_->setToolTip(
        QStringLiteral("Busca por parte do nome, RG, médico ou palavras do diagnóstico e das observações"));
    edtBuscaExames_->setClearButtonEnabled(true);
    edtBuscaExames_->setFixedWidth(200);
    barras->addWidget(edtBuscaExames_);
    raiz->addLayout(barras);

    auto *divisor = new QSplitter(this);
    pcExames_ = new QTabWidget(divisor);
    pcExames_->setObjectName(QStringLiteral("pcExames"));
    pcExames_->setTabPosition(QTabWidget::South);
    trwExplorar_ = new QTreeWidget;
    trwExplorar_->setObjectName(QStringLiteral("trwExplorar"));
    trwExplorar_->setHeaderHidden(true);
    trwExplorar_->setSortingEnabled(true);
    trwExplorar_->sortByColumn(0, Qt::AscendingOrder);
    // The filter turns key releases in the tree into trwExplorarChange calls (see eventFilter).
    trwExplorar_->installEventFilter(this);
    auto *tsAtivos = new QWidget;
    tsAtivos->setObjectName(QStringLiteral("tsAtivos"));
    (new QVBoxLayout(tsAtivos))->addWidget(trwExplorar_);
    pcExames_->addTab(tsAtivos, QStringLiteral("Pacientes"));
    trwExplorar2_ = new QTreeWidget;
    trwExplorar2_->setObjectName(QStringLiteral("trwExplorar2"));
    trwExplorar2_->setHeaderHidden(true);
    auto *tsExemplos = new QWidget;
    tsExemplos->setObjectName(QStringLiteral("tsExemplos"));
    (new QVBoxLayout(tsExemplos))->addWidget(trwExplorar2_);
    pcExames_->addTab(tsExemplos, QStringLiteral("Exemplos"));

    pnlPrincipal_ = new QWidget(divisor);
    pnlPrincipal_->setObjectName(QStringLiteral("pnlPrincipal"));
    auto *principal = new QVBoxLayout(pnlPrincipal_);
    principal->setContentsMargins(0, 0, 0, 0);
    lswPrincipal_ = new QListWidget(pnlPrincipal_);
    lswPrincipal_->setObjectName(QStringLiteral("lswPrincipal"));
    lswPrincipal_->setViewMode(QListView::IconMode);
    lswPrincipal_->setIconSize(QSize(24, 24));
    lswPrincipal_->setMovement(QListView::Static);
    lswPrincipal_->setResizeMode(QListView::Adjust);
    lswPrincipal_->setGridSize(QSize(150, 56));
    lswPrincipal_->setWordWrap(true);
    lswPrincipal_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    principal->addWidget(lswPrincipal_, 1);
    pnlFindPac_ = criaPainelBusca();
    pnlFindPac_->setVisible(false);
    principal->addWidget(pnlFindPac_, 1);
    pnlInfoExame_ = criaPainelInfo();
    pnlInfoExame_->setVisible(false);
    principal->addWidget(pnlInfoExame_);
    divisor->setStretchFactor(1, 3);
    divisor->setSizes({260, 740});
    raiz->addWidget(divisor, 1);

    auto *rodape = new QHBoxLayout;
    rodape->addWidget(new QLabel(QStringLiteral("Diretório de exames:"), this));
    lblDirExames_ = new QLabel(this);
    lblDirExames_->setObjectName(QStringLiteral("lblDirExames"));
    rodape->addWidget(lblDirExames_, 1);
    auto *dir = new QPushButton(QStringLiteral("..."), this);
    dir->setObjectName(QStringLiteral("bbtDirPadrao"));
    dir->setToolTip(QStringLiteral("Alterar diretório"));
    dir->setAutoDefault(false);
    bbtDirPadrao_ = dir;
    rodape->addWidget(dir);
    auto *fechar = new QPushButton(QStringLiteral("Fechar"), this);
    fechar->setObjectName(QStringLiteral("Button2"));
    fechar->setAutoDefault(false);
    rodape->addWidget(fechar);
    raiz->addLayout(rodape);

    connect(tbNovoPac_, &QToolButton::clicked, this, [this] { NovoExameClick(true); });
    connect(tbNovoExame_, &QToolButton::clicked, this, [this] { NovoExameClick(false); });
    connect(toolButton1_, &QToolButton::clicked, this, &TfrmExames::ExcluiPacienteClick);
    connect(tbLocPac_, &QToolButton::toggled, this, &TfrmExames::LocPacClick);
    connect(tbExcluirExame_, &QToolButton::clicked, this, &TfrmExames::ExcluiExameClick);
    connect(tbEditarExame_, &QToolButton::clicked, this, &TfrmExames::EditaExameClick);
    connect(tbExportar_, &QToolButton::clicked, this, &TfrmExames::ExportaExame);
    connect(ajudaBotao, &QToolButton::clicked, this, [this] { pressionaF1(trwExplorar_); });
    connect(dir, &QPushButton::clicked, this, &TfrmExames::DirPadraoClick);
    connect(fechar, &QPushButton::clicked, this, [this] {
        // Cleared before closing, so that trwExplorarChange, which requires it, ignores tree
        // changes while the window goes.
        modoPacientes_ = false;
        close();
    });
    connect(pcExames_, &QTabWidget::currentChanged, this, &TfrmExames::pcExamesChange);
    connect(trwExplorar_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *no) { trwExplorarChange(no); });
    // currentItemChanged fires only when the current item moves; a click on the current node comes
    // here instead, with the guard cleared so the node is loaded again.
    connect(trwExplorar_, &QTreeWidget::itemClicked, this, [this] {
        ignoraMudanca_ = false;
        trwExplorarChange(trwExplorar_->currentItem());
    });
    connect(trwExplorar2_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *no) { trwExplorar2Change(no); });
    connect(lswPrincipal_, &QListWidget::itemSelectionChanged, this, [this] {
        // The buttons are enabled first; then the exam's details and thumbnail are loaded.
        lswPrincipalSelectItem();
        lswPrincipalChange();
    });
    connect(lswPrincipal_, &QListWidget::itemDoubleClicked, this, &TfrmExames::lswPrincipalDblClick);
    connect(edtBuscaExames_, &QLineEdit::returnPressed, this, &TfrmExames::BuscaExamesClick);
}

QWidget *TfrmExames::criaPainelInfo()
{
    auto *painel = new QGroupBox(pnlPrincipal_);
    painel->setObjectName(QStringLiteral("pnlInfoExame"));
    auto *grade = new QGridLayout(painel);
    const auto rotulo = [&](const char *nome) {
        auto *l = new QLabel(painel);
        l->setObjectName(QString::fromLatin1(nome));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    lblOlhoExame_ = rotulo("lblOlhoExame");
    QFont negrito = lblOlhoExame_->font();
    negrito.setBold(true);
    lblOlhoExame_->setFont(negrito);
    lblDataExame_ = rotulo("lblDataExame");
    lblHoraExame_ = rotulo("lblHoraExame");
    lblNomeMedico_ = rotulo("lblNomeMedico");
    auto *cabecalho = new QGridLayout;
    cabecalho->addWidget(lblOlhoExame_, 0, 0, 1, 2);
    cabecalho->addWidget(new QLabel(QStringLiteral("Data:")), 1, 0);
    cabecalho->addWidget(lblDataExame_, 1, 1);
    cabecalho->addWidget(new QLabel(QStringLiteral("Hora:")), 2, 0);
    cabecalho->addWidget(lblHoraExame_, 2, 1);
    cabecalho->addWidget(new QLabel(QStringLiteral("Responsável pelo Exame:")), 3, 0);
    cabecalho->addWidget(lblNomeMedico_, 3, 1);
    cabecalho->setColumnStretch(1, 1);
    grade->addLayout(cabecalho, 0, 0, 2, 1);

    const auto memo = [&](const char *nome, const char *botaoNome, const QString &titulo, const QString &dica,
                          int coluna, int linhaExame) {
        auto *m = new QPlainTextEdit(painel);
        m->setObjectName(QString::fromLatin1(nome));
        m->setFixedHeight(70);
        // The note is one file line of at most 255 characters: the memo stops there.
        connect(m, &QPlainTextEdit::textChanged, this, [m] {
            const QString texto = m->toPlainText();
            // Only text over the limit is touched. A paste that passes the limit is cut to the
            // longest prefix CortaNota allows.
            if (TamanhoNota(texto) <= kLimiteNota) return;
            // Signals are blocked so setPlainText does not re-enter this handler; the cursor is
            // moved to the end because replacing the text resets it.
            const QSignalBlocker bloqueio(m);
            m->setPlainText(CortaNota(texto));
            m->moveCursor(QTextCursor::End);
        });
        auto *b = new QToolButton(painel);
        b->setObjectName(QString::fromLatin1(botaoNome));
        b->setToolTip(dica);
        b->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
        // linhaExame tells SalvaNota which note (diagnosis or notes) to write.
        connect(b, &QToolButton::clicked, this, [this, linhaExame] { SalvaNota(linhaExame); });
        auto *topo = new QHBoxLayout;
        topo->addWidget(new QLabel(titulo));
        topo->addStretch();
        topo->addWidget(b);
        grade->addLayout(topo, 0, coluna);
        grade->addWidget(m, 1, coluna);
        return m;
    };
    mmDiag_ = memo("mmDiag", "SpeedButton1", QStringLiteral("Diagnóstico:"), QStringLiteral("Salvar Diagnóstico"), 1,
                   kDiagnostico);
    mmObs_ = memo("mmObs", "SpeedButton4", QStringLiteral("Observações:"), QStringLiteral("Salvar Observações"), 2,
                  kObservacoes);

    imgVisualizar_ = new QLabel(painel);
    imgVisualizar_->setObjectName(QStringLiteral("imgVisualizar"));
    imgVisualizar_->setFixedSize(120, 90);
    imgVisualizar_->setScaledContents(true);
    imgVisualizar_->installEventFilter(this);
    checkBox1_ = new QCheckBox(QStringLiteral("Automático"), painel);
    checkBox1_->setObjectName(QStringLiteral("CheckBox1"));
    // clicked fires only for the operator's click, not for setChecked from code.
    connect(checkBox1_, &QCheckBox::clicked, this, [this] { MostraMiniatura(); });
    grade->addWidget(imgVisualizar_, 0, 3, 2, 1);
    grade->addWidget(checkBox1_, 2, 3);
    grade->setColumnStretch(1, 1);
    grade->setColumnStretch(2, 1);
    LimpaMiniatura();
    return painel;
}

QWidget *TfrmExames::criaPainelBusca()
{
    auto *painel = new QWidget(pnlPrincipal_);
    painel->setObjectName(QStringLiteral("pnlFindPac"));
    auto *coluna = new QVBoxLayout(painel);
    auto *titulo = new QLabel(QStringLiteral("Localizar Paciente"), painel);
    titulo->setStyleSheet(QStringLiteral("background:#2f4f7f;color:white;font-weight:bold;padding:3px"));
    coluna->addWidget(titulo);
    auto *linha = new QHBoxLayout;
    auto *grupo = new QGroupBox(QStringLiteral("Consultar por"), painel);
    grupo->setObjectName(QStringLiteral("rgpPaciente"));
    auto *opcoes = new QVBoxLayout(grupo);
    rgpPaciente_ = new QButtonGroup(this);
    const QString textos[] = {QStringLiteral("Primeiro Nome do Pac."), QStringLiteral("Parte do Nome do Pac.")};
    for (int i = 0; i < 2; ++i) {
        auto *r = new QRadioButton(textos[i], grupo);
        r->setObjectName(QStringLiteral("rgpPaciente%1").arg(i));
        rgpPaciente_->addButton(r, i);
        opcoes->addWidget(r);
    }
    linha->addWidget(grupo);
    auto *busca = new QVBoxLayout;
    busca->addWidget(new QLabel(QStringLiteral("Pesquisa:"), painel));
    edtFind_ = new QLineEdit(painel);
    edtFind_->setObjectName(QStringLiteral("edtFind"));
    busca->addWidget(edtFind_);
    linha->addLayout(busca, 1);
    auto *localizar = new QPushButton(QStringLiteral("Localizar"), painel);
    localizar->setObjectName(QStringLiteral("btnLocPac"));
    localizar->setDefault(true);
    auto *ver = new QPushButton(QStringLiteral("Ver paciente"), painel);
    ver->setObjectName(QStringLiteral("btnLocTreeNode"));
    ver->setAutoDefault(false);
    btnLocTreeNode_ = ver;
    linha->addWidget(localizar);
    linha->addWidget(ver);
    coluna->addLayout(linha);

    modeloBusca_ = new ModeloPacientes(this);
    dbGridPacLoc_ = new QTableView(painel);
    dbGridPacLoc_->setObjectName(QStringLiteral("dbGridPacLoc"));
    dbGridPacLoc_->setModel(modeloBusca_);
    dbGridPacLoc_->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbGridPacLoc_->setSelectionMode(QAbstractItemView::SingleSelection);
    dbGridPacLoc_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbGridPacLoc_->verticalHeader()->setVisible(false);
    dbGridPacLoc_->setColumnWidth(0, 429);
    dbGridPacLoc_->setColumnWidth(1, 146);
    coluna->addWidget(dbGridPacLoc_, 1);

    connect(localizar, &QPushButton::clicked, this, &TfrmExames::LocalizaClick);
    connect(edtFind_, &QLineEdit::returnPressed, this, &TfrmExames::LocalizaClick);
    connect(ver, &QPushButton::clicked, this, &TfrmExames::VerPacienteClick);
    connect(rgpPaciente_, &QButtonGroup::idClicked, this, [this](int id) {
        // "Primeiro Nome" lists every patient in idxNome order, so a row from PosicaoPrimeiroNome,
        // counted in that same order, is a grid row. "Parte do Nome" starts with an empty grid.
        if (id == 0) modeloBusca_->define(indice_->PacientesIdxNome());
        else modeloBusca_->define({});
    });
    connect(dbGridPacLoc_, &QTableView::clicked, this, [this](const QModelIndex &i) { GradeClick(i.row()); });
    // The row shown selected is the patient chosen, however it was selected
    // (a click, the keys, or "Localizar" positioning on it).
    connect(dbGridPacLoc_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList linhas = dbGridPacLoc_->selectionModel()->selectedRows();
        if (linhas.isEmpty()) pacEscolhido_ = false;
        else GradeClick(linhas.first().row());
    });
    // A reset replaces the rows, so an earlier choice no longer holds until a row is selected
    // again.
    connect(modeloBusca_, &QAbstractItemModel::modelReset, this, [this] { pacEscolhido_ = false; });
    connect(dbGridPacLoc_, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        GradeClick(i.row());
        VerPacienteClick();
    });
    return painel;
}

void TfrmExames::MontaBarraMapas(const BarraMapas &barra)
{
    tlbZorlit_->clear();
    std::vector<QIcon> icones;
    // The browser's own icons take indexes 0 to kIconesProprios-1 and the module's icons follow
    // them, so a button's indiceImagem counts across both lists.
    for (int i = 0; i < kIconesProprios; ++i) icones.push_back(icone(iconeProprio(i, true), iconeProprio(i, false)));
    for (const IconeModulo &m : barra.icones) icones.push_back(icone(m.quente, m.normal));
    for (const BotaoMapa &b : barra.botoes) {
        auto *botaoMapa = new QToolButton(tlbZorlit_);
        botaoMapa->setObjectName(QStringLiteral("tbMapa_") + b.legenda);
        botaoMapa->setText(b.legenda);
        botaoMapa->setToolTip(b.dica);
        botaoMapa->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        botaoMapa->setAutoRaise(true);
        botaoMapa->setIconSize(QSize(24, 24));
        botaoMapa->setMinimumWidth(59);
        // A negative index turns into a huge size_t and, like any index past the end, falls back
        // to icon 0.
        const size_t indice = static_cast<size_t>(b.indiceImagem);
        botaoMapa->setIcon(indice < icones.size() ? icones[indice] : icones[0]);
        // Copied so each lambda keeps its own caption after the loop moves on.
        const QString legenda = b.legenda;
        if (b.acao == AcaoMapa::UmExame)
            connect(botaoMapa, &QToolButton::clicked, this, [this, legenda] { MapaClick(legenda); });
        else
            connect(botaoMapa, &QToolButton::clicked, this, [this, legenda] { MapasClick(legenda); });
        tlbZorlit_->addWidget(botaoMapa);
    }
}

int TfrmExames::exec()
{
    // A failed preparation closes the window without showing it and reports Rejected.
    if (!Prepara()) {
        close();
        return QDialog::Rejected;
    }
    // Maximised; without a window manager to honour the state (a kiosk
    // session, a bare X server) the window takes the screen's work area itself.
    if (const QScreen *tela = (parentWidget() ? parentWidget()->screen() : screen())) setGeometry(tela->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
    return QDialog::exec();
}

bool TfrmExames::Prepara() { return FormShow(); }

bool TfrmExames::FormShow()
{
    const ArquivoIni *ini = programa_.ini();
    // Without an ini file the key reads as missing, which LeBlocoPac reports as an error, so the
    // browser does not open.
    const ValorBlocoPac bloco = LeBlocoPac(ini ? ini->le("OPCOES", "BLOCPAC") : std::nullopt);
    if (!bloco.valor) {
        dialogos().mensagem(this, bloco.erro, QStringLiteral("Atenção"), Icone::Erro);
        return false;
    }
    blocoPac_ = *bloco.valor;
    pacEscolhido_ = false;
    // The tables are created again before the refresh; an exception from either step is shown with
    // its message and stops the opening.
    try {
        indice_->CriaTabelasTemp();
        atualizaIndice();
    } catch (const std::exception &erro) {
        dialogos().mensagem(this, QString::fromStdString(erro.what()), QStringLiteral("Atenção"), Icone::Erro);
        return false;
    }
    modoPacientes_ = true;
    modoExemplos_ = false;
    novoPaciente_ = false;
    ignoraMudanca_ = false;
    trwExplorar_->clear();
    lswPrincipal_->clear();
    MontaArvore();
    codPacAtual_ = 0;
    if (trwExplorar_->topLevelItemCount() > 0) {
        trwExplorar_->setCurrentItem(trwExplorar_->topLevelItem(0));
        // This call covers an item that was already current, for which no change signal fires.
        // When setCurrentItem did fire, its handler left ignoraMudanca_ set, and this call returns
        // at once.
        trwExplorarChange(trwExplorar_->topLevelItem(0));
    }
    // Cleared so the operator's next selection is handled.
    ignoraMudanca_ = false;
    {
        // Signals blocked so pcExamesChange does not run again during preparation.
        const QSignalBlocker bloqueio(pcExames_);
        pcExames_->setCurrentIndex(0);
    }
    if (trwExplorar_->topLevelItemCount() == 0) {
        tbNovoExame_->setEnabled(false);
        tbExcluirExame_->setEnabled(false);
        tbEditarExame_->setEnabled(false);
    }
    trwExplorar_->setFocus();
    preparado_ = true;
    // Starts the 2-second window in which atualizaAoVoltar ignores activations, so the first
    // activation after opening does not refresh again.
    relogioFoco_.start();
    // A one-shot request from MostraAoAbrir: it is used once and then cleared.
    if (!pacienteAoAbrir_.isEmpty()) {
        if (indice_->PacientePorNome(pacienteAoAbrir_)) selecionaPacienteEExame(pacienteAoAbrir_, exameAoAbrir_);
        else
            dialogos().mensagem(this, QStringLiteral("O paciente \"%1\" não está mais na pasta de exames.").arg(pacienteAoAbrir_),
                                QStringLiteral("Atenção"), Icone::Informacao);
        pacienteAoAbrir_.clear();
        exameAoAbrir_.clear();
    }
    lblDirExames_->setText(QString::fromStdString(programa_.configuracao().Exames));
    // Entries the scan could not index are said, not silently dropped.
    if (!indice_->omitidos().empty()) {
        QString texto = QStringLiteral("Algumas entradas da pasta de exames não foram listadas:");
        for (const EntradaOmitida &o : indice_->omitidos())
            texto += QStringLiteral("\n%1: %2").arg(o.Pasta, o.Motivo);
        dialogos().mensagem(this, texto, QStringLiteral("Atenção"), Icone::Informacao);
    }
    return true;
}

void TfrmExames::changeEvent(QEvent *evento)
{
    QDialog::changeEvent(evento);
    // Every activation of the window is passed on; atualizaAoVoltar decides whether a refresh is
    // due.
    if (evento->type() == QEvent::ActivationChange && isActiveWindow()) atualizaAoVoltar();
}

// Back in the browser (another workstation may have saved meanwhile): the
// index is brought up to date, which reads only what changed, and the tree
// is rebuilt only when what it shows changed. Not while notes are being
// typed, nor in the search panel or on the examples page.
void TfrmExames::atualizaAoVoltar()
{
    // No refresh before FormShow finishes, outside the patients page, with the search panel open,
    // while either note has unsaved edits, or within 2 s of the last refresh or of the opening;
    // switching away and back after 1.5 s does nothing.
    if (!preparado_ || !modoPacientes_ || pnlFindPac_->isVisible()) return;
    if (mmDiag_->document()->isModified() || mmObs_->document()->isModified()) return;
    if (relogioFoco_.isValid() && relogioFoco_.elapsed() < 2000) return;
    relogioFoco_.start();
    try {
        atualizaIndice();
    } catch (const std::exception &) {
        return;  // the index keeps what it had; the next opening says why
    }
    if (!indice_->Mudou()) return;
    // The patient, and the exam only when the exam panel shows one, are kept before MontaArvore
    // clears the tree and the list.
    const QString paciente = pacAtual_;
    const QListWidgetItem *item = itemSelecionado();
    const QString exame = (pnlInfoExame_->isVisible() && item) ? item->text() : QString();
    MontaArvore();
    // A patient who is gone from the index gives way to the first patient of the new tree.
    if (paciente.isEmpty() || !indice_->PacientePorNome(paciente)) {
        if (QTreeWidgetItem *primeiro = trwExplorar_->topLevelItem(0)) {
            ignoraMudanca_ = false;
            trwExplorar_->setCurrentItem(primeiro);
            trwExplorarChange(primeiro);
        }
        return;
    }
    selecionaPacienteEExame(paciente, exame);
}

void TfrmExames::selecionaPacienteEExame(const QString &paciente, const QString &exame)
{
    const auto registro = indice_->PacientePorNome(paciente);
    if (!registro) return;
    // SelecionaPaciente matches tree nodes against pacProcurado_; codPacAtual_ lets it add the
    // patient's node when the tree does not hold it.
    pacProcurado_ = paciente;
    codPacAtual_ = registro->Codigo;
    SelecionaPaciente();
    if (exame.isEmpty()) return;
    // The exam is sought by exact text among the children made when the patient's exams were
    // listed; clearing the guard lets the change load the exam's panel.
    if (QTreeWidgetItem *no = trwExplorar_->currentItem())
        for (int i = 0; i < no->childCount(); ++i)
            if (no->child(i)->text(0) == exame) {
                ignoraMudanca_ = false;
                trwExplorar_->setCurrentItem(no->child(i));
                break;
            }
}

void TfrmExames::MostraAoAbrir(const QString &paciente, const QString &exame)
{
    pacienteAoAbrir_ = paciente;
    exameAoAbrir_ = exame;
}

void TfrmExames::BuscaExamesClick()
{
    const QString texto = edtBuscaExames_->text().trimmed();
    if (texto.isEmpty()) {
        dialogos().mensagem(this, QStringLiteral("Campo de busca vazio"), QStringLiteral("Atenção"), Icone::Informacao);
        return;
    }
    // Leaving the examples page switches back to the patients page, which runs pcExamesChange.
    if (!modoPacientes_) pcExames_->setCurrentIndex(0);
    CriterioBusca criterio;
    criterio.qualquer = texto;
    std::vector<RegistroPaciente> pacientes;
    QSet<int> vistos;
    // Busca gives one row per exam, newest first, so each patient is kept once, in the order of
    // their newest match.
    for (const ResultadoBusca &r : indice_->Busca(criterio))
        if (!vistos.contains(r.CodPaciente)) {
            vistos.insert(r.CodPaciente);
            pacientes.push_back({r.CodPaciente, r.Paciente});
        }
    if (pacientes.empty()) {
        dialogos().mensagem(this, QStringLiteral("Nenhum exame encontrado para \"%1\".").arg(texto),
                            QStringLiteral("Atenção"), Icone::Informacao);
        return;
    }
    {
        // Checked with signals blocked so LocPacClick does not run; the search panel is shown
        // directly below.
        const QSignalBlocker bloqueio(tbLocPac_);
        tbLocPac_->setChecked(true);
    }
    lswPrincipal_->setVisible(false);
    pnlFindPac_->setVisible(true);
    modeloBusca_->define(std::move(pacientes));
    // Selecting row 0 fires selectionChanged, so the first patient found is chosen at once.
    dbGridPacLoc_->selectRow(0);
    dbGridPacLoc_->setFocus();
}

void TfrmExames::closeEvent(QCloseEvent *evento)
{
    // Unsaved notes are dealt with before the index's tables are dropped.
    PerguntaNotasAlteradas();
    linhasPainel_.clear();
    indice_->ApagaTabelasTemp();
    QDialog::closeEvent(evento);
}

bool TfrmExames::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == trwExplorar_ && evento->type() == QEvent::KeyRelease) {
        // After any key release, the current node is handled again with the guard cleared, so
        // keyboard moves load the node even after a change left ignoraMudanca_ set.
        ignoraMudanca_ = false;
        trwExplorarChange(trwExplorar_->currentItem());
    } else if (objeto == imgVisualizar_ && evento->type() == QEvent::MouseButtonRelease) {
        MostraMiniatura();
    }
    return QDialog::eventFilter(objeto, evento);
}

void TfrmExames::RefazIndice()
{
    indice_->CriaTabelasTemp();
    atualizaIndice();
}

void TfrmExames::atualizaIndice()
{
    const std::filesystem::path pasta = pastaExames();
    // The cache file is chosen once per exams folder; when UsaCacheEmArquivo returns false, the
    // cache stays in memory and the refresh still works.
    if (pasta != pastaCache_) {
        // Kept in the user's data folder, never in the exams folder (which
        // other workstations may share).
        indice_->UsaCacheEmArquivo(IndiceExames::ArquivoCache(pasta), pasta);
        pastaCache_ = pasta;
    }
    // The waiting window's bar shows once reading takes over half a second.
    QElapsedTimer relogio;
    relogio.start();
    // Starting at -1000 lets the first call after 500 ms pass the 50 ms spacing test.
    qint64 ultimo = -1000;
    bool mostrando = false;
    // A check still running answers for the tables being replaced.
    conferencia_.reset();
    // Settled folders whose own stat is unchanged are shown as the cache
    // has them, and their exam files are checked right after (one stat each,
    // which a large exams folder would otherwise make the operator wait for).
    indice_->AtualizaExames(
        pasta,
        [&](int feito, int total) {
            const qint64 agora = relogio.elapsed();
            // No bar in the first 500 ms, then at most one update per 50 ms: calls at 300, 520 and
            // 540 ms update the bar only at 520.
            if (agora < 500 || agora - ultimo < 50) return;
            ultimo = agora;
            if (!mostrando) aguarde_->mostra();
            mostrando = true;
            aguarde_->progresso(feito, total);
        },
        confereTudo_ ? IndiceExames::Conferencia::Completa : IndiceExames::Conferencia::SoPastas);
    if (mostrando) aguarde_->hide();
    // confereTudo_ is spent by one refresh; confereDepois then starts a check only when the
    // SoPastas refresh left one pending.
    confereTudo_ = false;
    confereDepois();
}

// A file rewritten in place leaves its folder as it was: when the check finds
// one, the browser refreshes as when the operator comes back to it, this
// time stat'ing every exam file.
void TfrmExames::confereDepois()
{
    const auto pendente = indice_->ConferenciaPendente();
    if (!pendente) return;
    // Each check gets a new number, so the answer of an older check, superseded by a later
    // refresh, is ignored.
    const int numero = ++numeroConferencia_;
    auto conferencia = std::make_unique<ConferenciaEmCurso>();
    ConferenciaEmCurso *c = conferencia.get();
    try {
        // The thread gets its own copy of the pending data and the cancel flag; it only posts its
        // answer back to the window's thread.
        c->fio = std::thread([this, c, numero, p = *pendente] {
            // All files as cached, or a cancellation, ends the thread without any answer.
            if (IndiceExames::ConfereArquivos(p, &c->cancela) || c->cancela) return;
            QMetaObject::invokeMethod(
                this,
                [this, numero] {
                    if (numero != numeroConferencia_) return;
                    confereTudo_ = true;
                    // Not under a window the browser opened (a map, the
                    // wizard): the refresh waits for the operator's return.
                    const QWidget *modal = QApplication::activeModalWidget();
                    if (modal && modal != this) return;
                    // Invalidating the clock skips the 2-second wait, so atualizaAoVoltar
                    // refreshes at once if its other conditions hold.
                    relogioFoco_.invalidate();
                    atualizaAoVoltar();
                },
                Qt::QueuedConnection);
        });
    } catch (const std::system_error &) {
        confereTudo_ = true;  // no thread: the next refresh checks everything
        return;
    }
    // The check is owned, and so cancelled and joined later, only once its thread has started.
    conferencia_ = std::move(conferencia);
}

void TfrmExames::habilitaBotoesArvore(bool habilita)
{
    // The controls that need the patient tree; the examples page disables them and the patients
    // page enables them again.
    for (QWidget *w : std::initializer_list<QWidget *>{tbExcluirExame_, tbEditarExame_, tbExportar_, tbNovoExame_,
                                                       bbtDirPadrao_, tlbMulti_})
        w->setEnabled(habilita);
}

void TfrmExames::MontaArvore()
{
    lswPrincipal_->clear();
    // Painting and sorting are off while nodes are added, so each insertion does not re-sort; the
    // tree is sorted once at the end.
    trwExplorar_->setUpdatesEnabled(false);
    trwExplorar_->setSortingEnabled(false);
    {
        // Cleared with signals blocked, so no change of the current item reaches
        // trwExplorarChange; paiAtual_ is reset because its node is gone.
        const QSignalBlocker bloqueio(trwExplorar_);
        trwExplorar_->clear();
        paiAtual_ = nullptr;
    }
    for (const RegistroPaciente &p : PacientesDaArvore(*indice_, blocoPac_)) AdicionaPaciente(p.Nome, p.Codigo);
    // With no patients the buttons keep their state; FormShow disables the exam buttons itself.
    if (trwExplorar_->topLevelItemCount() > 0) habilitaBotoesArvore(true);
    trwExplorar_->setSortingEnabled(true);
    trwExplorar_->sortByColumn(0, Qt::AscendingOrder);
    trwExplorar_->setUpdatesEnabled(true);
}

QTreeWidgetItem *TfrmExames::AdicionaPaciente(const QString &nome, int codigo)
{
    auto *no = new NoArvore(QStringList{nome});
    no->setData(0, kPapelCodigo, codigo);
    // The folder icon is fetched once and then reused for every patient node.
    if (iconePasta_.isNull()) iconePasta_ = style()->standardIcon(QStyle::SP_DirIcon);
    no->setIcon(0, iconePasta_);
    // Added with signals blocked so the new node does not trigger loading; paiAtual_ becomes the
    // node AdicionaExame adds children to.
    const QSignalBlocker bloqueio(trwExplorar_);
    trwExplorar_->addTopLevelItem(no);
    paiAtual_ = no;
    return no;
}

void TfrmExames::NomePaciente(int codigo)
{
    // Left unchanged when the code is not in the index.
    if (const auto p = indice_->Paciente(codigo)) pacAtual_ = p->Nome;
}

void TfrmExames::ListaExamesPac()
{
    lswPrincipal_->clear();
    // Code 0 means no patient: the list is left empty.
    if (codPacAtual_ != 0)
        for (const RegistroExame &e : indice_->ExamesDoPaciente(codPacAtual_)) AdicionaExame(e.Nome, e.Codigo, e.TipoExame);
}

QListWidgetItem *TfrmExames::adicionaItemLista(const QString &texto, int codigo, const QString &tipo, int imagem)
{
    auto *item = new QListWidgetItem(iconeLista(imagem), texto);
    item->setData(kPapelCodigo, codigo);
    item->setData(kPapelTipo, tipo);
    item->setData(kPapelImagem, imagem);
    const QSignalBlocker bloqueio(lswPrincipal_);
    lswPrincipal_->addItem(item);
    return item;
}

void TfrmExames::AdicionaExame(const QString &nome, int codigo, const QString &tipo)
{
    QTreeWidgetItem *selecionado = trwExplorar_->currentItem();
    QTreeWidgetItem *no = nullptr;
    // An exam node with the same text under the current node is reused; otherwise a new child goes
    // under paiAtual_. Listing a patient's exams again therefore does not duplicate nodes.
    if (selecionado)
        for (int i = 0; i < selecionado->childCount() && !no; ++i)
            if (selecionado->child(i)->text(0) == nome) no = selecionado->child(i);
    if (no) {
        // A node found is made visible.
        selecionado->setExpanded(true);
        trwExplorar_->scrollToItem(no);
    } else if (paiAtual_) {
        const QSignalBlocker bloqueio(trwExplorar_);
        no = new NoArvore(paiAtual_, QStringList{nome});
    }
    if (no) {
        no->setData(0, kPapelCodigo, codigo);
        no->setData(0, kPapelTipo, tipo);
        // Kind "O" takes icon 3 and every other kind icon 1, in the tree and the list alike.
        no->setIcon(0, iconeLista(tipo == QLatin1String("O") ? 3 : 1));
    }
    adicionaItemLista(nome, codigo, tipo, tipo == QLatin1String("O") ? 3 : 1);
}

void TfrmExames::SelecionaPaciente()
{
    ignoraMudanca_ = false;
    const auto procura = [this]() -> QTreeWidgetItem * {
        // Walks every node, children included, matching with MesmoNomeArvore (ASCII case folded
        // only); the first match in tree order wins.
        for (QTreeWidgetItemIterator it(trwExplorar_); *it; ++it)
            if (MesmoNomeArvore((*it)->text(0), pacProcurado_)) return *it;
        return nullptr;
    };
    QTreeWidgetItem *no = procura();
    if (!no) {
        // A patient left out of the tree (beyond blocoPac) is added from the index, then searched
        // for again.
        if (const auto p = indice_->Paciente(codPacAtual_)) AdicionaPaciente(p->Nome, p->Codigo);
        no = procura();
    }
    if (no) {
        trwExplorar_->scrollToItem(no);
        // setCurrentItem emits no change for the node that is already current, so the handler is
        // called directly.
        if (trwExplorar_->currentItem() == no) trwExplorarChange(no);
        else trwExplorar_->setCurrentItem(no);
    } else {
        dialogos().mensagem(this, QStringLiteral("Nó não encontrado"), QStringLiteral("Atenção"), Icone::Informacao);
    }
    ignoraMudanca_ = false;
}

void TfrmExames::trwExplorarChange(QTreeWidgetItem *no)
{
    if (ignoraMudanca_ || !no || !modoPacientes_) return;
    pnlPrincipal_->setVisible(true);
    if (!no->parent()) {
        // A patient node: the exam panel hides, the search button is unchecked without its
        // handler, and the list shows the patient's exams from the index. ignoraMudanca_ stays set
        // until a click, a key or an explicit selection clears it.
        pnlInfoExame_->setVisible(false);
        {
            const QSignalBlocker bloqueio(tbLocPac_);
            tbLocPac_->setChecked(false);
        }
        codPacAtual_ = no->data(0, kPapelCodigo).toInt();
        ignoraMudanca_ = true;
        paiAtual_ = no;
        NomePaciente(codPacAtual_);
        ListaExamesPac();
        return;
    }
    QTreeWidgetItem *pai = no->parent();
    // An exam node: the patient comes from its parent, and the list is rebuilt from the parent's
    // children rather than from the index.
    codPacAtual_ = pai->data(0, kPapelCodigo).toInt();
    NomePaciente(codPacAtual_);
    ignoraMudanca_ = true;
    if (!pnlInfoExame_->isVisible()) {
        tlbExame_->setVisible(true);
        tlbExame_->setEnabled(true);
        pnlInfoExame_->setVisible(true);
    }
    lswPrincipal_->clear();
    for (int i = 0; i < pai->childCount(); ++i) {
        const QTreeWidgetItem *filho = pai->child(i);
        const QString tipo = filho->data(0, kPapelTipo).toString();
        adicionaItemLista(filho->text(0), filho->data(0, kPapelCodigo).toInt(), tipo, tipo == QLatin1String("O") ? 3 : 1);
    }
    // Making the node's row current selects it, which through itemSelectionChanged loads the
    // exam's details into the panel now shown.
    lswPrincipal_->setCurrentRow(pai->indexOfChild(no));
}

QListWidgetItem *TfrmExames::itemSelecionado() const
{
    const auto selecionados = lswPrincipal_->selectedItems();
    return selecionados.isEmpty() ? nullptr : selecionados.first();
}

void TfrmExames::lswPrincipalSelectItem()
{
    QListWidgetItem *item = itemSelecionado();
    if (!modoPacientes_ || !item) return;
    tbExcluirExame_->setEnabled(true);
    tbEditarExame_->setEnabled(true);
    // Only icon 1 items refresh the patient's name.
    if (item->data(kPapelImagem).toInt() == 1) NomePaciente(codPacAtual_);
}

void TfrmExames::lswPrincipalChange()
{
    QListWidgetItem *item = itemSelecionado();
    if (!modoPacientes_ || !item) return;
    const int imagem = item->data(kPapelImagem).toInt();
    // Only exam items (icons 1 and 3) go on; group items of the examples page (icon 0) stop here.
    if (imagem != 1 && imagem != 3) return;
    const QString tipo = item->data(kPapelTipo).toString();
    // extAtual_ is what the DICOM button later uses to build the exam path.
    extAtual_ = ExtensaoExame(tipo);
    if (pnlInfoExame_->isVisible()) CarregaInfoExame(item->text(), tipo);
    // The thumbnail is drawn only when "Automático" is checked; otherwise it is cleared.
    if (checkBox1_->isChecked()) MostraMiniatura();
    else LimpaMiniatura();
}

void TfrmExames::lswPrincipalDblClick(QListWidgetItem *item)
{
    const int indice = lswPrincipal_->row(item);
    if (modoPacientes_) {
        QTreeWidgetItem *no = trwExplorar_->currentItem();
        if (!no) return;
        // The node of the exam pointed at, by its code: never by position.
        QTreeWidgetItem *pai = no->parent() ? no->parent() : no;
        const int codigo = item->data(kPapelCodigo).toInt();
        QTreeWidgetItem *alvo = nullptr;
        for (int i = 0; i < pai->childCount() && !alvo; ++i)
            if (pai->child(i)->data(0, kPapelCodigo).toInt() == codigo) alvo = pai->child(i);
        // The operator asked for this exam: its node is selected and shown.
        ignoraMudanca_ = false;
        if (alvo) trwExplorar_->setCurrentItem(alvo);
        ignoraMudanca_ = false;
        return;
    }
    QTreeWidgetItem *no = trwExplorar2_->currentItem();
    if (!no) return;
    // Levels of the examples tree: 0 a category, 1 a subcategory, 2 an example.
    const int nivel = no->parent() ? (no->parent()->parent() ? 2 : 1) : 0;
    QTreeWidgetItem *alvo = nullptr;
    // From a category or subcategory, the double-clicked row is a child of the current node; from
    // an example, a sibling.
    if (item->data(kPapelImagem).toInt() == 0 || nivel == 1) alvo = no->child(indice);
    else if (nivel == 2) alvo = no->parent()->child(indice);
    if (alvo) trwExplorar2_->setCurrentItem(alvo);
    no = trwExplorar2_->currentItem();
    // Only an example (level 2) opens a map, always the "Axial" one.
    if (no && no->parent() && no->parent()->parent()) AbreMapa(QStringLiteral("Axial"));
}

void TfrmExames::pcExamesChange(int pagina)
{
    if (pagina == 0) {
        habilitaBotoesArvore(true);
        tbNovoPac_->setEnabled(true);
        trwExplorar_->setSortingEnabled(true);
        modoPacientes_ = true;
        modoExemplos_ = false;
        pnlPrincipalAtual_->setText(QStringLiteral("Painel de Conteúdo: Pacientes"));
        ignoraMudanca_ = false;
        if (QTreeWidgetItem *primeiro = trwExplorar_->topLevelItem(0)) {
            // setCurrentItem gives no signal for the node already current, so the handler is
            // called directly.
            if (trwExplorar_->currentItem() == primeiro) trwExplorarChange(primeiro);
            else trwExplorar_->setCurrentItem(primeiro);
        } else {
            lswPrincipal_->clear();
            pnlInfoExame_->setVisible(false);
        }
        ignoraMudanca_ = false;
        return;
    }
    // The examples page: the patient controls are disabled and the examples tree is rebuilt.
    modoPacientes_ = false;
    modoExemplos_ = true;
    habilitaBotoesArvore(false);
    tbNovoPac_->setEnabled(false);
    MontaExemplos();
}

void TfrmExames::MontaExemplos()
{
    {
        const QSignalBlocker bloqueio(trwExplorar2_);
        trwExplorar2_->clear();
        for (const GrupoExemplos &grupo : ArvoreExemplos()) {
            auto *categoria = new QTreeWidgetItem(trwExplorar2_, QStringList{grupo.nome});
            for (const auto &[nome, exemplos] : grupo.subgrupos) {
                auto *sub = new QTreeWidgetItem(categoria, QStringList{nome});
                for (const QString &exemplo : exemplos) new QTreeWidgetItem(sub, QStringList{exemplo});
            }
        }
        trwExplorar2_->expandAll();
    }
    // With signals back on, selecting the first category fills the list through
    // trwExplorar2Change.
    trwExplorar2_->setCurrentItem(trwExplorar2_->topLevelItem(0));
}

void TfrmExames::trwExplorar2Change(QTreeWidgetItem *no)
{
    if (!no || !modoExemplos_) return;
    lswPrincipal_->clear();
    pnlPrincipalAtual_->setText(QStringLiteral("Painel de Conteúdo: Exemplos"));
    const int nivel = no->parent() ? (no->parent()->parent() ? 2 : 1) : 0;
    // A category or subcategory lists its children, all of kind "T": icon 0 (folders) under a
    // category, icon 1 under a subcategory.
    if (nivel < 2) {
        pnlInfoExame_->setVisible(false);
        for (int i = 0; i < no->childCount(); ++i) adicionaItemLista(no->child(i)->text(0), 0, QStringLiteral("T"), nivel == 0 ? 0 : 1);
        return;
    }
    // An example lists its siblings, and its own row is made current with the list's signals
    // blocked, so no exam details are loaded.
    QTreeWidgetItem *sub = no->parent();
    for (int i = 0; i < sub->childCount(); ++i) adicionaItemLista(sub->child(i)->text(0), 0, QStringLiteral("T"), 1);
    const QSignalBlocker bloqueio(lswPrincipal_);
    lswPrincipal_->setCurrentRow(sub->indexOfChild(no));
}

void TfrmExames::ReconstroiIndice() { RefazIndice(); }

// The configured folder goes through CaminhoTexto (UTF-8), as every other exam path does.
std::filesystem::path TfrmExames::pastaExames() const { return CaminhoTexto(QString::fromStdString(programa_.configuracao().Exames)); }

std::filesystem::path TfrmExames::pastaMapas() const { return programa_.configuracao().DirMapas; }

// Returns the window as a QWidget pointer, passed on untyped.
void *TfrmExames::handle() { return static_cast<QWidget *>(this); }

}  // namespace vk
