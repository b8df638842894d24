// The state of one map session: what one ProcessaMapa or Visualizar call
// computes from one exam. Plain C++, no Qt: every layer above reads it.
#pragma once

#include "vkmodulo.h"

#include <array>
#include <string>
#include <vector>

namespace vk::mapa {

inline constexpr int kMeridianos = 360;
inline constexpr int kPassosRadiais = 301;  // radial distances 0..300 px
inline constexpr int kGrade = 50;
inline constexpr double kConstanteCeratometrica = 337.5;

// Power (D, two decimals) and radius (mm) at every whole-pixel distance of
// every meridian; a Dioptria of 0 means no value.
struct TabelaPolar {
    double Dioptria[kMeridianos][kPassosRadiais];
    double Raio[kMeridianos][kPassosRadiais];
};

// ---- Colour scales (standard and absolute) -------------------------------
struct CorRGB {
    int r = 0, g = 0, b = 0;
};

struct EscalaPadrao {
    std::array<double, 15> NiveisPadrao{};
    std::array<double, 15> RaiosPadrao{};
    double EscMaximo = 0, EscMinimo = 0, EscCentral = 0, EscIncremento = 0;
    bool EscPersonalizada = false;
    double CentralPersonalizada = 0, IncrementoPersonalizado = 0;
};

struct Sessao {
    // Copies of the call's arguments.
    TMatrizAngAnel MatAnel1{};
    TMatrizAngAnel MatAnel2{};
    TMatrizAng MatAng{};
    int CentroX = 0, CentroY = 0;  // rounded, ties to even
    TPupila Pupila{};              // zero unless left + top > 0
    int Tipo = 0;                  // model code, truncated
    double FatorCorrecao = 0;      // mm per frontal-image pixel
    std::vector<std::string> Cabecalho;

    // Curvature computation.
    TabelaPolar Tabela{};
    double GradeSuperficie[kGrade][kGrade]{};
    double MaiorDioptria = 0;
    int MeridianosInvalidos = 0;  // meridians left unwritten (equal knot distances)

    // Colour scales.
    EscalaPadrao Escala;
    int ClassePadraoAtual = 0;
    int ClasseAbsolutaAtual = 0;

    // Keratometry and indices: added by their own headers' structs below
    // as they are built.
};

}  // namespace vk::mapa
