/*
 * Implements the regional guard. LeConfiguracao saves the six current values, DefineConfiguracao
 * stores the set to impose, and AplicaConfiguracao writes that set. RestauraConfiguracao writes
 * the saved values back. The flags lido_ and aplicado_ gate every write.
 */
#include "TBRegConfig.h"

#include "Dialogos.h"

namespace vk {

ConjuntoRegional ValoresPrograma(const std::string &formatoHoraCurta)
{
    return {std::string("."), std::string("dd/mm/yyyy"), std::string(","), formatoHoraCurta, std::string(),
            std::string()};
}

TBRegConfig::TBRegConfig(ArmazemRegional &armazem) : armazem_(armazem) {}

bool TBRegConfig::LeConfiguracao(QWidget *pai)
{
    lido_ = armazem_.abre();
    // Reading stops at the first failure. Any failure empties salvos_, so nothing partial is ever
    // restored.
    for (size_t i = 0; lido_ && i < kValoresRegionais.size(); ++i) lido_ = armazem_.le(kValoresRegionais[i], salvos_[i]);
    if (!lido_) {
        salvos_ = {};
        dialogos().mensagem(pai, QStringLiteral("Problemas ao ler registro"), QStringLiteral("ERRO"), Icone::Erro);
    }
    return lido_;
}

void TBRegConfig::DefineConfiguracao(const ConjuntoRegional &valores)
{
    aplicar_ = valores;
}

bool TBRegConfig::escreve(const ConjuntoRegional &valores)
{
    bool tudo = true;
    // The write comes before the && so every value is attempted even after one fails.
    for (size_t i = 0; i < kValoresRegionais.size(); ++i) tudo = armazem_.escreve(kValoresRegionais[i], valores[i]) && tudo;
    return tudo;
}

bool TBRegConfig::AplicaConfiguracao()
{
    if (!lido_) return false;
    // The flag is set before writing, so even a partly failed write is restored at the end.
    aplicado_ = true;
    return escreve(aplicar_);
}

bool TBRegConfig::RestauraConfiguracao()
{
    if (!aplicado_) return false;
    aplicado_ = false;
    return escreve(salvos_);
}

}  // namespace vk
