/*
 * Runs the calibration dialog: a movie of the calibrator, four overlays that let mouse clicks
 * through, and the action buttons, all driven by an EstadoCalibracao. The state decides which
 * movie plays, which overlays, circles and marks show, the radius text and which buttons are
 * enabled. Each action first changes estado_, then reloads and maybe plays the movie, then copies
 * the state onto the widgets through mostraEstado. A single-shot timer later calls FimAnimacao.
 * Processing writes "<sphere>.txt" under the calibration folder before the state is told; saving
 * fits the coefficients from those files, records the date in the settings file and closes the
 * dialog.
 */
#include "TfrmCalib.h"

#include "Ajuda.h"
#include "ArquivoIni.h"
#include "Arquivos.h"
#include "Coeficientes.h"
#include "Dialogos.h"
#include "FilmesCalibrador.h"
#include "Regional.h"
#include "Sequencias.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QMovie>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>

#include <QLabel>

#include <chrono>

namespace vk {

namespace {

const QString kInformacao = QStringLiteral("Informação");
// Side in pixels of each square overlay; the 22-pixel check mark sits in its bottom-right corner.
constexpr int kLadoSobreposicao = 52;

// Native separators make a path in a message read like the platform's own paths.
QString nomeArquivo(const std::filesystem::path &arquivo)
{
    return QDir::toNativeSeparators(QString::fromStdString(NomeParaMensagem(arquivo)));
}

// A green disc inset by 1 pixel with a white round-capped tick, on a transparent 22×22 pixmap so
// only the disc shows over the picture.
QPixmap marcaVerificacao()
{
    QPixmap figura(22, 22);
    figura.fill(Qt::transparent);
    QPainter p(&figura);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 150, 40));
    p.drawEllipse(1, 1, 20, 20);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(6, 11.5), QPointF(9.5, 15), QPointF(16, 7)}));
    return figura;
}

}  // namespace

// One sphere position over the calibrator picture: the yellow circle (drawn
// only when its pen is solid) and the check mark.
class SobreposicaoEsfera : public QWidget {
public:
    // Both children let mouse events through, like the overlay itself, so clicks reach what lies
    // beneath. The circle child is painted through this object's eventFilter. The mark is placed
    // in the bottom-right corner, at (30, 30) for a 52-pixel side, and starts hidden.
    SobreposicaoEsfera(int numero, QWidget *pai) : QWidget(pai)
    {
        setObjectName(QStringLiteral("imgEsf%1").arg(numero));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        circulo_ = new QWidget(this);
        circulo_->setObjectName(QStringLiteral("CircEsf%1").arg(numero));
        circulo_->setGeometry(rect());
        circulo_->setAttribute(Qt::WA_TransparentForMouseEvents);
        circulo_->installEventFilter(this);
        marca_ = new QLabel(this);
        marca_->setObjectName(QStringLiteral("chkEsf%1").arg(numero));
        marca_->setPixmap(marcaVerificacao());
        marca_->setGeometry(kLadoSobreposicao - 22, kLadoSobreposicao - 22, 22, 22);
        marca_->hide();
    }
    // Stored as a dynamic property that eventFilter reads; update() is needed because setting a
    // property does not repaint.
    void defineCirculo(bool solido)
    {
        circulo_->setProperty("solido", solido);
        circulo_->update();
    }
    void defineMarca(bool visivel) { marca_->setVisible(visivel); }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        // The paint event is taken over only when "solido" is true; otherwise the child paints as
        // a plain widget, which draws nothing here, so the circle vanishes.
        if (objeto == circulo_ && evento->type() == QEvent::Paint && circulo_->property("solido").toBool()) {
            QPainter p(circulo_);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(255, 230, 0), 3));
            p.setBrush(Qt::NoBrush);
            // Inset by 3 pixels so the 3-pixel pen stays inside the widget: on a 52-pixel square
            // the ellipse is 46 pixels wide, starting at (3, 3).
            p.drawEllipse(QRectF(circulo_->rect()).adjusted(3, 3, -3, -3));
            // Returning true stops the default painting of the child.
            return true;
        }
        return QWidget::eventFilter(objeto, evento);
    }
    // Keeps the circle filling the overlay whenever the overlay is resized.
    void resizeEvent(QResizeEvent *) override { circulo_->setGeometry(rect()); }

private:
    QWidget *circulo_;
    QLabel *marca_;
};

