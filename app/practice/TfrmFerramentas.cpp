/*
 * Builds the five-page tools dialog and moves its data between the screen, the clinic data file,
 * the logo bitmap and the exams folder setting shared through ContextoFerramentas. The constructor
 * builds every page, then FormCreate opens the clinic file and loads the logo. Every
 * program-requested show refills the module list and the clinic fields through FormShow. Closing,
 * done or destruction runs FormClose once; it writes the clinic fields and the exams folder back
 * and reports all failed files in one message. A new logo is saved as soon as it is chosen. The
 * search page turns its checked criteria into a CriterioBusca and runs it on an IndiceExames built
 * for the exams folder.
 */
#include "TfrmFerramentas.h"

#include "Arquivos.h"
#include "Dialogos.h"
#include "IndiceExames.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vk {

namespace {

const QString kInformacao = QStringLiteral("Informação");

// The fields of the search: the exam files keep the name, RG, eye, date,
// time, doctor, diagnosis and notes; the others are listed, and say so.
const QStringList kCamposBusca = {
    "----- Dados do Paciente -----", "Nome do Paciente", "RG", "Sexo", "Data de Nascimento", "Estado Civil",
    "Naturalidade", "Estado Naturalidade", "----- Dados Residenciais -----", "Rua", "Bairro", "Cidade",
    "Estado", "----- Dados dos Exames -----", "Olho", "Data", "Hora", "Médico Responsável", "Diagnóstico",
    "Observação"};
// Only these fields can be turned into a CriterioBusca in LocalizarAgoraClick. Any other choice is
// refused when the criterion is added.
const QStringList kCamposBuscaveis = {"Nome do Paciente", "RG", "Olho", "Data", "Médico Responsável", "Diagnóstico",
                                      "Observação"};
// The last two filters are accepted only for "Data"; see AdicionaCriterioClick.
const QStringList kFiltrosBusca = {"contém", "igual a", "a partir de", "até"};

QLabel *cabecalho(const QString &texto, QWidget *pai)
{
    auto *rotulo = new QLabel(texto, pai);
    rotulo->setWordWrap(true);
    return rotulo;
}

QLineEdit *edicao(const char *nome, QWidget *pai)
{
    auto *e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    return e;
}

QString nomeArquivo(const std::filesystem::path &arquivo)
{
    return QDir::toNativeSeparators(QString::fromStdString(NomeParaMensagem(arquivo)));
}

}  // namespace

TfrmFerramentas::TfrmFerramentas(ContextoFerramentas contexto, QWidget *pai)
    : QDialog(pai), contexto_(std::move(contexto))
{
    setObjectName(QStringLiteral("frmFerramentas"));
    setWindowTitle(QStringLiteral("Ferramentas"));
    setAttribute(Qt::WA_DeleteOnClose);

    PageControl1_ = new QTabWidget(this);
    PageControl1_->setObjectName(QStringLiteral("PageControl1"));
    PageControl1_->addTab(paginaModulos(), QStringLiteral("Módulos"));
    PageControl1_->addTab(paginaAplicativos(), QStringLiteral("Sistema"));
    PageControl1_->addTab(paginaDadosClinica(), QStringLiteral("Dados da Clínica"));
    PageControl1_->addTab(paginaBuscaAvancada(), QStringLiteral("Busca Avançada"));
    PageControl1_->addTab(paginaDiretorio(), QStringLiteral("Diretório padrão"));

    auto *Button1 = new QPushButton(QStringLiteral("Fechar"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);
    auto *rodape = new QHBoxLayout;
    rodape->addStretch(1);
    rodape->addWidget(Button1);
    auto *tudo = new QVBoxLayout(this);
    tudo->setContentsMargins(6, 6, 6, 6);
    tudo->addWidget(PageControl1_, 1);
    tudo->addLayout(rodape);
    // Wider than the original 414 pixels: the clinic's fields and its logo
    // box side by side, none of them cut.
    setFixedSize(540, 350);

    // The pages must exist before FormCreate runs, because it draws the logo into LogoClinica_.
    FormCreate();
}

TfrmFerramentas::~TfrmFerramentas()
{
    // A dialog destroyed without being closed still writes what it holds.
    FormClose();
}

QWidget *TfrmFerramentas::paginaModulos()
{
    auto *pagina = new QWidget;
    auto *l = new QVBoxLayout(pagina);
    l->addWidget(cabecalho(QStringLiteral("Lista de todos os módulos de visualizações instalados no sistema."), pagina));
    Mapas_ = new QTreeWidget(pagina);
    Mapas_->setObjectName(QStringLiteral("Mapas"));
    Mapas_->setRootIsDecorated(false);
    Mapas_->setColumnCount(4);
    Mapas_->setHeaderLabels({"Descrição", "Tipo", "Nº de Mapas", "Versão"});
    // Column 3 is the version, right-aligned in the header here and in each row in FormShow.
    Mapas_->headerItem()->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    // The description takes what the other columns leave: every version
    // and count is shown whole in the dialog's fixed width.
    Mapas_->header()->setStretchLastSection(false);
    Mapas_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int coluna = 1; coluna < 4; ++coluna)
        Mapas_->header()->setSectionResizeMode(coluna, QHeaderView::ResizeToContents);
    Mapas_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    l->addWidget(Mapas_, 1);
    return pagina;
}

