// The wizard's rules for both eyes, without a window: Executar and the step
// label clicks, the patient name and doctor checks, the layout (notes shown
// or not), the new-patient mode and the result flag. The operations of the
// steps are behind an interface: the form runs the modules, tests record.
#pragma once

#include "PassosOlho.h"

#include <QString>

#include <optional>
#include <vector>

namespace vk {

inline constexpr const char *kCamposVazios =
    "Por favor, verifique se os campos Nome do Paciente ou Responsável não estão vazios. O campo RG é opcional.";

struct ResultadoPasso {
    enum class Tipo { Sucesso, Falha, Cancelado };
    Tipo tipo = Tipo::Falha;
    QString texto;  // for the status line: what was done, or why not
    static ResultadoPasso sucesso(QString t = {}) { return {Tipo::Sucesso, std::move(t)}; }
    static ResultadoPasso falha(QString t) { return {Tipo::Falha, std::move(t)}; }
    static ResultadoPasso cancelado(QString t = {}) { return {Tipo::Cancelado, std::move(t)}; }
};

class OperacoesAssistente {
public:
    virtual ~OperacoesAssistente() = default;
    // Runs the operation of `passo` (1 to 4) for the eye.
    virtual ResultadoPasso executaPasso(Olho olho, int passo, bool novoPaciente) = 0;
    // A patient of this name is already in the exams folder.
    virtual bool pacienteExiste(const QString &) { return false; }
    // Asked before the first step of a new patient whose name is taken:
    // true adds the exams to that patient.
    virtual bool adicionaAoPacienteExistente(const QString &) { return false; }
};

class FluxoAssistente {
public:
    explicit FluxoAssistente(OperacoesAssistente &operacoes) : operacoes_(operacoes) {}

    // Each showing: both eyes at step 1, collapsed, nothing saved yet.
    void inicia(bool novoPaciente);

    enum class Efeito {
        CamposVazios,   // name or doctor empty: kCamposVazios is shown, nothing runs
        NomeInvalido,   // the name cannot be a folder: `texto` says why, nothing runs
        PacienteExiste, // new patient with a taken name, not to be added to: nothing runs
        Avancou,        // the step succeeded
        Falhou,         // the step failed: the eye stays
        Cancelado,      // the operator cancelled (the save dialog): the eye stays
        Ignorado,       // the eye is done, or the label was red
    };
    struct Resposta {
        Efeito efeito;
        QString texto;
    };

    // The step button of an eye. In new-patient mode with the name of an
    // existing patient the operator is asked first; agreeing turns the
    // opening into one for that patient.
    Resposta executa(Olho olho, const QString &paciente, const QString &medico);
    // A step label of an eye: a blue one sets the step, then runs it as the
    // step button does (the same checks of the fields come first there).
    Resposta clicaEtiqueta(Olho olho, int etiqueta, const QString &paciente, const QString &medico);

    const PassosOlho &passos(Olho olho) const { return olhos_[int(olho)]; }
    bool notasVisiveis() const { return notasVisiveis_; }
    bool salvou() const { return salvou_; }
    bool novoPaciente() const { return novoPaciente_; }
    // The eyes captured and not saved yet: closing would lose their work.
    std::vector<Olho> olhosNaoGravados() const;

private:
    // The checks of Executar that come before any step runs.
    static std::optional<Resposta> recusaCampos(const QString &paciente, const QString &medico);

    OperacoesAssistente &operacoes_;
    PassosOlho olhos_[2];
    bool notasVisiveis_ = false;
    bool salvou_ = false;
    bool novoPaciente_ = false;
};

}  // namespace vk
