// The doctors registry without its window: the resting, adding and changing
// states, the list edits and the save of "Medicos.txt" after every change.
#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <optional>

namespace vk {

inline constexpr int kContextoMedicos = 15;

// Writes the whole list, one name per line ended by CR LF, in the encoding
// the file on disk has (Windows-1252 for a list from a Windows
// installation, UTF-8 otherwise), replacing the file whole or not at all.
// The reason in Portuguese when it could not be written.
std::optional<QString> GravaMedicos(const std::filesystem::path &arquivo, const QStringList &medicos);

enum class EstadoCadastro { Repouso, Adicionando, Alterando };

// What the form shows for a state.
struct ControlesCadastro {
    bool adicionar = true;
    bool alterar = true;
    bool excluir = true;
    bool atualizar = false;
    bool edicao = false;  // edtNomeMed enabled
    QString legendaExcluir;
};

class CadastroMedicos {
public:
    // Saves the list; returns the reason when it could not.
    using Gravador = std::function<std::optional<QString>(const QStringList &)>;

    enum class Aviso {
        Nenhum,
        SelecioneParaAlterar,
        SelecioneParaExcluir,
        NomeVazio,      // empty or blanks only
        NomeRepetido,   // the name is already in the list
        FalhaGravacao,  // the list kept the change; falhaGravacao() says why
    };

    CadastroMedicos(QStringList &medicos, Gravador grava);

    EstadoCadastro estado() const { return estado_; }
    bool EmAlteracao() const { return estado_ == EstadoCadastro::Alterando; }
    ControlesCadastro controles() const;
    const QStringList &medicos() const { return medicos_; }
    const QString &falhaGravacao() const { return falha_; }

    void Repousa();
    void Adiciona();
    // `linha` is the selected row (-1: none); on success `edicao` gets the name.
    Aviso Altera(int linha, QString &edicao);
    // Replaces the row selected now (changing) or appends (adding), saves
    // and rests. The name is taken without leading and trailing blanks; an
    // empty name, or one the list already holds in another row, keeps the
    // editing state.
    Aviso Atualiza(int linhaSelecionada, const QString &texto);
    // "Excluir" or "Cancelar", by the state.
    bool botaoExcluiCancela() const { return estado_ != EstadoCadastro::Repouso; }
    // The name to ask about before deleting, or the warning when no row is selected.
    Aviso PedeExclusao(int linha, QString &nome) const;
    Aviso Exclui(int linha);

    static QString texto(Aviso aviso);

private:
    Aviso grava();

    QStringList &medicos_;
    Gravador grava_;
    EstadoCadastro estado_ = EstadoCadastro::Repouso;
    QString falha_;
};

}  // namespace vk