// The state is built from the first character of the locale's decimal separator. WA_DeleteOnClose
// makes every close, including the one after saving, destroy the dialog.
TfrmCalib::TfrmCalib(ContextoCalibracao contexto, QWidget *pai)
    : QDialog(pai), contexto_(std::move(contexto)), estado_(QLocale().decimalPoint().at(0).toLatin1())
{
    setObjectName(QStringLiteral("frmCalib"));
    setWindowTitle(QStringLiteral("Calibração"));
    setAttribute(Qt::WA_DeleteOnClose);
    defineContextoAjuda(this, kContextoCalibracao);
    setFixedSize(520, 372);

    flaCalibrador_ = new QLabel(this);
    flaCalibrador_->setObjectName(QStringLiteral("flaCalibrador"));
    flaCalibrador_->setGeometry(10, 10, kLarguraCalibrador, kAlturaCalibrador);
    flaCalibrador_->setStyleSheet(QStringLiteral("background: rgb(40, 40, 40)"));
    filme_ = new QMovie(this);
    filme_->setFormat("gif");
    flaCalibrador_->setMovie(filme_);
    for (int i = 0; i < 4; ++i) {
        imgEsf_[i] = new SobreposicaoEsfera(i + 1, this);
        const auto &centro = kPosicoesEsferas[i];
        // Each overlay is centred on its sphere and shifted by the label's 10-pixel margin: for
        // the top sphere at (122, 78) the 52-pixel overlay starts at (106, 62).
        imgEsf_[i]->setGeometry(10 + centro[0] - kLadoSobreposicao / 2, 10 + centro[1] - kLadoSobreposicao / 2,
                                kLadoSobreposicao, kLadoSobreposicao);
    }
    auto *gire = new QLabel(QStringLiteral("Gire o calibrador manualmente para alternar de esfera."), this);
    gire->setWordWrap(true);
    gire->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    gire->setGeometry(10, 330, 250, 36);

    lblRaio_ = new QLabel(this);
    lblRaio_->setObjectName(QStringLiteral("lblRaio"));
    lblRaio_->setAlignment(Qt::AlignCenter);
    lblRaio_->setStyleSheet(
        QStringLiteral("background: rgb(96, 112, 136); color: white; font-weight: bold; font-size: 30px"));
    lblRaio_->setGeometry(275, 10, 235, 64);

    btnPrev_ = new QPushButton(QStringLiteral("Esfera Anterior"), this);
    btnPrev_->setObjectName(QStringLiteral("btnPrev"));
    btnPrev_->setGeometry(275, 84, 114, 30);
    // Both navigation buttons start disabled; mostraEstado sets them from the state once the
    // dialog is shown.
    btnPrev_->setEnabled(false);
    btnNext_ = new QPushButton(QStringLiteral("Próxima Esfera"), this);
    btnNext_->setObjectName(QStringLiteral("btnNext"));
    btnNext_->setGeometry(396, 84, 114, 30);
    btnNext_->setEnabled(false);
    btnProcEsf_ = new QPushButton(QStringLiteral("Processar Esfera"), this);
    btnProcEsf_->setObjectName(QStringLiteral("btnProcEsf"));
    btnProcEsf_->setGeometry(275, 124, 235, 40);
    // The same bold font is used again for the last-calibration label.
    QFont negrito = btnProcEsf_->font();
    negrito.setBold(true);
    btnProcEsf_->setFont(negrito);

    auto *ultima = new QLabel(QStringLiteral("Última calibração realizada:"), this);
    ultima->setGeometry(275, 190, 235, 20);
    lblUltCalib_ = new QLabel(this);
    lblUltCalib_->setObjectName(QStringLiteral("lblUltCalib"));
    lblUltCalib_->setGeometry(275, 210, 235, 20);
    lblUltCalib_->setFont(negrito);

    auto *ajuda = new QPushButton(QStringLiteral("Ajuda"), this);
    ajuda->setObjectName(QStringLiteral("btnAjuda"));
    ajuda->setGeometry(275, 330, 110, 30);
    auto *fechar = new QPushButton(QStringLiteral("Fechar"), this);
    fechar->setObjectName(QStringLiteral("btnFechar"));
    fechar->setGeometry(400, 330, 110, 30);

    Timer_ = new QTimer(this);
    Timer_->setObjectName(QStringLiteral("Timer"));
    // Single-shot, so each click restarts the full kAnimacaoMs wait and TimerTimer runs once,
    // after the last click.
    Timer_->setSingleShot(true);
    Timer_->setInterval(kAnimacaoMs);

    connect(btnNext_, &QPushButton::clicked, this, &TfrmCalib::btnNextClick);
    connect(btnPrev_, &QPushButton::clicked, this, &TfrmCalib::btnPrevClick);
    connect(btnProcEsf_, &QPushButton::clicked, this, &TfrmCalib::btnProcEsfClick);
    connect(Timer_, &QTimer::timeout, this, &TfrmCalib::TimerTimer);
    connect(ajuda, &QPushButton::clicked, this, [this] { pressionaF1(this); });
    connect(fechar, &QPushButton::clicked, this, &QDialog::close);
}

