/*
 * A frameless full-screen main window that holds an 800 x 600 stage of pictures and six image
 * buttons. Each button opens a subsystem through a FormulariosPrincipal callback, and chama skips
 * an empty one. If programa_.Inicia succeeds, the exam browser is created at once and kept in
 * navegador_. Module discovery runs once, deferred by a zero timer after the first show or
 * activation. Its result fills programa_.infoModulos and the browser's map toolbar. Destruction
 * deletes the browser, then calls Encerra, then RestauraTela.
 */
#include "TfrmPrincipal.h"

#include "Ajuda.h"
#include "Arte.h"
#include "DescobertaInicial.h"
#include "Dialogos.h"
#include "TBtnImage.h"
#include "TfrmIniciando.h"
#include "TfrmSobre.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QTimer>
#include <QUrl>

namespace vk {

namespace {

// Keeps an absent list distinct from an empty one.
std::optional<QStringList> comoLista(const std::optional<std::vector<std::string>> &linhas)
{
    if (!linhas) return std::nullopt;
    QStringList lista;
    for (const auto &l : *linhas) lista << QString::fromStdString(l);
    return lista;
}

}  // namespace

TfrmPrincipal::TfrmPrincipal(Programa &programa, FormulariosPrincipal formularios, LeitorInfo leitor, QWidget *pai)
    : QWidget(pai, Qt::Window | Qt::FramelessWindowHint),
      programa_(programa),
      formularios_(std::move(formularios)),
      leitor_(std::move(leitor)),
      palco_(new QWidget(this))
{
    setObjectName(QStringLiteral("frmPrincipal"));
    setWindowTitle(QStringLiteral("Topógrafo de Córnea"));
    setAutoFillBackground(true);
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, QColor::fromRgb(arte::kCinzaFundo));
    setPalette(paleta);
    defineContextoAjuda(this, kContextoPrincipal);
    defineArquivoAjuda(this, kAjudaPrincipal);

    // The design is 800 x 600; on a larger screen it stays whole, centred.
    palco_->setObjectName(QStringLiteral("palco"));
    palco_->setFixedSize(800, 600);
    auto *fundo = new QLabel(palco_);
    fundo->setObjectName(QStringLiteral("imgFundo"));
    fundo->setPixmap(QPixmap::fromImage(arte::Fundo()));
    fundo->setGeometry(0, 0, 800, 600);

    auto *faixa = new ImagemClicavel(palco_);
    faixa->setObjectName(QStringLiteral("Image2"));
    // The banner is 802 px wide starting at x -1, so its side edges fall outside the stage.
    faixa->setGeometry(-1, 21, 802, 143);
    faixa->defineImagem(arte::Faixa(faixa->size()));
    connect(faixa, &ImagemClicavel::clicked, this, &TfrmPrincipal::abreSobre);

    auto *marca = new ImagemClicavel(palco_);
    marca->setObjectName(QStringLiteral("Image1"));
    marca->setGeometry(606, 518, 183, 74);
    marca->setCursor(Qt::PointingHandCursor);
    marca->defineImagem(arte::Marca(marca->size()));
    connect(marca, &ImagemClicavel::clicked, this,
            [] { dialogos().abreEndereco(QUrl(arte::kEnderecoFabricante)); });

    // The creation order below is the order in which the arrow keys move the focus among the
    // buttons.
    connect(criaBotao("BtnImage1", QStringLiteral("Navegador"), {456, 251, 112, 34}), &TBtnImage::clicked, this,
            &TfrmPrincipal::abreNavegador);
    connect(criaBotao("BtnImage2", QStringLiteral("Médicos"), {401, 291, 93, 37}), &TBtnImage::clicked, this,
            [this] { chama(formularios_.abreCadastroMedicos); });
    connect(criaBotao("BtnImage3", QStringLiteral("Calibração"), {320, 341, 122, 33}), &TBtnImage::clicked, this,
            [this] { chama(formularios_.abreCalibracao); });
    connect(criaBotao("BtnImage4", QStringLiteral("Ferramentas"), {269, 393, 145, 33}), &TBtnImage::clicked, this,
            [this] { chama(formularios_.abreFerramentas); });
    connect(criaBotao("BtnImage6", QStringLiteral("Ajuda"), {326, 441, 64, 37}), &TBtnImage::clicked, this,
            [this] { ajuda().abreConteudo(this, kAjudaPrincipal); });
    connect(criaBotao("BtnImage7", QStringLiteral("Sair"), {326, 490, 52, 31}), &TBtnImage::clicked, this,
            &QWidget::close);

    // The browser exists early only when start-up succeeded; otherwise abreNavegador creates it
    // later.
    if (programa_.Inicia(this)) criaNavegador();
}

