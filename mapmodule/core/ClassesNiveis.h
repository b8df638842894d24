// The class of many values on one set of levels, for the pixel loops of the
// maps (about 200 000 powers per picture).
#pragma once

#include "Escalas.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vk::mapa {

// Class 1..n of a value on levels L[0..n-1], as ClasseNosNiveis gives it,
// for any double on any levels, in at most n comparisons. Table powers have
// two decimals, so between the second and the last level the class of
// every hundredth is kept; any other value, or levels that descend or lie
// beyond any power, are classified by comparison.
template <int n>
class ClassesDosNiveis {
public:
    explicit ClassesDosNiveis(const double *niveis)
    {
        for (int i = 0; i < n; ++i) niveis_[i] = niveis[i];
        for (int i = 1; i < n; ++i) crescente_ = crescente_ && niveis_[i - 1] <= niveis_[i];
        if (!crescente_) return;
        const double baixo = std::floor(niveis_[1] * 100) - 1, alto = std::ceil(niveis_[n - 1] * 100) + 1;
        // Only where the hundredths are exact whole numbers, counted by an
        // integer: far out a double plus 1 is the same double. NaN or
        // infinite levels fail the test too.
        if (!(baixo >= -kCentesimoExtremo && alto <= kCentesimoExtremo && alto - baixo < kCentesimosMaximos))
            return;
        baixo_ = baixo;
        alto_ = alto;
        const auto quantidade = static_cast<std::size_t>(alto - baixo) + 1;
        centesimos_.reserve(quantidade);
        for (std::size_t i = 0; i < quantidade; ++i) {
            const double v = (baixo + static_cast<double>(i)) / 100.0;
            centesimos_.push_back({v, static_cast<std::uint8_t>(Compara(v))});
        }
    }

    int operator()(double v) const
    {
        if (!centesimos_.empty()) {
            const double q = v * 100.0;
            if (q < baixo_) return 1;  // below the second level
            if (q > alto_) return n;   // above the last level
            if (q >= baixo_) {
                // Nearest hundredth by truncation of a non-negative offset
                // (a library call to lrint would cost more than the lookup).
                const Centesimo &c = centesimos_[static_cast<std::size_t>(q - baixo_ + 0.5)];
                if (c.valor == v) return c.classe;
            }
        }
        return Compara(v);
    }

    // How many hundredths the table holds (0: every value is compared).
    std::size_t Centesimos() const { return centesimos_.size(); }

    // A table of at most 400 D of hundredths, for levels within 10^7 D.
    static constexpr std::size_t kCentesimosMaximos = 40000;
    static constexpr double kCentesimoExtremo = 1e9;

private:
    // On non-descending levels the class is one plus the number of levels
    // L[1..n-1] at or below v; otherwise the rule applied as written.
    int Compara(double v) const
    {
        if (!crescente_) return ClasseNosNiveis(niveis_, n, v);
        int classe = 1;
        for (int i = 1; i < n; ++i) classe += v >= niveis_[i];
        return classe;
    }

    struct Centesimo {
        double valor;
        std::uint8_t classe;
    };
    double niveis_[n];
    bool crescente_ = true;
    double baixo_ = 0, alto_ = -1;
    std::vector<Centesimo> centesimos_;  // from the hundredth baixo_ on
};

}  // namespace vk::mapa