TfrmCalib::~TfrmCalib() = default;

std::filesystem::path TfrmCalib::pastaCalibracao() const { return contexto_.pastaDados / "Calibração"; }

void TfrmCalib::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Spontaneous show events come from the window system, such as restoring a minimised window;
    // only a show requested by the program resets the state through FormShow.
    if (!evento->spontaneous()) FormShow();
}

void TfrmCalib::FormShow()
{
    // Abre must come before carregaFilme, which reads the movie the state picks. The movie is left
    // on its first frame and not playing. The date label is filled only when the pointer exists
    // and holds a date, and is blank otherwise.
    estado_.Abre();
    carregaFilme();
    filme_->stop();
    lblUltCalib_->setText(contexto_.ultimaCalib && *contexto_.ultimaCalib
                              ? formataDataHoraPrograma(**contexto_.ultimaCalib)
                              : QString());
    mostraEstado();
}

void TfrmCalib::carregaFilme()
{
    // With no movie chosen by the state, the one already loaded stays, at whatever frame it was.
    if (!estado_.filme) return;
    filme_->stop();
    // Movies are read from the "imgs" folder inside the data folder.
    filme_->setFileName(QString::fromStdString((contexto_.pastaDados / "imgs" / *estado_.filme).string()));
    filme_->jumpToFrame(0);  // the calibrator stands at the start of the turn
}

void TfrmCalib::toca()
{
    // Stopping first makes start play from the first frame even when the movie was already
    // running.
    filme_->stop();
    filme_->start();
}

// Copies the whole state onto the widgets; every action ends here, so the screen follows the
// state. The action caption is read as UTF-8.
void TfrmCalib::mostraEstado()
{
    for (int i = 0; i < 4; ++i) {
        imgEsf_[i]->setVisible(estado_.sobreposicoes);
        imgEsf_[i]->defineCirculo(estado_.circulo[i]);
        imgEsf_[i]->defineMarca(estado_.marca[i]);
    }
    lblRaio_->setText(QString::fromStdString(estado_.raio));
    btnPrev_->setEnabled(estado_.btnPrev);
    btnNext_->setEnabled(estado_.btnNext);
    btnProcEsf_->setText(QString::fromUtf8(estado_.legendaAcao.c_str()));
}

void TfrmCalib::btnNextClick()
{
    // The state says whether the move has a movie to play. The timer starts either way, so
    // FimAnimacao always follows a move after kAnimacaoMs; btnPrevClick does the same with
    // Anterior.
    const bool toca = estado_.Proxima();
    carregaFilme();
    if (toca) this->toca();
    mostraEstado();
    Timer_->start();
}

void TfrmCalib::btnPrevClick()
{
    const bool toca = estado_.Anterior();
    carregaFilme();
    if (toca) this->toca();
    mostraEstado();
    Timer_->start();
}

void TfrmCalib::TimerTimer()
{
    Timer_->stop();
    estado_.FimAnimacao();
    mostraEstado();
}

void TfrmCalib::btnProcEsfClick()
{
    // One button does both jobs: it saves once the state allows saving and otherwise digitises the
    // current sphere, with its caption taken from legendaAcao.
    if (estado_.podeSalvar())
        salvaCalibracao();
    else
        processaEsfera();
}

// Used for module failures: code 300 for capture, 301 for processing.
void TfrmCalib::erroModulo(int codigo)
{
    dialogos().mensagem(this,
                        QStringLiteral("Ocorreu um erro fatal no sistema.\r\nEntre em contato com o nosso suporte "
                                       "técnico.\r\r\nCódigo do Erro: %1")
                            .arg(codigo),
                        kInformacao, Icone::Erro);
}