QWidget *TfrmFerramentas::paginaAplicativos()
{
    auto *pagina = new QWidget;
    auto *l = new QVBoxLayout(pagina);
    l->addWidget(cabecalho(QStringLiteral("Ferramentas de configuração do sistema"), pagina));
    Tools_ = new QListWidget(pagina);
    Tools_->setObjectName(QStringLiteral("Tools"));
    Tools_->setViewMode(QListView::IconMode);
    Tools_->setIconSize(QSize(32, 32));
    Tools_->setGridSize(QSize(110, 70));
    Tools_->setMovement(QListView::Static);
    Tools_->setResizeMode(QListView::Adjust);
    Tools_->setWordWrap(true);
    // The installed tools are found once, when the dialog is built. ToolsDblClick later finds an
    // entry by its caption, not by its row.
    ferramentas_ = FerramentasDisponiveis(contexto_.localiza);
    const QIcon icone = style()->standardIcon(QStyle::SP_ComputerIcon);
    for (const auto &f : ferramentas_) new QListWidgetItem(icone, f.legenda, Tools_);
    connect(Tools_, &QListWidget::itemDoubleClicked, this, &TfrmFerramentas::ToolsDblClick);
    l->addWidget(Tools_, 1);
    // An empty list gets a line of text, so the blank page is not taken for a fault.
    if (ferramentas_.empty()) {
        auto *aviso = cabecalho(QStringLiteral("Nenhuma ferramenta de configuração está instalada neste sistema."),
                                pagina);
        aviso->setObjectName(QStringLiteral("lblSemFerramentas"));
        l->addWidget(aviso);
    }
    return pagina;
}

