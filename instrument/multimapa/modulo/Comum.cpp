/*
 * Holds the machinery shared by the multi-exam map modules. ExecutaWizard lists the exam names,
 * lets DialogoEscolha pick some, and writes the chosen names plus an answer with four header
 * lines. LeExamesRecebidos checks the caller's arrays and wraps them, with the labels read back
 * after those four lines, into ExamesRecebidos. ExecutaProcessaMapas reads them, runs a module's
 * display callback and turns any error into a message and a 0 return. PainelImagem draws a picture
 * fitted to its size and reports the pointer in picture pixels, and the last two helpers print or
 * save a report drawn by a callback.
 */
#include "Comum.h"

#include "Desenho.h"
#include "Escolha.h"
#include "Modulo.h"
#include "PastaDados.h"
#include "vkfluxo.hpp"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vk::multimapa {

// Widgets need a QApplication. A missing instance or a non-widget application makes this false.
bool TemAplicacaoWidgets() { return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr; }

// The caller's handle is taken as the parent widget; a null handle gives top-level windows.
QWidget *JanelaDoChamador(VKHandle handle) { return reinterpret_cast<QWidget *>(handle); }

// The data folder is derived from the directory of the running executable.
QString PastaDadosDoModulo()
{
    const auto pasta = vk::PastaDeDados(QCoreApplication::applicationDirPath().toStdString());
    return QString::fromStdString(pasta.string());
}

namespace {
// From its load on, the module and the Qt libraries it brought (Charts
// brings Qt Quick, whose start-up cannot run twice in one process) stay
// mapped; see MantemModuloCarregado.
const bool gModuloMantido = (vk::MantemModuloCarregado(reinterpret_cast<const void *>(&JanelaDoChamador)), true);
}  // namespace

