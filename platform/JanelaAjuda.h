// The help viewer: a browser over the help pages with contents, back and
// forward, that stays open beside the program's windows.
#pragma once

#include <QUrl>
#include <QWidget>

class QTextBrowser;

namespace vk {

class JanelaAjuda : public QWidget {
    Q_OBJECT
public:
    explicit JanelaAjuda(QWidget *pai = nullptr);

    void mostraPagina(const QUrl &pagina, const QUrl &conteudo);
    QUrl paginaAtual() const;
    QTextBrowser *navegador() const { return texto_; }

protected:
    void keyPressEvent(QKeyEvent *evento) override;

private:
    QTextBrowser *texto_;
    QUrl conteudo_;
};

}  // namespace vk
