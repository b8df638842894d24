// Every question the program puts to the operator in a blocking window goes
// through one service: message boxes, file, folder and picture choosers and
// printing. The program answers with real dialogs; tests with a script.
#pragma once

#include <QString>

#include <functional>
#include <optional>

class QPrinter;
class QUrl;
class QWidget;

namespace vk {

enum class Icone { Nenhum, Informacao, Pergunta, Atencao, Erro };

// SimNaoPadraoNao: Yes/No with "Não" as the default button, for a question
// whose "Sim" destroys something.
enum class Botoes { Ok, OkCancelar, SimNao, SimNaoCancelar, SimNaoPadraoNao };

enum class Resposta { Ok, Cancelar, Sim, Nao };

struct FiltroArquivos {
    QString filtro;            // Qt filter text, e.g. "Exames (*.tpx *.ort)"
    QString extensaoPadrao;    // added to a typed name without extension ("tpx")
};

class ServicoDialogos {
public:
    virtual ~ServicoDialogos() = default;

    virtual Resposta mensagem(QWidget *pai, const QString &texto, const QString &titulo, Icone icone,
                              Botoes botoes = Botoes::Ok) = 0;

    virtual std::optional<QString> abreArquivo(QWidget *pai, const QString &titulo, const QString &pasta,
                                               const FiltroArquivos &filtro) = 0;
    virtual std::optional<QString> salvaArquivo(QWidget *pai, const QString &titulo, const QString &sugestao,
                                                const FiltroArquivos &filtro) = 0;
    virtual std::optional<QString> escolhePasta(QWidget *pai, const QString &titulo, const QString &pasta) = 0;
    // A picture file (bitmaps and the usual formats), with a preview.
    virtual std::optional<QString> abreImagem(QWidget *pai, const QString &titulo, const QString &pasta) = 0;

    // Prints through `desenha` after the operator chose the printer; false
    // when the operator cancelled.
    virtual bool imprime(QWidget *pai, QPrinter &impressora, const std::function<void(QPrinter &)> &desenha) = 0;
    // Shows the print preview of `desenha`, modally.
    virtual void visualizaImpressao(QWidget *pai, QPrinter &impressora,
                                    const std::function<void(QPrinter &)> &desenha) = 0;

    // Hands a web address or file to the desktop's default handler.
    virtual bool abreEndereco(const QUrl &endereco) = 0;
};

// The program's dialogs, with Qt widgets.
class DialogosQt : public ServicoDialogos {
public:
    Resposta mensagem(QWidget *pai, const QString &texto, const QString &titulo, Icone icone,
                      Botoes botoes) override;
    std::optional<QString> abreArquivo(QWidget *pai, const QString &titulo, const QString &pasta,
                                       const FiltroArquivos &filtro) override;
    std::optional<QString> salvaArquivo(QWidget *pai, const QString &titulo, const QString &sugestao,
                                        const FiltroArquivos &filtro) override;
    std::optional<QString> escolhePasta(QWidget *pai, const QString &titulo, const QString &pasta) override;
    std::optional<QString> abreImagem(QWidget *pai, const QString &titulo, const QString &pasta) override;
    bool imprime(QWidget *pai, QPrinter &impressora, const std::function<void(QPrinter &)> &desenha) override;
    void visualizaImpressao(QWidget *pai, QPrinter &impressora,
                            const std::function<void(QPrinter &)> &desenha) override;
    bool abreEndereco(const QUrl &endereco) override;
};

// The service the program uses; the real dialogs unless one was installed
// (tests install a scripted one). Not owned.
ServicoDialogos &dialogos();
void instalaDialogos(ServicoDialogos *servico);

}  // namespace vk