namespace {

QString Utf8(const std::string &s) { return QString::fromStdString(s); }

// The choice itself: which names, in which order. It starts with the exams
// of one eye (a multi-exam map never mixes eyes) and never closes on a
// choice the map would refuse: OK waits, and the label says why.
class DialogoEscolha : public QDialog {
public:
    // In pair mode the dialog offers two combos, A and B; otherwise it shows a checklist.
    DialogoEscolha(const RegrasEscolha &regras, const std::vector<std::string> &nomes, QWidget *pai)
        : QDialog(pai), regras_(regras), nomes_(nomes)
    {
        setObjectName("frmEscolhaExames");
        setWindowTitle(regras.par ? QStringLiteral("Mapa de Diferença - escolha dos exames")
                                  : QStringLiteral("Progressão - escolha dos exames"));
        setModal(true);
        auto *layout = new QVBoxLayout(this);
        auto *explica = new QLabel(this);
        explica->setWordWrap(true);
        layout->addWidget(explica);

        // The eye: offered only when the list holds both.
        const bool direito = !NomesDoOlhoExato(OlhoDoExame::Direito).empty();
        const bool esquerdo = !NomesDoOlhoExato(OlhoDoExame::Esquerdo).empty();
        // When the eye combo exists, olho_ is re-read from it below, so it is always right or left
        // there. An unknown starting eye selects index 0, which is the right eye.
        olho_ = OlhoInicial(nomes);
        if (direito && esquerdo) {
            auto *form = new QFormLayout;
            cmbOlho_ = new QComboBox(this);
            cmbOlho_->setObjectName("cmbOlho");
            cmbOlho_->addItem(QStringLiteral("Olho Direito"), int(OlhoDoExame::Direito));
            cmbOlho_->addItem(QStringLiteral("Olho Esquerdo"), int(OlhoDoExame::Esquerdo));
            cmbOlho_->setCurrentIndex(olho_ == OlhoDoExame::Esquerdo ? 1 : 0);
            olho_ = OlhoDoExame(cmbOlho_->currentData().toInt());
            form->addRow(QStringLiteral("Olho:"), cmbOlho_);
            layout->addLayout(form);
            // Changing the eye refills the lists and rechecks the choice.
            connect(cmbOlho_, &QComboBox::currentIndexChanged, this, [this] {
                olho_ = OlhoDoExame(cmbOlho_->currentData().toInt());
                preenche();
            });
        }
        if (regras.par) {
            explica->setText(QStringLiteral("Escolha os dois exames do mesmo olho a comparar. O mapa mostra a "
                                            "diferença A − B (por exemplo: A o exame mais recente, B o anterior)."));
            auto *form = new QFormLayout;
            cmbA_ = new QComboBox(this);
            cmbA_->setObjectName("cmbExameA");
            cmbB_ = new QComboBox(this);
            cmbB_->setObjectName("cmbExameB");
            form->addRow(QStringLiteral("Exame A:"), cmbA_);
            form->addRow(QStringLiteral("Exame B:"), cmbB_);
            layout->addLayout(form);
            connect(cmbA_, &QComboBox::currentIndexChanged, this, [this] { atualiza(); });
            connect(cmbB_, &QComboBox::currentIndexChanged, this, [this] { atualiza(); });
        } else {
            explica->setText(QStringLiteral("Marque os exames do mesmo olho a acompanhar (pelo menos %1). "
                                            "Eles serão ordenados pela data e hora do exame.")
                                 .arg(regras.minimo));
            lista_ = new QListWidget(this);
            lista_->setObjectName("lstExames");
            layout->addWidget(lista_);
            connect(lista_, &QListWidget::itemChanged, this, [this] { atualiza(); });
        }
        aviso_ = new QLabel(this);
        aviso_->setObjectName("lblAvisoEscolha");
        aviso_->setWordWrap(true);
        aviso_->setStyleSheet(QStringLiteral("color: #b00000"));
        layout->addWidget(aviso_);
        botoes_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        botoes_->button(QDialogButtonBox::Ok)->setObjectName("btnOk");
        botoes_->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
        botoes_->button(QDialogButtonBox::Cancel)->setObjectName("btnCancelar");
        botoes_->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
        connect(botoes_, &QDialogButtonBox::accepted, this, [this] {
            // OK is enabled only for a valid choice. This second motivo() check still keeps an
            // invalid choice from closing the dialog.
            if (motivo().isEmpty()) accept();
        });
        connect(botoes_, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(botoes_);
        preenche();
    }

    // Maps combo or list rows back through visiveis_ to names. In pair mode the result is A then
    // B, or empty if either combo has no row. In list mode the checked names follow the list
    // order.
    std::vector<std::string> escolhidos() const
    {
        std::vector<std::string> e;
        if (regras_.par) {
            if (cmbA_->currentIndex() < 0 || cmbB_->currentIndex() < 0) return e;
            e.push_back(nomes_[visiveis_[static_cast<size_t>(cmbA_->currentIndex())]]);
            e.push_back(nomes_[visiveis_[static_cast<size_t>(cmbB_->currentIndex())]]);
        } else {
            for (int i = 0; i < lista_->count(); ++i)
                if (lista_->item(i)->checkState() == Qt::Checked) e.push_back(nomes_[visiveis_[static_cast<size_t>(i)]]);
        }
        return e;
    }

private:
    // Returns the positions in nomes_ of the names whose OlhoDoNome equals the given eye exactly.
    std::vector<size_t> NomesDoOlhoExato(OlhoDoExame olho) const
    {
        std::vector<size_t> r;
        for (size_t i = 0; i < nomes_.size(); ++i)
            if (OlhoDoNome(nomes_[i]) == olho) r.push_back(i);
        return r;
    }

    // The lists with the exams of the eye chosen.
    void preenche()
    {
        // Fills from NomesDoOlho; the constructor's eye test uses exact matches through
        // NomesDoOlhoExato.
        visiveis_ = NomesDoOlho(nomes_, olho_);
        if (regras_.par) {
            // The signal blockers stop atualiza from running on half-filled lists; it runs once at
            // the end instead.
            const QSignalBlocker a(cmbA_), b(cmbB_);
            cmbA_->clear();
            cmbB_->clear();
            for (size_t i : visiveis_) {
                cmbA_->addItem(Utf8(nomes_[i]));
                cmbB_->addItem(Utf8(nomes_[i]));
            }
            // A default pair is set only when there are at least two exams.
            if (visiveis_.size() >= 2) {
                const ParInicial par = ParPadrao(nomes_, visiveis_);
                // Converts a position in nomes_ into a combo row.
                const auto posicao = [&](size_t i) {
                    return int(std::find(visiveis_.begin(), visiveis_.end(), i) - visiveis_.begin());
                };
                cmbA_->setCurrentIndex(posicao(par.A));
                cmbB_->setCurrentIndex(posicao(par.B));
            }
        } else {
            const QSignalBlocker bloqueio(lista_);
            lista_->clear();
            for (size_t i : visiveis_) {
                auto *item = new QListWidgetItem(Utf8(nomes_[i]), lista_);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                // Every exam of the eye starts checked.
                item->setCheckState(Qt::Checked);
            }
        }
        atualiza();
    }

    // Why the choice cannot be mapped; empty when it can.
    QString motivo() const
    {
        const QString olho = olho_ == OlhoDoExame::Esquerdo ? QStringLiteral("do olho esquerdo")
                             : olho_ == OlhoDoExame::Direito ? QStringLiteral("do olho direito")
                                                             : QStringLiteral("do mesmo olho");
        // This check comes first. With a minimum of 2 and one exam of the eye listed, the message
        // says that 2 are needed and the list has 1.
        if (static_cast<int>(visiveis_.size()) < regras_.minimo)
            return QStringLiteral("São necessários pelo menos %1 exames %2; a lista tem %3.")
                .arg(regras_.minimo)
                .arg(olho)
                .arg(visiveis_.size());
        if (regras_.par) {
            // Two combos on the same row are refused.
            if (cmbA_->currentIndex() == cmbB_->currentIndex()) return QStringLiteral("Escolha dois exames diferentes.");
        } else if (static_cast<int>(escolhidos().size()) < regras_.minimo) {
            return QStringLiteral("Marque pelo menos %1 exames %2.").arg(regras_.minimo).arg(olho);
        }
        return {};
    }

    // OK only for a valid choice; the label says what is missing.
    void atualiza()
    {
        // The warning label shows the reason, and it is empty when OK is enabled.
        const QString falta = motivo();
        aviso_->setText(falta);
        botoes_->button(QDialogButtonBox::Ok)->setEnabled(falta.isEmpty());
    }

    RegrasEscolha regras_;
    std::vector<std::string> nomes_;
    std::vector<size_t> visiveis_;  // positions in nomes_ of the exams listed
    OlhoDoExame olho_ = OlhoDoExame::Desconhecido;
    QComboBox *cmbOlho_ = nullptr;
    QComboBox *cmbA_ = nullptr, *cmbB_ = nullptr;
    QListWidget *lista_ = nullptr;
    QLabel *aviso_ = nullptr;
    QDialogButtonBox *botoes_ = nullptr;
};

}  // namespace

std::int32_t ExecutaWizard(const RegrasEscolha &regras, VKHandle handle, VKFluxo *lista, VKFluxo *escolhidos,
                           VKFluxo *resposta, std::int32_t tipo)
{
    // Also returns 0 without a QApplication, before any dialog is shown.
    if (lista == nullptr || escolhidos == nullptr || resposta == nullptr || !TemAplicacaoWidgets()) return 0;
    std::vector<std::string> nomes;
    // Empty lines are dropped before the names are counted.
    for (auto &l : vk::leLinhas(lista))
        if (!l.empty()) nomes.push_back(std::move(l));
    QWidget *pai = JanelaDoChamador(handle);
    // Too few names shows a message and returns 0 without opening the choice dialog.
    if (static_cast<int>(nomes.size()) < regras.minimo) {
        MostraMensagem(pai, QString::fromUtf8(regras.par ? kTituloDiferenca : kTituloProgressao),
                       QStringLiteral("São necessários pelo menos %1 exames do mesmo olho; a lista tem %2.")
                           .arg(regras.minimo)
                           .arg(nomes.size()));
        return 0;
    }
    DialogoEscolha dialogo(regras, nomes, pai);
    if (dialogo.exec() != QDialog::Accepted) return 0;
    const auto escolha = dialogo.escolhidos();
    // For two exams the answer reads: the module name, "2", the type, ".tpx", then the two names.
    // LeExamesRecebidos reads the labels back from after the fourth line.
    std::vector<std::string> linhas = {regras.modulo, std::to_string(escolha.size()), std::to_string(tipo), ".tpx"};
    linhas.insert(linhas.end(), escolha.begin(), escolha.end());
    // Both streams must be written for a 1.
    if (!vk::escreveLinhas(escolhidos, escolha) || !vk::escreveLinhas(resposta, linhas)) return 0;
    return 1;
}

ExamesRecebidos LeExamesRecebidos(VKFluxo *const *dadosPac, const TMatrizAngAnel *matAnel2, const TMatrizAng *matAng,
                                  const TMatrizAngAnel *matAnel1, const TPupila *pupila, std::int32_t numero,
                                  VKFluxo *resposta, const TParamMapa *param)
{
    ExamesRecebidos r;
    // Accepts between 0 and 1000 exams.
    if (numero < 0 || numero > 1000) {
        r.erro = "Número de exames inválido: " + std::to_string(numero) + ".";
        return r;
    }
    // The three matrix arrays are required only when there is at least one exam; the pupil array
    // may be null.
    if (numero > 0 && (matAnel1 == nullptr || matAnel2 == nullptr || matAng == nullptr)) {
        r.erro = "Os exames chegaram sem os valores dos anéis.";
        return r;
    }
    r.fatorCorrecao = param != nullptr ? param->FatorCorrecao : 0;
    // The negated comparison also rejects NaN, which fails "> 0".
    if (!(r.fatorCorrecao > 0) || !std::isfinite(r.fatorCorrecao)) {
        r.erro = "O fator de correção do instrumento não é válido: não é possível medir as zonas do mapa.";
        return r;
    }
    // Names after the fourth line of the answer, one per exam.
    std::vector<std::string> nomes;
    if (resposta != nullptr) {
        const auto linhas = vk::leLinhas(resposta);
        if (linhas.size() > 4) nomes.assign(linhas.begin() + 4, linhas.end());
    }
    for (std::int32_t i = 0; i < numero; ++i) {
        EntradaExame e;
        // These pointers point into the caller's arrays, so they hold only while the caller's data
        // lives. Patient data, by contrast, is copied into DadosPac.
        e.MatAnel1 = &matAnel1[i];
        e.MatAnel2 = &matAnel2[i];
        e.MatAng = &matAng[i];
        e.Pupila = pupila != nullptr ? &pupila[i] : nullptr;
        if (dadosPac != nullptr && dadosPac[i] != nullptr) {
            const auto bytes = vk::leTudo(dadosPac[i]);
            e.DadosPac.assign(bytes.begin(), bytes.end());
        }
        // Exams beyond the names received keep an empty label.
        if (static_cast<size_t>(i) < nomes.size()) e.Rotulo = nomes[static_cast<size_t>(i)];
        r.exames.push_back(std::move(e));
    }
    return r;
}

// A modal message with a single Close button; the call blocks until it is closed.
void MostraMensagem(QWidget *pai, const QString &titulo, const QString &mensagem)
{
    QDialog janela(pai);
    janela.setObjectName("frmMensagemMultimapa");
    janela.setWindowTitle(titulo);
    auto *layout = new QVBoxLayout(&janela);
    auto *rotulo = new QLabel(mensagem, &janela);
    rotulo->setObjectName("lblMensagem");
    rotulo->setWordWrap(true);
    rotulo->setMinimumWidth(420);
    layout->addWidget(rotulo);
    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Close, &janela);
    botoes->button(QDialogButtonBox::Close)->setText(QStringLiteral("Fechar"));
    botoes->button(QDialogButtonBox::Close)->setObjectName("btnFechar");
    // Close has the reject role, so it ends the dialog through rejected.
    QObject::connect(botoes, &QDialogButtonBox::rejected, &janela, &QDialog::reject);
    layout->addWidget(botoes);
    janela.exec();
}

