// The power table: cubic-spline interpolation of every meridian's ring
// points into TabelaPolar, the 50 x 50 surface grid and the largest power.
#pragma once

#include "Sessao.h"

#include <optional>

namespace vk::mapa {

inline constexpr int kMaxNos = VK_PONTOS_ANEL;  // knots per meridian

// The data meridian (1..360) of the direction (dx, dy) on a picture whose
// y axis points down: 360 along +x, growing clockwise on screen, 90 along
// +y (below the centre), 270 above it; the centre itself is 360. The map
// pictures and the surface grid both use it.
int MeridianoDaDirecao(double dx, double dy);

// The last valid point index of a row, limited to the 17 stored points;
// negative when the row is empty.
int UltimoIndice(const TMatrizAng &matAng, int linha);

// Second derivatives of the cubic spline through n knots (n <= kMaxNos)
// with end slopes yp1 and ypn; a slope above 0.99e30 makes that end natural.
void Spline(const double x[], const double y[], int n, double yp1, double ypn, double y2[]);

// The spline's value at t; no value when the two knots that bracket t share
// one distance (the spline is undefined there).
std::optional<double> Splint(const double xa[], const double ya[], const double y2a[], int n, double t);

// Fills sessao.Tabela from MatAnel1/MatAnel2/MatAng, one entry every
// `passo` pixels along each meridian, and counts in
// sessao.MeridianosInvalidos the meridians whose knots could not carry a
// spline (those rows stay 0, as do rows with fewer than three points).
void InterpolaMeridianos(Sessao &sessao, double passo);

// Samples sessao.Tabela on an nx x ny Cartesian grid around (xc, yc) into
// sessao.GradeSuperficie[i][j] (i along x, j along y).
void MontaGrade(Sessao &sessao, int nx, int ny, double xc, double yc);

// The largest (finite) power among all valid ring points, at least 0.
double MaiorDioptria(const TMatrizAngAnel &matAnel1, const TMatrizAng &matAng);

}  // namespace vk::mapa
