// Keratoconus screening values from the power table: I-S with its
// confidence CONF, the skew SRAX between the steepest meridians of the two
// half-planes, and KISA.
#pragma once

#include "Sessao.h"

#include <cstdint>
#include <utility>

namespace vk::mapa {

inline constexpr double kRaioZonaIndices = 1.5;  // mm
inline constexpr double kMmPorPassoIndices = 0.024;

// The steepest data meridian below the horizontal (11..170) and above it
// (191..350) over the whole table; 0 for a half-plane without any value.
std::pair<std::int16_t, std::int16_t> MeridianosMaisCurvos(const TabelaPolar &tabela);

struct RegistroIS {
    double IS = 0;
    std::uint8_t CONF = 0;  // percent of the five sample pairs that had data
};

class TBIndexes {
public:
    // Computes I-S, SRAX and KISA. K is the central power (D).
    void Calcula(const TabelaPolar &tabela, std::int16_t primeiro, double raioZona, double K, std::int16_t segundo);

    RegistroIS LeIS() const { return is_; }
    double LeKISA() const { return kisa_; }
    std::uint8_t SRAX() const { return srax_; }
    double K() const { return k_; }
    std::int16_t PrimeiroMeridiano() const { return primeiro_; }
    std::int16_t SegundoMeridiano() const { return segundo_; }

private:
    RegistroIS CalculaIS(double raioZona) const;
    std::uint8_t CalculaSRAX() const;
    double CalculaKISA() const;

    const TabelaPolar *tabela_ = nullptr;
    std::uint8_t srax_ = 0;
    RegistroIS is_;
    double kisa_ = 0;
    double k_ = 0;
    std::int16_t primeiro_ = 0, segundo_ = 0;
};

// Screening classes behind the colours of the strip and the report.
enum class ClasseIndice { Normal, Suspeito, Alterado };
ClasseIndice ClassificaIS(double is);
ClasseIndice ClassificaKISA(double kisa);

}  // namespace vk::mapa