void TfrmCalib::processaEsfera()
{
    const std::string titulo = "Digitalizando Esfera (" + estado_.raio + ")";
    std::string saida;
    // The modules get this dialog as their window handle, the current radius text and the
    // correction factor. The callback runs the Qt event loop so the dialog stays responsive while
    // they work. Any result other than Processada, or an empty output, leaves the state and the
    // files as they were.
    const auto resultado = ProcessaEsferaCalibracao(
        contexto_.moduloCaptura, contexto_.moduloProcessamento, reinterpret_cast<VKHandle>(this), titulo,
        estado_.raio, contexto_.fatorCorrecao, saida, [] { QCoreApplication::processEvents(); });
    switch (resultado) {
    case ResultadoEsfera::ErroCaptura: return erroModulo(300);
    case ResultadoEsfera::ErroProcessamento: return erroModulo(301);
    case ResultadoEsfera::Processada: break;
    default: return;  // cancelled or not processed: the same sphere stays
    }
    if (saida.empty()) return;

    // The result is written whole, or the sphere does not count.
    const auto pasta = pastaCalibracao();
    std::error_code erro;
    // Only the "Calibração" subfolder is created, and only when the data folder already exists; a
    // write that still fails is reported and the sphere does not count.
    if (std::filesystem::is_directory(contexto_.pastaDados, erro)) std::filesystem::create_directory(pasta, erro);
    // One file per sphere, named by its number: sphere 3 writes "3.txt".
    const auto arquivo = pasta / (std::to_string(estado_.EsferaAtual) + ".txt");
    if (auto falha = SubstituiArquivo(arquivo, saida)) {
        dialogos().mensagem(this,
                            QStringLiteral("Não foi possível gravar o resultado da esfera em \"%1\": %2.")
                                .arg(nomeArquivo(arquivo), QString::fromStdString(falha->motivo)),
                            kInformacao, Icone::Erro);
        return;
    }
    // The state learns of the sphere only after its file is written; when it asks for a movie, the
    // timer ends that animation as it does after a move.
    const bool toca = estado_.Processada();
    if (toca) {
        carregaFilme();
        this->toca();
        Timer_->start();
    }
    mostraEstado();
}

void TfrmCalib::salvaCalibracao()
{
    // The fit takes whichever sphere files exist: re-measuring one sphere is
    // normal use. The spheres not processed in this opening come from
    // earlier measurements; the operator sees which, and when, and may stop.
    QStringList anteriores;
    // Each sphere missing from this opening whose file can be dated is listed with its radius,
    // written with '.' as the decimal mark. The file's last write time is converted from the file
    // clock to whole system seconds for QDateTime.
    for (int esfera : estado_.esferasFaltando()) {
        const auto arquivo = pastaCalibracao() / (std::to_string(esfera) + ".txt");
        std::error_code erro;
        const auto escrita = std::filesystem::last_write_time(arquivo, erro);
        if (erro) continue;  // a missing file is reported by the calculation
        const auto segundos = std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::file_clock::to_sys(escrita).time_since_epoch());
        anteriores << QStringLiteral("Esfera %1 (%2): medida em %3")
                          .arg(esfera)
                          .arg(QString::fromStdString(TextoRaio(esfera, '.')),
                               formataDataHoraPrograma(QDateTime::fromSecsSinceEpoch(segundos.count())));
    }
    // The question is asked only when earlier results would be used; any answer other than Sim
    // returns with nothing fitted and the dialog open.
    if (!anteriores.isEmpty() &&
        dialogos().mensagem(this,
                            QStringLiteral("Estas esferas não foram processadas nesta calibração; serão usados os "
                                           "resultados das medições anteriores:\r\n%1\r\n\r\n"
                                           "Deseja salvar a calibração com elas?")
                                .arg(anteriores.join(QStringLiteral("\r\n"))),
                            kInformacao, Icone::Pergunta, Botoes::SimNao) != Resposta::Sim)
        return;
    if (auto erro = CalculaCoeficientes(pastaCalibracao())) {
        dialogos().mensagem(this, QString::fromStdString(erro->mensagem()), kInformacao, Icone::Erro);
        return;  // Coef.txt and the date stay as they were; the dialog stays open
    }
    bool gravouData = true;
    // With no settings object, or when its file does not exist, no date is recorded and the save
    // still counts as a success.
    if (contexto_.ini && contexto_.ini->existe()) {
        // Whole seconds, as the settings file keeps it.
        const QDateTime agora = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
        gravouData = contexto_.ini->escreve("MODULOS", "ULTIMACALIB", formataDataHoraPrograma(agora).toStdString());
        // The label and the program's copy change only when the write succeeded, so they always
        // match the file.
        if (gravouData) {
            if (contexto_.ultimaCalib) *contexto_.ultimaCalib = agora;
            lblUltCalib_->setText(formataDataHoraPrograma(agora));
        }
    }
    // gravouData can become false only inside the settings branch above, so contexto_.ini is not
    // null when the failure message reads its file name.
    if (gravouData)
        dialogos().mensagem(this, QStringLiteral("A Calibração foi realizada com sucesso."), kInformacao,
                            Icone::Informacao);
    else
        dialogos().mensagem(this,
                            QStringLiteral("A Calibração não foi realizada com sucesso.\r\n"
                                           "Os coeficientes foram gravados, mas a data da calibração não pôde ser "
                                           "gravada em \"%1\".")
                                .arg(nomeArquivo(contexto_.ini->arquivo())),
                            kInformacao, Icone::Informacao);
    // Closes, and through WA_DeleteOnClose destroys, the dialog after either message, since the
    // coefficients were written in both cases.
    close();
}

}  // namespace vk