QWidget *TfrmFerramentas::paginaDadosClinica()
{
    auto *pagina = new QWidget;
    auto *l = new QVBoxLayout(pagina);
    l->addWidget(cabecalho(QStringLiteral("Deve-se preencher os dados da clínica e o logotipo da clínica. "
                                          "Estes dados serão impressos nos relatórios."),
                           pagina));
    edtNome_ = edicao("edtNome", pagina);
    edtEndereco_ = edicao("edtEndereco", pagina);
    edtCidadeEstado_ = edicao("edtCidadeEstado", pagina);
    edtFone_ = edicao("edtFone", pagina);
    // A clinic's name and address must fit: the fields take the width the
    // logo column leaves.
    for (QLineEdit *e : {edtNome_, edtEndereco_, edtCidadeEstado_, edtFone_}) e->setMinimumWidth(220);
    auto *campos = new QFormLayout;
    campos->addRow(QStringLiteral("Nome:"), edtNome_);
    campos->addRow(QStringLiteral("Endereço:"), edtEndereco_);
    campos->addRow(QStringLiteral("Cidade/Estado"), edtCidadeEstado_);
    campos->addRow(QStringLiteral("Telefone:"), edtFone_);

    auto *moldura = new QFrame(pagina);
    // A plain dark line on all four sides: a sunken panel's light lower and
    // right edges vanish on the white logo, and the box looks cut.
    moldura->setFrameStyle(QFrame::Box | QFrame::Plain);
    moldura->setLineWidth(1);
    QPalette contorno = moldura->palette();
    contorno.setColor(QPalette::WindowText, QColor(96, 96, 96));
    moldura->setPalette(contorno);
    // 102 = 100 for the logo plus the 1-pixel line on each side, which is why the label is placed
    // at (1, 1).
    moldura->setFixedSize(102, 102);
    LogoClinica_ = new QLabel(moldura);
    LogoClinica_->setObjectName(QStringLiteral("LogoClinica"));
    LogoClinica_->setGeometry(1, 1, kLadoLogo, kLadoLogo);
    // Top-left alignment with a white fill: a logo smaller than 100 x 100, which is kept unscaled,
    // sits in the top-left corner on white.
    LogoClinica_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LogoClinica_->setAutoFillBackground(true);
    QPalette branco = LogoClinica_->palette();
    branco.setColor(QPalette::Window, Qt::white);
    LogoClinica_->setPalette(branco);
    LogoClinica_->setCursor(Qt::PointingHandCursor);
    LogoClinica_->setToolTip(QStringLiteral("Clique para alterar"));
    LogoClinica_->installEventFilter(this);
    auto *dica = new QLabel(QStringLiteral("Clique para alterar"), pagina);
    dica->setAlignment(Qt::AlignHCenter);
    dica->setWordWrap(true);
    // 24 pixels wider than the frame (126 in all), so the hint can wrap under the box without
    // being cut.
    dica->setFixedWidth(moldura->width() + 24);
    auto *coluna = new QVBoxLayout;
    coluna->setContentsMargins(8, 0, 0, 0);
    coluna->addWidget(moldura, 0, Qt::AlignHCenter);
    coluna->addWidget(dica, 0, Qt::AlignHCenter);
    coluna->addStretch(1);
    auto *linha = new QHBoxLayout;
    linha->setContentsMargins(0, 0, 4, 0);
    linha->addLayout(campos, 1);
    linha->addLayout(coluna);
    l->addLayout(linha);

    // Carried from reading to writing; nothing on screen shows them.
    auto *grupo = new QGroupBox(QStringLiteral("Tela do Mapa"), pagina);
    grupo->setObjectName(QStringLiteral("GroupBox1"));
    auto *g = new QVBoxLayout(grupo);
    CheckBox1_ = new QCheckBox(QStringLiteral("Mostrar dados da clínica."), grupo);
    CheckBox1_->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2_ = new QCheckBox(QStringLiteral("Mostrar logotipo da clínica."), grupo);
    CheckBox2_->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox3_ = new QCheckBox(QStringLiteral("Mostrar nome do médico."), grupo);
    CheckBox3_->setObjectName(QStringLiteral("CheckBox3"));
    for (QCheckBox *c : {CheckBox1_, CheckBox2_, CheckBox3_}) g->addWidget(c);
    // The boxes stay hidden but still carry the three flags: FormShow sets them and FormClose
    // writes them back.
    grupo->setVisible(false);
    l->addWidget(grupo);
    l->addStretch(1);
    return pagina;
}

