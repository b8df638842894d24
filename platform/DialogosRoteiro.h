// The dialog service for tests: records everything the program showed and
// answers from a script. It installs itself for its lifetime.
#pragma once

#include "Dialogos.h"

#include <QStringList>

#include <deque>
#include <vector>

namespace vk {

class DialogosRoteiro : public ServicoDialogos {
public:
    enum class Tipo { Mensagem, AbreArquivo, SalvaArquivo, EscolhePasta, AbreImagem, Imprime, Previa, Endereco };

    struct Pedido {
        Tipo tipo;
        QString texto;   // message, suggested file, or address
        QString titulo;
        Icone icone = Icone::Nenhum;
        Botoes botoes = Botoes::Ok;
        QString filtro;
    };

    DialogosRoteiro();
    ~DialogosRoteiro() override;

    std::vector<Pedido> pedidos;
    // Answers in order; an empty script answers a message with its default
    // button (OK, Sim, or Não where that is the default) and cancels every
    // chooser.
    std::deque<Resposta> respostas;
    std::deque<std::optional<QString>> arquivos;
    std::deque<bool> impressoes;  // empty: the operator prints
    bool desenhaAoImprimir = false;  // run the caller's drawing (on its printer)
    bool enderecoAbre = true;

    // The texts of the messages shown, in order.
    QStringList mensagens() const;
    const Pedido *ultimaMensagem() const;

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

private:
    std::optional<QString> proximoArquivo();
    ServicoDialogos *anterior_ = nullptr;
};

}  // namespace vk
