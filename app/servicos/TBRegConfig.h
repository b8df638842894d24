// Guard of the user's regional number and date values: reads them, imposes
// the program's for the run, and writes the user's back at the end.
#pragma once

#include "Regional.h"

#include <array>
#include <optional>
#include <string>

class QWidget;

namespace vk {

inline constexpr std::array<const char *, 6> kValoresRegionais = {"sDecimal",    "sShortDate", "sThousand",
                                                                  "sTimeFormat", "s1159",      "s2359"};

// One value per name of kValoresRegionais, in that order; nothing = absent.
using ConjuntoRegional = std::array<std::optional<std::string>, 6>;

// "." decimal, "dd/mm/yyyy" date, "," thousands, the given short time
// pattern, no AM/PM texts.
ConjuntoRegional ValoresPrograma(const std::string &formatoHoraCurta);

class TBRegConfig {
public:
    explicit TBRegConfig(ArmazemRegional &armazem);

    // Reads the six current values. When the store cannot be opened or a
    // value cannot be read, "Problemas ao ler registro" is shown and false
    // returned; the guard then never writes, since it could not give back
    // what it did not read.
    bool LeConfiguracao(QWidget *pai = nullptr);
    void DefineConfiguracao(const ConjuntoRegional &valores);
    bool AplicaConfiguracao();
    // Writes back what was read, an absent value as absent; only after an
    // application, and once.
    bool RestauraConfiguracao();

    const ConjuntoRegional &salvos() const { return salvos_; }

private:
    bool escreve(const ConjuntoRegional &valores);

    ArmazemRegional &armazem_;
    ConjuntoRegional salvos_{};
    ConjuntoRegional aplicar_{};
    bool lido_ = false;
    bool aplicado_ = false;
};

}  // namespace vk
