/*
 * Scripted implementation of the dialog service for tests. Constructing one installs it and
 * remembers the instance created before it; destroying it installs that one again, so instances
 * must be destroyed in the reverse order of their creation. Every call is recorded in pedidos with
 * its texts, and answers come in order from the respostas, arquivos and impressoes queues, each
 * with a fixed answer once its queue is empty. No dialog is ever shown.
 */
#include "DialogosRoteiro.h"

#include <QUrl>

namespace vk {

namespace {
ServicoDialogos *atual = nullptr;
}

DialogosRoteiro::DialogosRoteiro()
{
    // The previous service comes from this file's own atual, which tracks the latest instance, not
    // from dialogos().
    anterior_ = atual;
    atual = this;
    instalaDialogos(this);
}

DialogosRoteiro::~DialogosRoteiro()
{
    // Restores the instance that was current at construction; with nested instances this holds
    // only when the inner one is destroyed first.
    atual = anterior_;
    instalaDialogos(anterior_);
}

// The texts of the message boxes asked so far, in call order; choosers and printing are left out.
QStringList DialogosRoteiro::mensagens() const
{
    QStringList textos;
    for (const auto &p : pedidos)
        if (p.tipo == Tipo::Mensagem) textos << p.texto;
    return textos;
}

const DialogosRoteiro::Pedido *DialogosRoteiro::ultimaMensagem() const
{
    for (auto it = pedidos.rbegin(); it != pedidos.rend(); ++it)
        if (it->tipo == Tipo::Mensagem) return &*it;
    return nullptr;
}

Resposta DialogosRoteiro::mensagem(QWidget *, const QString &texto, const QString &titulo, Icone icone, Botoes botoes)
{
    // With no scripted answer, the reply is the button DialogosQt makes the default: Ok for the OK
    // sets, Nao for SimNaoPadraoNao, Sim otherwise.
    pedidos.push_back({Tipo::Mensagem, texto, titulo, icone, botoes, {}});
    if (respostas.empty()) {
        if (botoes == Botoes::Ok || botoes == Botoes::OkCancelar) return Resposta::Ok;
        return botoes == Botoes::SimNaoPadraoNao ? Resposta::Nao : Resposta::Sim;
    }
    const Resposta r = respostas.front();
    respostas.pop_front();
    return r;
}

// One queue answers all four choosers in call order; an empty queue answers nullopt, as a
// cancelled dialog does.
std::optional<QString> DialogosRoteiro::proximoArquivo()
{
    if (arquivos.empty()) return std::nullopt;
    auto r = arquivos.front();
    arquivos.pop_front();
    return r;
}

std::optional<QString> DialogosRoteiro::abreArquivo(QWidget *, const QString &titulo, const QString &pasta,
                                                    const FiltroArquivos &filtro)
{
    // The Pedido's text field holds the starting folder here, and the suggested name in
    // salvaArquivo.
    pedidos.push_back({Tipo::AbreArquivo, pasta, titulo, Icone::Nenhum, Botoes::Ok, filtro.filtro});
    return proximoArquivo();
}

std::optional<QString> DialogosRoteiro::salvaArquivo(QWidget *, const QString &titulo, const QString &sugestao,
                                                     const FiltroArquivos &filtro)
{
    pedidos.push_back({Tipo::SalvaArquivo, sugestao, titulo, Icone::Nenhum, Botoes::Ok, filtro.filtro});
    return proximoArquivo();
}

std::optional<QString> DialogosRoteiro::escolhePasta(QWidget *, const QString &titulo, const QString &pasta)
{
    pedidos.push_back({Tipo::EscolhePasta, pasta, titulo, Icone::Nenhum, Botoes::Ok, {}});
    return proximoArquivo();
}

std::optional<QString> DialogosRoteiro::abreImagem(QWidget *, const QString &titulo, const QString &pasta)
{
    pedidos.push_back({Tipo::AbreImagem, pasta, titulo, Icone::Nenhum, Botoes::Ok, {}});
    return proximoArquivo();
}

bool DialogosRoteiro::imprime(QWidget *, QPrinter &impressora, const std::function<void(QPrinter &)> &desenha)
{
    pedidos.push_back({Tipo::Imprime, {}, {}, Icone::Nenhum, Botoes::Ok, {}});
    // Prints unless the next scripted entry says false; desenha is called only when
    // desenhaAoImprimir is set.
    bool imprimir = true;
    if (!impressoes.empty()) {
        imprimir = impressoes.front();
        impressoes.pop_front();
    }
    if (imprimir && desenhaAoImprimir) desenha(impressora);
    return imprimir;
}

void DialogosRoteiro::visualizaImpressao(QWidget *, QPrinter &impressora, const std::function<void(QPrinter &)> &desenha)
{
    pedidos.push_back({Tipo::Previa, {}, {}, Icone::Nenhum, Botoes::Ok, {}});
    // The preview draws once, and only when desenhaAoImprimir is set.
    if (desenhaAoImprimir) desenha(impressora);
}

bool DialogosRoteiro::abreEndereco(const QUrl &endereco)
{
    pedidos.push_back({Tipo::Endereco, endereco.toString(), {}, Icone::Nenhum, Botoes::Ok, {}});
    // Records the address as text and answers with the fixed enderecoAbre flag; nothing is opened.
    return enderecoAbre;
}

}  // namespace vk
