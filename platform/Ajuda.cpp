/*
 * Shows the program's HTML help in a single viewer window and routes F1 to it. Widgets carry their
 * help context and help file as dynamic properties, and contextoAjuda and arquivoAjuda walk up the
 * parent chain to find the nearest ones. An application-wide event filter turns an unmodified F1
 * press on any widget into a call on the service from ajuda(), opening the mapped page or the
 * contents page; pressionaF1 sends such a press itself. AjudaHtml resolves pages from the help
 * folder and its contextos.ini, and keeps one JanelaAjuda that it reparents to whichever window
 * asked.
 */
#include "Ajuda.h"

#include "ArquivoIni.h"
#include "Dialogos.h"
#include "JanelaAjuda.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QUrl>

namespace vk {

namespace {

// Property names shared by the define functions and the parent-chain lookups; both sides must use
// the same strings.
const char *const kPropriedadeContexto = "vkContextoAjuda";
const char *const kPropriedadeArquivo = "vkArquivoAjuda";

// Not owned; null means ajuda() falls back to its own AjudaHtml.
ServicoAjuda *instalada = nullptr;

class FiltroTeclaAjuda : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *alvo, QEvent *evento) override
    {
        // Returning false lets every other event go on to its target; returning true below
        // consumes the F1 press so the widget does not also handle it.
        if (evento->type() != QEvent::KeyPress || !alvo->isWidgetType()) return false;
        const auto *tecla = static_cast<QKeyEvent *>(evento);
        // Only F1 with no modifiers is taken; Shift+F1 or Ctrl+F1 pass through untouched.
        if (tecla->key() != Qt::Key_F1 || tecla->modifiers() != Qt::NoModifier) return false;
        auto *widget = static_cast<QWidget *>(alvo);
        // A context of 0, found when no widget in the chain has a positive one, opens the contents
        // page instead.
        const int contexto = contextoAjuda(widget);
        if (contexto > 0)
            ajuda().abreContexto(widget, arquivoAjuda(widget), contexto);
        else
            ajuda().abreConteudo(widget, arquivoAjuda(widget));
        return true;
    }
};

}  // namespace

AjudaHtml::AjudaHtml(QString pastaAjuda) : pasta_(std::move(pastaAjuda)) {}

AjudaHtml::~AjudaHtml()
{
    // QPointer::data() is null once the viewer has been destroyed with its parent window, and
    // deleting null does nothing.
    delete janela_.data();
}

JanelaAjuda *AjudaHtml::janela() const
{
    // The static_cast holds because janela_ is only ever assigned a JanelaAjuda, in mostra.
    return static_cast<JanelaAjuda *>(janela_.data());
}

QString AjudaHtml::conteudo(const QString &arquivo) const
{
    // For a help file "AjudaAxial" this is <pasta>/AjudaAxial/index.html; an empty result means
    // the help file is missing and mostra shows an error instead.
    const QString pagina = QDir(pasta_).filePath(arquivo + QStringLiteral("/index.html"));
    return QFileInfo::exists(pagina) ? pagina : QString();
}

QString AjudaHtml::pagina(const QString &arquivo, int contexto) const
{
    const QDir pasta(QDir(pasta_).filePath(arquivo));
    // contextos.ini is opened on each call, so edits to the table take effect on the next F1;
    // context 7 looks up key "7" in [CONTEXTOS].
    ArquivoIni mapa(pasta.filePath(QStringLiteral("contextos.ini")).toStdString());
    const auto nome = mapa.le("CONTEXTOS", std::to_string(contexto));
    // A mapped page is used only when its name is non-empty and the file exists; otherwise the
    // contents page, which itself may be empty.
    if (nome && !nome->empty()) {
        const QString caminho = pasta.filePath(QString::fromStdString(*nome));
        if (QFileInfo::exists(caminho)) return caminho;
    }
    return conteudo(arquivo);
}

void AjudaHtml::abreConteudo(QWidget *pai, const QString &arquivo)
{
    mostra(pai, conteudo(arquivo), arquivo);
}

void AjudaHtml::abreContexto(QWidget *pai, const QString &arquivo, int contexto)
{
    mostra(pai, pagina(arquivo, contexto), arquivo);
}

