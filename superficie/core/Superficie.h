// The anterior corneal surface reconstructed from one exam's ring data
// (axial powers in MatAnel1, image distances in MatAnel2, the instrument's
// millimetres per pixel), meridian by meridian. See README.md for the model.
#pragma once

#include "vkmodulo.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace vk::superficie {

inline constexpr int kMeridianos = VK_MERIDIANOS;
inline constexpr int kPassos = 301;  // radial steps 0..300, one frontal-image pixel each
inline constexpr double kConstanteCeratometrica = 337.5;
inline constexpr double kIndiceCornea = 1.376;
inline constexpr double kSemValor = std::numeric_limits<double>::quiet_NaN();

inline bool TemValor(double v) { return !std::isnan(v); }

// A value per meridian row (data meridian m + 1, clockwise on the screen
// from the right) and per radial step k (k pixels, k x Fator mm from the
// centre); kSemValor where the meridian has no data.
class TabelaPolar {
public:
    TabelaPolar() : v_(static_cast<size_t>(kMeridianos) * kPassos, kSemValor) {}
    double &operator()(int m, int k) { return v_[static_cast<size_t>(m) * kPassos + k]; }
    double operator()(int m, int k) const { return v_[static_cast<size_t>(m) * kPassos + k]; }
    // The kPassos values of meridian row m.
    double *Linha(int m) { return v_.data() + static_cast<size_t>(m) * kPassos; }
    const double *Linha(int m) const { return v_.data() + static_cast<size_t>(m) * kPassos; }
    // Linear interpolation along the meridian at a fractional step; no value
    // when either neighbour has none.
    double Em(int m, double passo) const;
    void Limpa() { std::fill(v_.begin(), v_.end(), kSemValor); }

private:
    std::vector<double> v_;
};

struct Superficie {
    double Fator = 0;                     // mm per step
    int Alcance[kMeridianos]{};           // last step with data, -1: none
    TabelaPolar Seno;                     // sin(phi) of the surface normal
    TabelaPolar Altura;                   // sag from the apex plane, mm (into the eye)
    TabelaPolar Instantanea;              // K_t = d(rho K_a)/d rho, D
    TabelaPolar Axial;                    // K_a from the same profile, D
    int MeridianosUsados = 0;
    double ApiceAxial = 0;                // K at the apex, mean over meridians, D
};

// Reconstructs the surface. The reason, in Portuguese, when the exam cannot
// give one: no usable correction factor, or fewer than 180 meridians with
// three usable rings.
std::optional<std::string> ReconstroiSuperficie(const TMatrizAngAnel &MatAnel1, const TMatrizAngAnel &MatAnel2,
                                                const TMatrizAng &MatAng, double fator, Superficie &saida);

// The data meridian row and the radial distance (mm) of a point given in
// millimetres on the map as shown (x to the right, y upward).
struct Polar {
    int linha;
    double raio;
};
Polar PolarDe(double xMm, double yMm);

}  // namespace vk::superficie
