#include "AbreAssistente.h"

#include "Programa.h"
#include "TfrmDica.h"
#include "TfrmWizard.h"

namespace vk {

std::optional<QString> AbreAssistente(Programa &programa, QWidget *pai, bool novoPaciente, const QString &paciente)
{
    std::optional<QString> salvo;
    auto abre = [&](QWidget *paiAssistente) {
        TfrmWizard assistente(programa, novoPaciente, paciente, paiAssistente);
        assistente.exec();
        if (assistente.salvou()) salvo = assistente.paciente();
        return assistente.fechouPeloBotao();
    };
    const bool comAviso = programa.ini() != nullptr && programa.ini()->leInteiro("OPCOES", "DICAS", 0) == 0;
    if (!comAviso) {
        abre(pai);
        return salvo;
    }
    // However the wizard was closed, the notice under it goes too: left on
    // screen its "&OK" would open a second wizard.
    TfrmDica aviso([&](TfrmDica *dica) {
        abre(dica);
        dica->accept();
    }, pai);
    aviso.exec();
    return salvo;
}

}  // namespace vk