PainelImagem::PainelImagem(QImage imagem, QWidget *pai) : QWidget(pai), imagem_(std::move(imagem))
{
    // Mouse tracking reports moves without a button pressed, which the probe needs.
    setMouseTracking(true);
    setMinimumSize(200, 150);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PainelImagem::defineImagem(QImage imagem)
{
    imagem_ = std::move(imagem);
    update();
}

// The preferred size is the picture's own size.
QSize PainelImagem::sizeHint() const { return imagem_.size(); }

// Scales the picture to fit while keeping its shape, then centres it. A 400 x 300 picture in an
// 800 x 400 panel becomes 533.33 x 400 at x = 133.33, y = 0. A null picture gives an empty
// rectangle.
QRectF PainelImagem::alvo() const
{
    if (imagem_.isNull()) return {};
    const QSizeF tamanho = QSizeF(imagem_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - tamanho.width()) / 2, (height() - tamanho.height()) / 2), tamanho);
}

void PainelImagem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The margins left by the fitted picture are painted black.
    p.fillRect(rect(), Qt::black);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(alvo(), imagem_);
}

void PainelImagem::mouseMoveEvent(QMouseEvent *evento)
{
    const QRectF a = alvo();
    // Nothing is reported without a listener or a picture.
    if (!aoSondar || a.isEmpty()) return;
    const QPointF q = evento->position();
    if (!a.contains(q)) {
        aoSondar(std::nullopt);
        return;
    }
    // Converts to picture pixels. In the example above, a pointer at x = 400 gives (400 − 133.33)
    // × 400 / 533.33 = 200.
    aoSondar(QPointF((q.x() - a.left()) * imagem_.width() / a.width(), (q.y() - a.top()) * imagem_.height() / a.height()));
}