QWidget *TfrmFerramentas::paginaBuscaAvancada()
{
    auto *pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("tsBuscaAvancada"));
    auto *l = new QVBoxLayout(pagina);
    l->setSpacing(3);
    l->addWidget(cabecalho(QStringLiteral("Busca avançada é uma ferramenta que lhe ajudará a localizar qualquer exame "
                                          "de forma fácil e rápida."),
                           pagina));
    cbCampo_ = new QComboBox(pagina);
    cbCampo_->setObjectName(QStringLiteral("cbCampo"));
    cbCampo_->addItems(kCamposBusca);
    // The list opens on the first searchable field instead of on the first group heading.
    cbCampo_->setCurrentText(QStringLiteral("Nome do Paciente"));
    cbFiltro_ = new QComboBox(pagina);
    cbFiltro_->setObjectName(QStringLiteral("cbFiltro"));
    cbFiltro_->addItems(kFiltrosBusca);
    edtInformacao_ = edicao("edtInformacao", pagina);
    edtInformacao_->setToolTip(QStringLiteral("Datas como dd/mm/aaaa; olho como OD ou OS"));
    auto *linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("Campo:"), pagina));
    linha->addWidget(cbCampo_, 1);
    linha->addWidget(new QLabel(QStringLiteral("Filtro:"), pagina));
    linha->addWidget(cbFiltro_);
    l->addLayout(linha);
    auto *informacao = new QHBoxLayout;
    informacao->addWidget(new QLabel(QStringLiteral("Informação:"), pagina));
    informacao->addWidget(edtInformacao_, 1);
    auto *mais = new QPushButton(QStringLiteral("+"), pagina);
    mais->setObjectName(QStringLiteral("btnMais"));
    mais->setToolTip(QStringLiteral("Incluir o critério"));
    mais->setFixedWidth(28);
    mais->setAutoDefault(false);
    auto *menos = new QPushButton(QStringLiteral("-"), pagina);
    menos->setObjectName(QStringLiteral("btnMenos"));
    menos->setToolTip(QStringLiteral("Retirar o critério selecionado"));
    menos->setFixedWidth(28);
    menos->setAutoDefault(false);
    informacao->addWidget(mais);
    informacao->addWidget(menos);
    l->addLayout(informacao);
    lvCriterios_ = new QTreeWidget(pagina);
    lvCriterios_->setObjectName(QStringLiteral("lvCriterios"));
    lvCriterios_->setRootIsDecorated(false);
    lvCriterios_->setHeaderLabels({"Campo", "Opção", "Informação"});
    lvCriterios_->setMaximumHeight(64);
    l->addWidget(lvCriterios_);
    auto *acao = new QHBoxLayout;
    lblLocalizando_ = new QLabel(QStringLiteral("Localizando exames..."), pagina);
    lblLocalizando_->setObjectName(QStringLiteral("lblLocalizando"));
    lblLocalizando_->setVisible(false);
    pbLocalizando_ = new QProgressBar(pagina);
    pbLocalizando_->setObjectName(QStringLiteral("pbLocalizando"));
    pbLocalizando_->setRange(0, 100);
    pbLocalizando_->setValue(0);
    pbLocalizando_->setTextVisible(false);
    pbLocalizando_->setFixedHeight(12);
    pbLocalizando_->setVisible(false);
    btnLocalizar_ = new QPushButton(QStringLiteral("Localizar Agora"), pagina);
    btnLocalizar_->setObjectName(QStringLiteral("btnLocalizar"));
    btnLocalizar_->setEnabled(false);
    btnLocalizar_->setAutoDefault(false);
    acao->addWidget(lblLocalizando_);
    acao->addWidget(pbLocalizando_, 1);
    acao->addWidget(btnLocalizar_, 0, Qt::AlignRight);
    l->addLayout(acao);
    lvResultados_ = new QTreeWidget(pagina);
    lvResultados_->setObjectName(QStringLiteral("lvResultados"));
    lvResultados_->setRootIsDecorated(false);
    lvResultados_->setHeaderLabels({"Paciente", "Exame", "Olho", "Data", "Médico"});
    lvResultados_->setToolTip(QStringLiteral("Duplo clique abre o exame no navegador"));
    l->addWidget(lvResultados_, 1);

    connect(mais, &QPushButton::clicked, this, &TfrmFerramentas::AdicionaCriterioClick);
    connect(edtInformacao_, &QLineEdit::returnPressed, this, &TfrmFerramentas::AdicionaCriterioClick);
    connect(menos, &QPushButton::clicked, this, &TfrmFerramentas::RemoveCriterioClick);
    connect(btnLocalizar_, &QPushButton::clicked, this, &TfrmFerramentas::LocalizarAgoraClick);
    // The search button is enabled only while at least one criterion is checked. Unchecking every
    // row disables it without removing the rows.
    connect(lvCriterios_, &QTreeWidget::itemChanged, this, [this] {
        bool algum = false;
        for (int i = 0; i < lvCriterios_->topLevelItemCount(); ++i)
            algum = algum || lvCriterios_->topLevelItem(i)->checkState(0) == Qt::Checked;
        btnLocalizar_->setEnabled(algum);
    });
    connect(lvResultados_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { ResultadoDblClick(lvResultados_->indexOfTopLevelItem(item)); });
    return pagina;
}

