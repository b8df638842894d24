// The program's help: HTML pages under the program's "ajuda" folder, one
// sub-folder per help file ("AjudaPrincipal", "AjudaAxial", ...), each with
// a contents page "index.html" and a table "contextos.ini" that maps help
// context numbers to pages ([CONTEXTOS] 7=principal.html).
#pragma once

#include <QPointer>
#include <QString>

class QApplication;
class QWidget;

namespace vk {

inline const QString kAjudaPrincipal = QStringLiteral("AjudaPrincipal");
inline const QString kAjudaAxial = QStringLiteral("AjudaAxial");
inline const QString kAjudaTangencial = QStringLiteral("AjudaTangencial");

// The help pages shipped beside the running program (its "ajuda" folder).
QString PastaAjudaDoPrograma();

class ServicoAjuda {
public:
    virtual ~ServicoAjuda() = default;
    virtual void abreConteudo(QWidget *pai, const QString &arquivo) = 0;
    virtual void abreContexto(QWidget *pai, const QString &arquivo, int contexto) = 0;
};

class JanelaAjuda;

// Shows the pages in the program's own help window (one at a time).
class AjudaHtml : public ServicoAjuda {
public:
    explicit AjudaHtml(QString pastaAjuda);
    ~AjudaHtml() override;

    void abreConteudo(QWidget *pai, const QString &arquivo) override;
    void abreContexto(QWidget *pai, const QString &arquivo, int contexto) override;

    // The page a context opens: its mapped page, or the contents page when
    // the context is not mapped; empty when the help file is missing.
    QString pagina(const QString &arquivo, int contexto) const;
    QString conteudo(const QString &arquivo) const;
    JanelaAjuda *janela() const;

private:
    void mostra(QWidget *pai, const QString &pagina, const QString &arquivo);
    QString pasta_;
    QPointer<QWidget> janela_;
};

// The service in use; installed by the program (and by tests).
ServicoAjuda &ajuda();
void instalaAjuda(ServicoAjuda *servico);

// A form or control names its help context; F1 opens the context of the
// focused control or, failing that, of the nearest parent that has one.
void defineContextoAjuda(QWidget *widget, int contexto);
// The help file of a window and everything in it (AjudaPrincipal by default).
void defineArquivoAjuda(QWidget *janela, const QString &arquivo);
int contextoAjuda(const QWidget *widget);
QString arquivoAjuda(const QWidget *widget);

// F1 anywhere in the application opens the help of the control that has the
// focus. Installed once by the program.
void instalaTeclaAjuda(QApplication &aplicacao);

// What an "Ajuda" button does: an F1 press on the focused control of its window.
void pressionaF1(QWidget *origem);

}  // namespace vk