void PainelImagem::leaveEvent(QEvent *)
{
    // Leaving the panel tells the listener there is no position, so a reading can be cleared.
    if (aoSondar) aoSondar(std::nullopt);
}

void ImprimeRelatorio(QWidget *pai, const std::function<void(QPainter &, const QRect &)> &desenha)
{
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialogo(&impressora, pai);
    dialogo.setWindowTitle(QStringLiteral("Imprimir relatório"));
    if (dialogo.exec() != QDialog::Accepted) return;
    QPainter p;
    if (!p.begin(&impressora)) {
        QMessageBox::warning(pai, QStringLiteral("Atenção"), QStringLiteral("Não foi possível iniciar a impressão."));
        return;
    }
    // The printable rectangle in device pixels is moved to the origin, so the callback gets a
    // rectangle at (0, 0) with the printable size.
    desenha(p, impressora.pageLayout().paintRectPixels(impressora.resolution()).translated(
                   -impressora.pageLayout().paintRectPixels(impressora.resolution()).topLeft()));
    p.end();
}

void SalvaRelatorioPdf(QWidget *pai, const QString &nomeSugerido,
                       const std::function<void(QPainter &, const QRect &)> &desenha)
{
    QString arquivo = QFileDialog::getSaveFileName(pai, QStringLiteral("Salvar relatório em PDF"), nomeSugerido,
                                                   QStringLiteral("PDF (*.pdf)"));
    if (arquivo.isEmpty()) return;
    // Adds ".pdf" when the name lacks it in any letter case.
    if (!arquivo.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) arquivo += QStringLiteral(".pdf");
    // GravaPdf returns error text on failure, which is shown in a warning.
    if (const auto falha = GravaPdf(arquivo.toStdString(), desenha))
        QMessageBox::warning(pai, QStringLiteral("Atenção"),
                             QStringLiteral("Não foi possível gravar %1: %2").arg(arquivo, Utf8(*falha)));
}

std::int32_t ExecutaProcessaMapas(const char *titulo, VKHandle handle, VKFluxo *const *dadosPac,
                                  const TMatrizAngAnel *matAnel2, const TMatrizAng *matAng,
                                  const TMatrizAngAnel *matAnel1, const TPupila *pupila, std::int32_t numero,
                                  VKFluxo *resposta, const TParamMapa *param, const MostraExames &mostra)
{
    return Protegido([&]() -> std::int32_t {
        if (!TemAplicacaoWidgets()) return 0;
        QWidget *pai = JanelaDoChamador(handle);
        const ExamesRecebidos recebidos =
            LeExamesRecebidos(dadosPac, matAnel2, matAng, matAnel1, pupila, numero, resposta, param);
        // A validation error skips the callback. Either kind of error is then shown as a message
        // and returns 0.
        std::optional<std::string> erro = recebidos.erro;
        if (!erro) erro = mostra(recebidos, pai);
        if (erro) {
            MostraMensagem(pai, QString::fromUtf8(titulo), QString::fromStdString(*erro));
            return 0;
        }
        return 1;
    });
}

}  // namespace vk::multimapa
