/*
 * CadastroMedicos edits a list of doctor names that the caller owns and the class holds by
 * reference. Adiciona and Altera enter an editing state; Atualiza checks the name, changes the
 * list, returns to rest and saves; Exclui removes a row and saves without touching the state.
 * Saving goes through the Gravador given at construction, which GravaMedicos can serve, and a
 * failed save keeps its reason for falhaGravacao().
 */
#include "CadastroMedicos.h"

#include "Arquivos.h"
#include "Windows1252.h"

namespace vk {

std::optional<QString> GravaMedicos(const std::filesystem::path &arquivo, const QStringList &medicos)
{
    std::string atual;
    Codificacao codificacao = Codificacao::Utf8;
    // The encoding is taken from the current contents only when LeArquivo returns a falsy value;
    // otherwise UTF-8 stays.
    if (!LeArquivo(arquivo, kLimiteArquivoTexto, atual)) codificacao = DetectaCodificacao(atual);
    std::string texto;
    // Every name, the last included, ends with CR LF.
    for (const QString &nome : medicos) texto += nome.toStdString() + "\r\n";
    std::string caractere;
    // No bytes come back when a character does not fit the target encoding; that character is
    // returned in caractere, and nothing is written.
    const auto bytes = DeUtf8(texto, codificacao, &caractere);
    if (!bytes)
        return QStringLiteral("o caractere \"%1\" não pode ser gravado neste arquivo")
            .arg(QString::fromStdString(TextoParaMensagem(caractere)));
    if (auto falha = SubstituiArquivo(arquivo, *bytes)) return QString::fromStdString(falha->motivo);
    return std::nullopt;
}

CadastroMedicos::CadastroMedicos(QStringList &medicos, Gravador grava) : medicos_(medicos), grava_(std::move(grava)) {}

ControlesCadastro CadastroMedicos::controles() const
{
    ControlesCadastro c;
    const bool repouso = estado_ == EstadoCadastro::Repouso;
    c.adicionar = repouso;
    c.alterar = repouso;
    // Delete stays enabled in every state; while editing its caption turns into "Cancelar".
    c.excluir = true;
    c.atualizar = !repouso;
    c.edicao = !repouso;
    c.legendaExcluir = repouso ? QStringLiteral("Excluir") : QStringLiteral("Cancelar");
    return c;
}

void CadastroMedicos::Repousa() { estado_ = EstadoCadastro::Repouso; }

void CadastroMedicos::Adiciona() { estado_ = EstadoCadastro::Adicionando; }

CadastroMedicos::Aviso CadastroMedicos::Altera(int linha, QString &edicao)
{
    // A row out of range leaves the state as it was.
    if (linha < 0 || linha >= medicos_.size()) return Aviso::SelecioneParaAlterar;
    estado_ = EstadoCadastro::Alterando;
    edicao = medicos_[linha];
    return Aviso::Nenhum;
}

CadastroMedicos::Aviso CadastroMedicos::Atualiza(int linhaSelecionada, const QString &texto)
{
    // At rest there is nothing to confirm: no check, no change, no save.
    if (estado_ == EstadoCadastro::Repouso) return Aviso::Nenhum;
    const QString nome = texto.trimmed();
    if (nome.isEmpty()) return Aviso::NomeVazio;
    const bool alterando = estado_ == EstadoCadastro::Alterando;
    // The row selected now, which may not be the one that was picked.
    if (alterando && (linhaSelecionada < 0 || linhaSelecionada >= medicos_.size()))
        return Aviso::SelecioneParaAlterar;
    for (qsizetype i = 0; i < medicos_.size(); ++i)
        if (medicos_[i] == nome && !(alterando && i == linhaSelecionada)) return Aviso::NomeRepetido;
    if (alterando)
        medicos_[linhaSelecionada] = nome;
    else
        medicos_.append(nome);
    // The state rests before saving, so a failed save leaves the list changed and the form at
    // rest.
    estado_ = EstadoCadastro::Repouso;
    return grava();
}

CadastroMedicos::Aviso CadastroMedicos::PedeExclusao(int linha, QString &nome) const
{
    if (linha < 0 || linha >= medicos_.size()) return Aviso::SelecioneParaExcluir;
    nome = medicos_[linha];
    return Aviso::Nenhum;
}

CadastroMedicos::Aviso CadastroMedicos::Exclui(int linha)
{
    if (linha < 0 || linha >= medicos_.size()) return Aviso::SelecioneParaExcluir;
    medicos_.removeAt(linha);
    return grava();
}

CadastroMedicos::Aviso CadastroMedicos::grava()
{
    falha_.clear();
    // Without a Gravador the change stays in memory only and counts as saved.
    if (!grava_) return Aviso::Nenhum;
    if (auto falha = grava_(medicos_)) {
        falha_ = *falha;
        return Aviso::FalhaGravacao;
    }
    return Aviso::Nenhum;
}

QString CadastroMedicos::texto(Aviso aviso)
{
    switch (aviso) {
    case Aviso::SelecioneParaAlterar: return QStringLiteral("Por favor, selecione um nome para ser alterado.");
    case Aviso::SelecioneParaExcluir: return QStringLiteral("Por favor, selecione um nome para ser excluído.");
    case Aviso::NomeVazio: return QStringLiteral("Caixa Nome vazia, por favor, preencha com o nome do médico.");
    case Aviso::NomeRepetido: return QStringLiteral("Este nome já está na lista de médicos.");
    // Nenhum and FalhaGravacao have no text here; the save failure's reason comes from
    // falhaGravacao().
    default: return {};
    }
}

}  // namespace vk