// The viewer belongs to the window that asked, so that a modal dialog's
// help can be read and scrolled while the dialog stays open.
void AjudaHtml::mostra(QWidget *pai, const QString &pagina, const QString &arquivo)
{
    if (pagina.isEmpty()) {
        dialogos().mensagem(pai,
                            QStringLiteral("Não foi possível abrir a ajuda \"%1\" em \"%2\".")
                                .arg(arquivo, QDir::toNativeSeparators(pasta_)),
                            QStringLiteral("Informação"), Icone::Erro);
        return;
    }
    // With no asking widget the viewer has no owner and is a top-level window of its own.
    QWidget *dono = pai != nullptr ? pai->window() : nullptr;
    // Asked from inside the help window itself (F1 there): it turns the page
    // and stays with the window it belongs to. Deleting it here would delete
    // the control handling the key, and with it the new window's parent.
    for (QWidget *w = dono; janela_ && w != nullptr; w = w->parentWidget()) {
        if (w == janela_) {
            dono = janela_->parentWidget();
            break;
        }
    }
    if (!janela_) {
        janela_ = new JanelaAjuda(dono);
    } else if (janela_->parentWidget() != dono) {
        // The one help window moves to the window that asked, keeping its
        // history and its place on the screen.
        const QRect lugar = janela_->geometry();
        // Passing the current window flags keeps the viewer a separate window after setParent;
        // setParent also hides it, which the show call below undoes.
        janela_->setParent(dono, janela_->windowFlags());
        janela_->setGeometry(lugar);
    }
    // The viewer gets the page to show and the contents page of the same help file as its second
    // URL.
    janela()->mostraPagina(QUrl::fromLocalFile(pagina), QUrl::fromLocalFile(conteudo(arquivo)));
    janela_->show();
    janela_->raise();
    janela_->activateWindow();
}

QString PastaAjudaDoPrograma()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ajuda"));
}

ServicoAjuda &ajuda()
{
    // The default service is built on the first call to ajuda(), even when another one is
    // installed.
    static AjudaHtml padrao(PastaAjudaDoPrograma());
    return instalada != nullptr ? *instalada : padrao;
}

void instalaAjuda(ServicoAjuda *servico)
{
    // Not owned; passing nullptr goes back to the default AjudaHtml.
    instalada = servico;
}

void defineContextoAjuda(QWidget *widget, int contexto)
{
    widget->setProperty(kPropriedadeContexto, contexto);
}

void defineArquivoAjuda(QWidget *janela, const QString &arquivo)
{
    janela->setProperty(kPropriedadeArquivo, arquivo);
}

int contextoAjuda(const QWidget *widget)
{
    for (const QWidget *w = widget; w != nullptr; w = w->parentWidget()) {
        // toInt() on an unset property gives 0, so widgets without a context are skipped, as are
        // any set to 0 or a negative number.
        const int contexto = w->property(kPropriedadeContexto).toInt();
        if (contexto > 0) return contexto;
    }
    return 0;
}

QString arquivoAjuda(const QWidget *widget)
{
    for (const QWidget *w = widget; w != nullptr; w = w->parentWidget()) {
        const QString arquivo = w->property(kPropriedadeArquivo).toString();
        if (!arquivo.isEmpty()) return arquivo;
    }
    // No widget in the chain named a file, so the main help is used.
    return kAjudaPrincipal;
}

void instalaTeclaAjuda(QApplication &aplicacao)
{
    // Later calls do nothing; the filter is a child of the application and lives as long as it.
    static bool instalado = false;
    if (instalado) return;
    instalado = true;
    aplicacao.installEventFilter(new FiltroTeclaAjuda(&aplicacao));
}

void pressionaF1(QWidget *origem)
{
    // The control in use in the button's window, even when that window is
    // not the active one.
    QWidget *alvo = origem != nullptr ? origem->window()->focusWidget() : QApplication::focusWidget();
    if (alvo == nullptr) alvo = origem;
    if (alvo == nullptr) return;
    QKeyEvent pressiona(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QKeyEvent solta(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
    // sendEvent delivers at once through the application's event filters, so the F1 filter handles
    // the press before this returns; the release is sent to complete the pair.
    QCoreApplication::sendEvent(alvo, &pressiona);
    QCoreApplication::sendEvent(alvo, &solta);
}

}  // namespace vk