namespace {
QDate dataDigitada(const QString &texto)
{
    // The formats are tried in order, and the first that gives a valid date wins; an empty QDate
    // means no format fit.
    for (const char *formato : {"dd/MM/yyyy", "d/M/yyyy", "dd/MM/yy", "yyyy-MM-dd"}) {
        QDate d = QDate::fromString(texto.trimmed(), QString::fromLatin1(formato));
        // Any year that parses as earlier than 1950 is moved forward a century. With "dd/MM/yy",
        // "10/05/24" reads as 1924 and becomes 2024.
        if (d.isValid() && d.year() < 1950) d = d.addYears(100);
        if (d.isValid()) return d;
    }
    return {};
}

QString olhoDigitado(const QString &texto)
{
    const QString t = texto.trimmed().toUpper();
    // Maps the typed abbreviation or word, case-insensitively, to the eye text compared in the
    // search. Anything not recognised returns empty, which AdicionaCriterioClick rejects.
    if (t == QStringLiteral("OD") || t.startsWith(QStringLiteral("OLHO D")) || t == QStringLiteral("DIREITO"))
        return QStringLiteral("Olho Direito");
    if (t == QStringLiteral("OS") || t == QStringLiteral("OE") || t.startsWith(QStringLiteral("OLHO E")) ||
        t == QStringLiteral("ESQUERDO"))
        return QStringLiteral("Olho Esquerdo");
    return {};
}
}  // namespace

void TfrmFerramentas::AdicionaCriterioClick()
{
    const QString campo = cbCampo_->currentText();
    const QString filtro = cbFiltro_->currentText();
    const QString informacao = edtInformacao_->text().trimmed();
    QString problema;
    // Checks run in order and only the first problem is reported. For example, "Sexo" is refused
    // as not kept in the exams, while a heading such as "----- Dados do Paciente -----" is caught
    // by its leading dash.
    if (!kCamposBuscaveis.contains(campo))
        problema = campo.startsWith(QLatin1Char('-'))
                       ? QStringLiteral("Escolha um campo, não um título de grupo.")
                       : QStringLiteral("O campo \"%1\" não é guardado nos exames e não pode ser usado na busca.").arg(campo);
    else if (informacao.isEmpty())
        problema = QStringLiteral("Digite a informação a procurar.");
    else if (campo == QStringLiteral("Data") && !dataDigitada(informacao).isValid())
        problema = QStringLiteral("\"%1\" não é uma data válida (dd/mm/aaaa).").arg(informacao);
    else if (campo == QStringLiteral("Olho") && olhoDigitado(informacao).isEmpty())
        problema = QStringLiteral("Para o olho, digite OD ou OS.");
    else if (campo != QStringLiteral("Data") && (filtro == QStringLiteral("a partir de") || filtro == QStringLiteral("até")))
        problema = QStringLiteral("\"%1\" vale só para datas.").arg(filtro);
    if (!problema.isEmpty()) {
        dialogos().mensagem(this, problema, kInformacao, Icone::Informacao);
        return;
    }
    auto *item = new QTreeWidgetItem(QStringList{campo, filtro, informacao});
    // A new criterion starts checked, so it is used at once; unchecking it later leaves it out of
    // the search without deleting it.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Checked);
    lvCriterios_->addTopLevelItem(item);
    btnLocalizar_->setEnabled(true);
    // The field is emptied only after the criterion is accepted, so a refused text stays for
    // correction.
    edtInformacao_->clear();
}

void TfrmFerramentas::RemoveCriterioClick()
{
    QTreeWidgetItem *item = lvCriterios_->currentItem();
    if (!item) {
        dialogos().mensagem(this, QStringLiteral("Selecione na lista o critério a retirar."), kInformacao,
                            Icone::Informacao);
        return;
    }
    // Deleting the item removes it from the tree, which does not emit itemChanged, so the button
    // state is worked out again here.
    delete item;
    bool algum = false;
    for (int i = 0; i < lvCriterios_->topLevelItemCount(); ++i)
        algum = algum || lvCriterios_->topLevelItem(i)->checkState(0) == Qt::Checked;
    btnLocalizar_->setEnabled(algum);
}

