#include "TfrmFerramentas.h"

#include "Arquivos.h"
#include "Dialogos.h"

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

const QStringList kCamposBusca = {
    "----- Dados do Paciente -----", "Nome do Paciente", "Sexo", "Data de Nascimento", "Estado Civil",
    "Naturalidade", "Estado Naturalidade", "----- Dados Residenciais -----", "Rua", "Bairro", "Cidade",
    "Estado", "----- Dados dos Exames -----", "Olho", "Data", "Hora", "Diagnóstico", "Observação"};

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
    PageControl1_->setTabVisible(3, false);  // laid out, not offered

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
    ferramentas_ = FerramentasDisponiveis(contexto_.localiza);
    const QIcon icone = style()->standardIcon(QStyle::SP_ComputerIcon);
    for (const auto &f : ferramentas_) new QListWidgetItem(icone, f.legenda, Tools_);
    connect(Tools_, &QListWidget::itemDoubleClicked, this, &TfrmFerramentas::ToolsDblClick);
    l->addWidget(Tools_, 1);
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
    moldura->setFixedSize(102, 102);
    LogoClinica_ = new QLabel(moldura);
    LogoClinica_->setObjectName(QStringLiteral("LogoClinica"));
    LogoClinica_->setGeometry(1, 1, kLadoLogo, kLadoLogo);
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
    grupo->setVisible(false);
    l->addWidget(grupo);
    l->addStretch(1);
    return pagina;
}

QWidget *TfrmFerramentas::paginaBuscaAvancada()
{
    auto *pagina = new QWidget;
    // Never shown: its wide lists must not widen the other pages.
    pagina->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto *l = new QVBoxLayout(pagina);
    l->addWidget(cabecalho(QStringLiteral("Busca avançada é uma ferramenta que lhe ajudará a localizar qualquer exame "
                                          "de forma fácil e rápida."),
                           pagina));
    auto *campo = new QComboBox(pagina);
    campo->addItems(kCamposBusca);
    auto *filtro = new QComboBox(pagina);
    filtro->addItems(kCamposBusca);
    auto *formulario = new QFormLayout;
    formulario->addRow(QStringLiteral("Campo:"), campo);
    formulario->addRow(QStringLiteral("Filtro:"), filtro);
    formulario->addRow(QStringLiteral("Informação:"), new QLineEdit(pagina));
    l->addLayout(formulario);
    auto *criterios = new QTreeWidget(pagina);
    criterios->setRootIsDecorated(false);
    criterios->setHeaderLabels({"Campo", "Opção", "Informação"});
    auto *botoes = new QVBoxLayout;
    botoes->addWidget(new QPushButton(QStringLiteral("+"), pagina));
    botoes->addWidget(new QPushButton(QStringLiteral("-"), pagina));
    botoes->addStretch(1);
    auto *lista = new QHBoxLayout;
    lista->addWidget(criterios, 1);
    lista->addLayout(botoes);
    l->addLayout(lista, 1);
    auto *localizar = new QPushButton(QStringLiteral("Localizar Agora"), pagina);
    localizar->setEnabled(false);
    l->addWidget(localizar, 0, Qt::AlignRight);
    l->addWidget(new QLabel(QStringLiteral("Localizando exames..."), pagina));
    auto *progresso = new QProgressBar(pagina);
    progresso->setRange(0, 100);
    progresso->setValue(0);
    l->addWidget(progresso);
    return pagina;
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
    logo_ = QImage(kLadoLogo, kLadoLogo, QImage::Format_RGB32);
    logo_.fill(Qt::white);
    const auto arquivoLogo = contexto_.pastaDados / kArquivoLogoClinica;
    std::string bytes;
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
    if (!evento->spontaneous()) FormShow();
}

void TfrmFerramentas::FormShow()
{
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
    PageControl1_->setCurrentIndex(0);
}

void TfrmFerramentas::mostraLogo() { LogoClinica_->setPixmap(QPixmap::fromImage(logo_)); }

bool TfrmFerramentas::eventFilter(QObject *objeto, QEvent *evento)
{
    // "Clique para alterar": a click on the logo box chooses a new logo.
    if (objeto == LogoClinica_ && evento->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(evento)->button() == Qt::LeftButton) {
        LogoClinicaDblClick();
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

void TfrmFerramentas::LogoClinicaDblClick()
{
    const auto escolhido =
        dialogos().abreImagem(this, QStringLiteral("Abrir Logotipo da Clínica"), QString());
    if (!escolhido) return;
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
    leitor.setAutoTransform(true);
    const QImage imagem = leitor.read();
    if (imagem.isNull()) {
        dialogos().mensagem(this,
                            QStringLiteral("Não foi possível abrir a imagem \"%1\": %2.")
                                .arg(QDir::toNativeSeparators(*escolhido), leitor.errorString()),
                            kInformacao, Icone::Erro);
        return;
    }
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
    mostraLogo();
    const auto arquivo = contexto_.pastaDados / kArquivoLogoClinica;
    if (auto falha = GravaLogo(arquivo, logo_))
        dialogos().mensagem(this, QStringLiteral("Não foi possível gravar o logotipo em \"%1\": %2.")
                                      .arg(nomeArquivo(arquivo), *falha),
                            kInformacao, Icone::Erro);
}

void TfrmFerramentas::BitBtn1Click()
{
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
    FormClose();
    QDialog::done(resultado);
}

void TfrmFerramentas::FormClose()
{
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
    QStringList falhas;
    if (!GravaDadosClinica(*dadosClinica_, d)) falhas << nomeArquivo(dadosClinica_->arquivo());
    PageControl1_->setTabVisible(0, true);
    PageControl1_->setCurrentIndex(0);
    if (contexto_.ini && contexto_.exames &&
        !contexto_.ini->escreve("DIRETORIOS", "EXAMES", *contexto_.exames))
        falhas << nomeArquivo(contexto_.ini->arquivo());
    if (!falhas.isEmpty())
        dialogos().mensagem(this,
                            QStringLiteral("Não foi possível gravar as configurações em \"%1\". "
                                           "As alterações feitas nesta janela não foram salvas.")
                                .arg(falhas.join(QStringLiteral("\", \""))),
                            kInformacao, Icone::Erro);
}

}  // namespace vk
