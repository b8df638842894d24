/*
 * Derives the screening indices from the interpolated power table. MeridianosMaisCurvos scans
 * every radial step of each half-plane's meridians for the largest positive power.
 * TBIndexes::Calcula computes I-S first and stores K and both meridians, and only then computes
 * SRAX and KISA. That order matters because KISA reads both is_ and srax_.
 */
#include "Indices.h"

#include "Arredondamento.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vk::mapa {

std::pair<std::int16_t, std::int16_t> MeridianosMaisCurvos(const TabelaPolar &tabela)
{
    // Both bests start at 0 and need a strictly larger value, so a tie keeps the earlier meridian
    // and a half-plane without a positive power reports 0.
    double melhorInferior = 0, melhorSuperior = 0;
    std::int16_t primeiro = 0, segundo = 0;
    for (int i = 1; i <= kMeridianos; ++i) {
        // Meridians 1..10, 171..190 and 351..360 belong to neither half-plane.
        const bool inferior = i > 10 && i <= 170;
        const bool superior = i > 190 && i <= 350;
        if (!inferior && !superior) continue;
        for (int j = 0; j < kPassosRadiais; ++j) {
            const double v = tabela.Dioptria[i - 1][j];
            if (inferior && v > 0 && v > melhorInferior) {
                melhorInferior = v;
                primeiro = static_cast<std::int16_t>(i);
            } else if (superior && v > 0 && v > melhorSuperior) {
                melhorSuperior = v;
                segundo = static_cast<std::int16_t>(i);
            }
        }
    }
    return {primeiro, segundo};
}

void TBIndexes::Calcula(const TabelaPolar &tabela, std::int16_t primeiro, double raioZona, double K,
                        std::int16_t segundo)
{
    tabela_ = &tabela;
    is_ = CalculaIS(raioZona);
    k_ = K;
    primeiro_ = primeiro;
    segundo_ = segundo;
    srax_ = CalculaSRAX();
    kisa_ = CalculaKISA();
}

RegistroIS TBIndexes::CalculaIS(double raioZona) const
{
    // A fixed 0.024 mm per step, whatever the session's factor: 1.5 mm is
    // step 62 (62.5 rounded to even).
    const int passo = ArredondaInt(raioZona / kMmPorPassoIndices);
    double somaInferior = 0, somaSuperior = 0;
    int pares = 0;
    if (passo >= 0 && passo < kPassosRadiais) {
        // Five pairs: meridians 30, 60, 90, 120 and 150 against 210..330. A pair counts only when
        // both powers are nonzero, and all five pairs give CONF 100.
        for (int meridiano = 30; meridiano <= 150; meridiano += 30) {
            const double inferior = tabela_->Dioptria[meridiano - 1][passo];
            const double superior = tabela_->Dioptria[meridiano + 180 - 1][passo];
            if (inferior != 0 && superior != 0) {
                somaInferior += inferior;
                somaSuperior += superior;
                ++pares;
            }
        }
    }
    // Without any pair the confidence still reads 20: n is raised to 1.
    const int n = pares == 0 ? 1 : pares;
    RegistroIS registro;
    // The absolute difference of the two means: 44.0 below and 45.5 above give I-S 1.5.
    registro.IS = std::fabs(somaSuperior / n - somaInferior / n);
    registro.CONF = static_cast<std::uint8_t>(ArredondaInt(n * 100.0 / 5));
    return registro;
}

std::uint8_t TBIndexes::CalculaSRAX() const
{
    const int diferenca = std::abs(primeiro_ - segundo_);
    // The angle between the meridians, folded around 180: 80 and 260 give SRAX 0, and 90 and 200
    // (110 apart) give 70.
    const int srax = diferenca <= 180 ? 180 - diferenca : diferenca - 180;
    return static_cast<std::uint8_t>(std::clamp(srax, 0, 255));
}

double TBIndexes::CalculaKISA() const
{
    // A K below 47.2 and an I-S below 1 each count as 1. For example, K 48.0, I-S 1.5 and SRAX 20
    // give 0.8 x 1.5 x 20 x 100 / 300 = 8.
    const double termoK = k_ >= 47.2 ? k_ - 47.2 : 1;
    const double termoIS = is_.IS >= 1 ? is_.IS : 1;
    // The astigmatism factor is a constant 0.5 raised to the floor of 1.
    const double termoAstigmatismo = 1;
    return termoK * termoIS * termoAstigmatismo * srax_ * 100 / 300;
}

ClasseIndice ClassificaIS(double is)
{
    // An I-S up to 0.49 is Normal, and anything above that but under 2.0 is Suspeito.
    if (is >= 2.0) return ClasseIndice::Alterado;
    if (is <= 0.49) return ClasseIndice::Normal;
    return ClasseIndice::Suspeito;
}

ClasseIndice ClassificaKISA(double kisa)
{
    // A KISA above 59 but under 100 is Suspeito.
    if (kisa >= 100) return ClasseIndice::Alterado;
    if (kisa > 59) return ClasseIndice::Suspeito;
    return ClasseIndice::Normal;
}

}  // namespace vk::mapa
