// Corneal aberrations: the wavefront (n - 1) x elevation fitted with
// Zernike polynomials, OSA/ANSI single index j = (n (n + 2) + m) / 2,
// normalised so that each has unit RMS over the pupil. Sign: a part of the
// cornea in front of the sphere (positive elevation) puts more cornea in
// the light's path and delays the wavefront there, so W = -(n - 1) x
// elevation; an inferior cone then gives the negative vertical coma
// clinicians expect, and the coma axis points at the cone.
#pragma once

#include "Elevacao.h"

#include <array>
#include <optional>
#include <string>

namespace vk::superficie {

inline constexpr int kOrdemZernike = 6;
inline constexpr int kTermosZernike = (kOrdemZernike + 1) * (kOrdemZernike + 2) / 2;  // 28
inline constexpr int kIndiceEsferica = 12;                                            // Z(4,0)
inline constexpr int kIndiceComaVertical = 7, kIndiceComaHorizontal = 8;              // Z(3,-1), Z(3,1)

struct OrdemFrequencia {
    int n, m;
};
OrdemFrequencia OrdemDoIndice(int j);

// Z_j at the normalised radius r (0..1) and the angle theta (radians,
// counter-clockwise from the right of the map as shown).
double Zernike(int j, double r, double theta);
// All 28 at once.
void ZernikeTodos(double r, double theta, double saida[kTermosZernike]);

struct Aberracoes {
    double Diametro = 0;                              // pupil, mm, centred on the corneal vertex
    std::array<double, kTermosZernike> Coeficientes{};  // µm
    double RMSAltaOrdem = 0;                          // orders 3 to 6, µm
    double RMSTotal = 0;                              // orders 1 to 6 (no piston), µm
    double Esferica = 0;                              // Z(4,0), µm
    double Coma = 0;                                  // sqrt(Z(3,-1)^2 + Z(3,1)^2), µm
    double EixoComa = 0;                              // degrees, counter-clockwise from the right
};

// The fit over the pupil of the given diameter. The reason when the
// elevation does not cover it.
std::optional<std::string> CalculaAberracoes(const Superficie &superficie, const Elevacao &elevacao,
                                             double diametro, double indice, Aberracoes &saida);

// The wavefront the coefficients describe at (x, y) mm, µm; no value
// outside the pupil.
double FrenteDeOnda(const Aberracoes &a, double xMm, double yMm, bool soAltaOrdem);

// Along one direction theta the wavefront is a polynomial of the normalised
// radius: its coefficients of u^0..u^6, for maps that walk a meridian.
std::array<double, kOrdemZernike + 1> FrenteDeOndaNoMeridiano(const Aberracoes &a, double theta, bool soAltaOrdem);

}  // namespace vk::superficie
