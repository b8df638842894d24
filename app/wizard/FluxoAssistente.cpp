/*
 * Runs the wizard's step logic for both eyes. executa checks the fields, settles a taken name in
 * new-patient mode, then runs the eye's current step through OperacoesAssistente and advances the
 * eye on success. clicaEtiqueta first moves an eye back to a label's step and then goes through
 * executa. The notes, saved and new-patient flags are shared by both eyes, and inicia resets them
 * with both eyes at each showing.
 */
#include "FluxoAssistente.h"

#include "NomePaciente.h"

namespace vk {

void FluxoAssistente::inicia(bool novoPaciente)
{
    for (PassosOlho &o : olhos_) o.reinicia();
    notasVisiveis_ = false;
    salvou_ = false;
    novoPaciente_ = novoPaciente;
}

std::optional<FluxoAssistente::Resposta> FluxoAssistente::recusaCampos(const QString &paciente, const QString &medico)
{
    // These checks run before anything changes: an empty field or an invalid name returns without
    // touching the eye or calling an operation.
    if (paciente.isEmpty() || medico.isEmpty()) return Resposta{Efeito::CamposVazios, QString::fromUtf8(kCamposVazios)};
    if (auto problema = ProblemaNomePaciente(paciente)) return Resposta{Efeito::NomeInvalido, *problema};
    return std::nullopt;
}

FluxoAssistente::Resposta FluxoAssistente::executa(Olho olho, const QString &paciente, const QString &medico)
{
    if (auto recusa = recusaCampos(paciente, medico)) return *recusa;

    PassosOlho &passos = olhos_[int(olho)];
    const int passo = passos.passo();
    // A finished eye is left alone, so further clicks after its save run nothing.
    if (passo == kConcluido) return {Efeito::Ignorado, {}};
    // The question is asked only in new-patient mode. Declining returns PacienteExiste with
    // nothing run, while agreeing clears the mode, so the other eye is not asked again and its
    // steps run as for an existing patient.
    if (novoPaciente_ && operacoes_.pacienteExiste(paciente)) {
        if (!operacoes_.adicionaAoPacienteExistente(paciente))
            return {Efeito::PacienteExiste,
                    QStringLiteral("O paciente \"%1\" já existe: escolha outro nome para o novo paciente.").arg(paciente)};
        novoPaciente_ = false;
    }

    const ResultadoPasso r = operacoes_.executaPasso(olho, passo, novoPaciente_);
    // The notes are shown once the map was looked at, also when its module
    // could not be loaded.
    if (passo == kVisualizar) notasVisiveis_ = true;
    switch (r.tipo) {
    case ResultadoPasso::Tipo::Sucesso:
        passos.avanca();
        // After a save the patient's folder exists, so the mode drops to existing patient for the
        // other eye, and the notes hide again until that eye's map is looked at.
        if (passo == kGravar) {
            salvou_ = true;
            novoPaciente_ = false;
            notasVisiveis_ = false;
        }
        return {Efeito::Avancou, r.texto};
    case ResultadoPasso::Tipo::Cancelado:
        return {Efeito::Cancelado, r.texto};
    case ResultadoPasso::Tipo::Falha:
        break;
    }
    // A failed save keeps the notes on screen with everything else of the
    // eye, so that the operator can try again.
    return {Efeito::Falhou, r.texto};
}

FluxoAssistente::Resposta FluxoAssistente::clicaEtiqueta(Olho olho, int etiqueta, const QString &paciente,
                                                         const QString &medico)
{
    // volta refuses a label that is not available, which gives Ignorado. Otherwise the eye is set
    // back, and the same field checks as for the step button then apply.
    if (!olhos_[int(olho)].volta(etiqueta)) return {Efeito::Ignorado, {}};
    return executa(olho, paciente, medico);
}

std::vector<Olho> FluxoAssistente::olhosNaoGravados() const
{
    std::vector<Olho> olhos;
    for (Olho o : {Olho::Direito, Olho::Esquerdo}) {
        const int passo = olhos_[int(o)].passo();
        // An eye still at the capture step or before it has nothing to lose, and a finished eye
        // was saved, so only the eyes between the two are reported.
        if (passo > kDigitalizar && passo < kConcluido) olhos.push_back(o);
    }
    return olhos;
}

}  // namespace vk