void TfrmFerramentas::LocalizarAgoraClick()
{
    CriterioBusca criterio;
    for (int i = 0; i < lvCriterios_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *c = lvCriterios_->topLevelItem(i);
        if (c->checkState(0) != Qt::Checked) continue;
        const QString campo = c->text(0), filtro = c->text(1), info = c->text(2);
        // Each field has one slot in CriterioBusca, so a later row for the same field overrides an
        // earlier one. Diagnosis and notes are the exception: their texts are joined into one
        // space-separated string of words.
        if (campo == QStringLiteral("Nome do Paciente")) criterio.parteNome = info;
        else if (campo == QStringLiteral("RG")) criterio.rg = info;
        else if (campo == QStringLiteral("Olho")) criterio.olho = olhoDigitado(info);
        else if (campo == QStringLiteral("Médico Responsável")) criterio.medico = info;
        else if (campo == QStringLiteral("Diagnóstico") || campo == QStringLiteral("Observação"))
            criterio.palavras += QLatin1Char(' ') + info;
        else if (campo == QStringLiteral("Data")) {
            const QDate d = dataDigitada(info);
            // The filter picks the bounds: "a partir de" sets only de, "até" sets only ate, and
            // "contém" or "igual a" set both to the same day, which searches that single date.
            if (filtro != QStringLiteral("até")) criterio.de = d;
            if (filtro != QStringLiteral("a partir de")) criterio.ate = d;
        }
    }
    const std::string pasta = contexto_.exames ? *contexto_.exames : std::string();
    // An unset or missing exams folder is reported before the results list is cleared, so the
    // previous results stay on screen.
    if (pasta.empty() || !std::filesystem::is_directory(pasta)) {
        dialogos().mensagem(this, QStringLiteral("A pasta de exames não foi encontrada: %1").arg(QString::fromStdString(pasta)),
                            kInformacao, Icone::Erro);
        return;
    }
    lvResultados_->clear();
    lblLocalizando_->setVisible(true);
    pbLocalizando_->setVisible(true);
    pbLocalizando_->setValue(0);
    // The label and the bar are painted now, before the index work blocks the event loop.
    repaint();
    std::vector<ResultadoBusca> achados;
    try {
        // The index of the exams folder, brought up to date from its cache.
        IndiceExames indice;
        indice.UsaCacheEmArquivo(IndiceExames::ArquivoCache(pasta), pasta);
        indice.CriaTabelasTemp();
        indice.AtualizaExames(pasta, [this](int feito, int total) {
            // Progress is a whole percentage: 3 of 8 gives 37. A total of zero shows 100.
            pbLocalizando_->setValue(total > 0 ? feito * 100 / total : 100);
            // Repaints the bar while the index is updated; user input is held back, so no click
            // can start a second search or close the dialog mid-run.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        achados = indice.Busca(criterio);
    } catch (const std::exception &erro) {
        lblLocalizando_->setVisible(false);
        pbLocalizando_->setVisible(false);
        dialogos().mensagem(this, QString::fromStdString(erro.what()), kInformacao, Icone::Erro);
        return;
    }
    pbLocalizando_->setValue(100);
    lblLocalizando_->setVisible(false);
    pbLocalizando_->setVisible(false);
    for (const ResultadoBusca &r : achados)
        lvResultados_->addTopLevelItem(new QTreeWidgetItem(QStringList{
            r.Paciente, r.Exame, r.Olho, r.Data.toString(QStringLiteral("dd/MM/yyyy")), r.Medico}));
    if (achados.empty())
        dialogos().mensagem(this, QStringLiteral("Nenhum exame encontrado."), kInformacao, Icone::Informacao);
}

void TfrmFerramentas::ResultadoDblClick(int linha)
{
    const QTreeWidgetItem *item = lvResultados_->topLevelItem(linha);
    if (!item) return;
    if (!contexto_.abreExame) {
        dialogos().mensagem(this, QStringLiteral("O navegador não está disponível."), kInformacao, Icone::Informacao);
        return;
    }
    // Columns 0 and 1 (patient and exam) are the values the browser callback is given.
    contexto_.abreExame(this, item->text(0), item->text(1));
}

QWidget *TfrmFerramentas::paginaDiretorio()
{
    auto *pagina = new QWidget;
    auto *l = new QVBoxLayout(pagina);
    l->addWidget(
        cabecalho(QStringLiteral("Define-se o diretório padrão. Será exibido no navegador de exames."), pagina));
    edtNovoDir_ = edicao("edtNovoDir", pagina);
    // The folder is chosen with the button; a typed text would not be used.
    edtNovoDir_->setReadOnly(true);
    auto *BitBtn1 = new QToolButton(pagina);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setText(QStringLiteral("..."));
    BitBtn1->setToolTip(QStringLiteral("Seleciona diretório"));
    connect(BitBtn1, &QToolButton::clicked, this, &TfrmFerramentas::BitBtn1Click);
    auto *linha = new QHBoxLayout;
    linha->addWidget(edtNovoDir_, 1);
    linha->addWidget(BitBtn1);
    l->addWidget(new QLabel(QStringLiteral("Diretório Padrão:"), pagina));
    l->addLayout(linha);
    l->addStretch(1);
    return pagina;
}

void TfrmFerramentas::FormCreate()
{
    dadosClinica_ = std::make_unique<ArquivoIni>(contexto_.pastaDados / kArquivoDadosClinica);
    // A white 100 x 100 image stands in whenever the saved logo is missing or cannot be decoded,
    // so the box is never empty.
    logo_ = QImage(kLadoLogo, kLadoLogo, QImage::Format_RGB32);
    logo_.fill(Qt::white);
    const auto arquivoLogo = contexto_.pastaDados / kArquivoLogoClinica;
    std::string bytes;
    // The read is capped at kLimiteImagem bytes, and the bytes are decoded whatever their format.
    // Only an image that decodes replaces the white one, after its transparent parts are put on
    // white.
    if (!LeArquivo(arquivoLogo, kLimiteImagem, bytes)) {
        QImage lido;
        if (lido.loadFromData(reinterpret_cast<const uchar *>(bytes.data()), static_cast<int>(bytes.size())))
            logo_ = LogoOpaco(lido);
    }
    mostraLogo();
}

void TfrmFerramentas::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // As in the doctors dialog, only a program-requested show reloads the pages, so restoring a
    // minimized window keeps unsaved edits.
    if (!evento->spontaneous()) FormShow();
}

void TfrmFerramentas::FormShow()
{
    // The module rows are rebuilt from contexto_.infoModulos on each show, not added to the
    // previous ones.
    Mapas_->clear();
    for (const auto &linha : LinhasModulos(contexto_.infoModulos)) {
        auto *item = new QTreeWidgetItem(Mapas_, QStringList(linha.begin(), linha.end()));
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    }
    const DadosClinica d = LeDadosClinica(*dadosClinica_);
    edtNome_->setText(d.Nome);
    edtEndereco_->setText(d.Endereco);
    edtCidadeEstado_->setText(d.CidadeEst);
    edtFone_->setText(d.Fone);
    CheckBox1_->setChecked(d.DadosCli);
    CheckBox2_->setChecked(d.NomeMed);
    CheckBox3_->setChecked(d.LogoCli);
    edtNovoDir_->setText(contexto_.exames ? QString::fromStdString(*contexto_.exames) : QString());
    // Each show opens on the modules page.
    PageControl1_->setCurrentIndex(0);
}

void TfrmFerramentas::mostraLogo() { LogoClinica_->setPixmap(QPixmap::fromImage(logo_)); }

bool TfrmFerramentas::eventFilter(QObject *objeto, QEvent *evento)
{
    // "Clique para alterar": a click on the logo box chooses a new logo.
    if (objeto == LogoClinica_ && evento->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(evento)->button() == Qt::LeftButton) {
        LogoClinicaDblClick();
        // Returning true consumes the release, so the label does nothing else with the click.
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

void TfrmFerramentas::LogoClinicaDblClick()
{
    const auto escolhido =
        dialogos().abreImagem(this, QStringLiteral("Abrir Logotipo da Clínica"), QString());
    if (!escolhido) return;
    // Metafiles are refused by their extension before any read is tried, with advice on which
    // formats to use.
    if (MetarquivoWindows(*escolhido)) {
        dialogos().mensagem(this,
                            QStringLiteral("A imagem \"%1\" é um metarquivo do Windows (EMF ou WMF), formato que este "
                                           "sistema não consegue abrir.\r\nSalve o logotipo como BMP, JPEG, PNG ou ICO "
                                           "e escolha-o novamente.")
                                .arg(QDir::toNativeSeparators(*escolhido)),
                            kInformacao, Icone::Atencao);
        return;
    }
    QImageReader leitor(*escolhido);
    // Applies the orientation stored in the file, so a rotated photo is used the right way up.
    leitor.setAutoTransform(true);
    const QImage imagem = leitor.read();
    if (imagem.isNull()) {
        dialogos().mensagem(this,
                            QStringLiteral("Não foi possível abrir a imagem \"%1\": %2.")
                                .arg(QDir::toNativeSeparators(*escolhido), leitor.errorString()),
                            kInformacao, Icone::Erro);
        return;
    }
    // A picture of 100 x 100 or less in both directions is used as it is, unscaled. A larger one
    // needs a Yes to be fitted; No keeps the current logo.
    if (!LogoPrecisaRedimensionar(imagem.size())) return defineLogo(LogoOpaco(imagem));
    if (dialogos().mensagem(this,
                            QStringLiteral("As dimensões da imagem selecionada são diferente de 100x100.\r\r\n"
                                           "Deseja redimencionar a imagem?"),
                            kInformacao, Icone::Pergunta, Botoes::SimNao) == Resposta::Sim)
        defineLogo(LogoRedimensionado(imagem));
}

void TfrmFerramentas::defineLogo(const QImage &logo)
{
    logo_ = logo;
    // The new logo is shown and saved at once, not at close. A failed save is reported, but the
    // shown logo stays.
    mostraLogo();
    const auto arquivo = contexto_.pastaDados / kArquivoLogoClinica;
    if (auto falha = GravaLogo(arquivo, logo_))
        dialogos().mensagem(this, QStringLiteral("Não foi possível gravar o logotipo em \"%1\": %2.")
                                      .arg(nomeArquivo(arquivo), *falha),
                            kInformacao, Icone::Erro);
}

void TfrmFerramentas::BitBtn1Click()
{
    // Without a shared exams folder setting there is nothing to change, so the button does
    // nothing.
    if (!contexto_.exames) return;
    const auto pasta = dialogos().escolhePasta(this, QStringLiteral("Seleciona diretório"),
                                               QString::fromStdString(*contexto_.exames));
    if (!pasta) return;
    *contexto_.exames = QDir::cleanPath(*pasta).toStdString();
    edtNovoDir_->setText(QString::fromStdString(*contexto_.exames));
}

void TfrmFerramentas::ToolsDblClick(QListWidgetItem *item)
{
    if (item == nullptr) return;
    for (const auto &f : ferramentas_) {
        // Tools are matched by caption, so when two share a caption the first in the list is
        // started.
        if (f.legenda != item->text()) continue;
        if (!contexto_.inicia(f.programa, f.argumentos))
            dialogos().mensagem(this, QStringLiteral("Não foi possível iniciar \"%1\" (%2).")
                                          .arg(f.legenda, QDir::toNativeSeparators(f.programa)),
                                kInformacao, Icone::Erro);
        return;
    }
}

void TfrmFerramentas::closeEvent(QCloseEvent *evento)
{
    FormClose();
    QDialog::closeEvent(evento);
}

void TfrmFerramentas::done(int resultado)
{
    // done also covers accept and reject, for example Escape. The fechado_ guard in FormClose
    // keeps the later close from writing a second time.
    FormClose();
    QDialog::done(resultado);
}

void TfrmFerramentas::FormClose()
{
    // Runs at most once per dialog, whichever of closeEvent, done or the destructor comes first.
    if (fechado_) return;
    fechado_ = true;
    DadosClinica d;
    d.Nome = edtNome_->text();
    d.Endereco = edtEndereco_->text();
    d.CidadeEst = edtCidadeEstado_->text();
    d.Fone = edtFone_->text();
    d.DadosCli = CheckBox1_->isChecked();
    d.NomeMed = CheckBox2_->isChecked();
    d.LogoCli = CheckBox3_->isChecked();
    // Each file that could not be written, with its reason.
    QStringList falhas;
    const auto anota = [&](const std::filesystem::path &arquivo, const FalhaArquivo &falha) {
        falhas << QStringLiteral("\"%1\": %2").arg(nomeArquivo(arquivo), QString::fromStdString(falha.motivo));
    };
    // Both files are attempted even when the first fails; every failure is collected for one
    // message.
    if (const auto falha = GravaDadosClinica(*dadosClinica_, d)) anota(dadosClinica_->arquivo(), *falha);
    PageControl1_->setTabVisible(0, true);
    PageControl1_->setCurrentIndex(0);
    // The exams folder is written only when both the settings file and the shared folder were
    // supplied in the context.
    if (contexto_.ini && contexto_.exames)
        if (const auto falha = contexto_.ini->escreveValor("DIRETORIOS", "EXAMES", *contexto_.exames))
            anota(contexto_.ini->arquivo(), *falha);
    if (!falhas.isEmpty())
        dialogos().mensagem(this,
                            QStringLiteral("Não foi possível gravar as configurações em %1. "
                                           "As alterações feitas nesta janela não foram salvas.")
                                .arg(falhas.join(QStringLiteral("; "))),
                            kInformacao, Icone::Erro);
}

}  // namespace vk