TfrmPrincipal::~TfrmPrincipal()
{
    // The browser goes before Encerra and RestauraTela; Encerra runs here even after closeEvent
    // has already called it.
    delete navegador_.data();
    programa_.Encerra();
    programa_.RestauraTela();
}

TBtnImage *TfrmPrincipal::criaBotao(const char *nome, const QString &legenda, const QRect &posicao)
{
    auto *botao = new TBtnImage(palco_);
    botao->setObjectName(QString::fromLatin1(nome));
    botao->setGeometry(posicao);
    using arte::EstadoBotao;
    // Each picture is rendered at the button's own size, so nothing is scaled.
    botao->definePicturas(arte::Botao(legenda, posicao.size(), EstadoBotao::Normal),
                          arte::Botao(legenda, posicao.size(), EstadoBotao::Foco),
                          arte::Botao(legenda, posicao.size(), EstadoBotao::Baixo),
                          arte::Botao(legenda, posicao.size(), EstadoBotao::Cima));
    botao->setToolTip(legenda);
    return botao;
}

void TfrmPrincipal::mostra()
{
    showFullScreen();
    activateWindow();
}

void TfrmPrincipal::resizeEvent(QResizeEvent *evento)
{
    QWidget::resizeEvent(evento);
    // Centres the stage, pinning it to the top left on smaller screens: 1024 x 768 puts it at
    // (112, 84).
    palco_->move(std::max(0, (width() - palco_->width()) / 2), std::max(0, (height() - palco_->height()) / 2));
}

bool TfrmPrincipal::event(QEvent *evento)
{
    // The discovery waits for the first activation, when the window is on
    // screen, and runs after the activation has been handled. Without a
    // window manager a window may never become active: being shown counts.
    const bool ativada = evento->type() == QEvent::WindowActivate || evento->type() == QEvent::Show;
    // The flag keeps later activations from scheduling again, and nothing is scheduled after a
    // failed start-up.
    if (ativada && !descobertaPedida_ && programa_.iniciado()) {
        descobertaPedida_ = true;
        QTimer::singleShot(0, this, &TfrmPrincipal::DescobreModulos);
    }
    return QWidget::event(evento);
}

void TfrmPrincipal::DescobreModulos()
{
    if (descobertos_ || !programa_.iniciado()) return;
    descobertos_ = true;
    // Also set here, so a direct call blocks a later event-driven one.
    descobertaPedida_ = true;
    // Paints the main window now, before the progress box blocks the event loop.
    repaint();
    // criaIniciando can supply another PassosIniciando; the default TfrmIniciando deletes itself
    // when closed.
    PassosIniciando *passos =
        formularios_.criaIniciando ? formularios_.criaIniciando(this) : new TfrmIniciando(this);
    const BarraMapas barra = DescobertaInicial(programa_.configuracao().DirMapas, *passos, leitor_);
    montaBarra(barra);
}

void TfrmPrincipal::montaBarra(const BarraMapas &barra)
{
    // The module information is replaced even when no browser exists.
    programa_.infoModulos() = barra.informacoes;
    if (navegador_ && formularios_.montaBarraMapas) formularios_.montaBarraMapas(navegador_, barra);
}

void TfrmPrincipal::criaNavegador()
{
    if (!navegador_ && formularios_.criaNavegador) navegador_ = formularios_.criaNavegador(this, programa_);
}

void TfrmPrincipal::abreNavegador()
{
    if (programa_.medicos().isEmpty()) {
        dialogos().mensagem(this, QStringLiteral("Será necessário cadastrar um médico antes de utilizar o navegador."),
                            QStringLiteral("Informação"), Icone::Informacao);
        return;
    }
    if (!navegador_) {
        criaNavegador();
        // A browser created this late gets a fresh scan of the map modules.
        if (navegador_) montaBarra(ProcuraModulos(programa_.configuracao().DirMapas, leitor_));
    }
    if (navegador_) navegador_->exec();
}

void TfrmPrincipal::abreSobre()
{
    const auto &c = programa_.configuracao();
    // Reads both modules' information with type 2; when a reader gives nothing, TfrmSobre gets no
    // list.
    auto *sobre = new TfrmSobre(comoLista(leitor_(c.Processamento, 2)), comoLista(leitor_(c.Digitalizacao, 2)), this);
    sobre->exec();
}

void TfrmPrincipal::chama(const std::function<void(QWidget *, Programa &)> &abre)
{
    if (abre) abre(this, programa_);
}

void TfrmPrincipal::closeEvent(QCloseEvent *evento)
{
    programa_.Encerra();
    // Accepting lets the window close; the cleanup that follows is in the destructor.
    evento->accept();
}

}  // namespace vk
