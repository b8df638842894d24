// The state of one map session: what one ProcessaMapa or Visualizar call
// computes from one exam. Plain C++, no Qt: every layer above reads it.
#pragma once

#include "ReservaBlocos.h"
#include "vkmodulo.h"

#include <array>
#include <cstdint>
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

inline constexpr int kClassesPadrao = 15;
inline constexpr int kClassesAbsolutas = 25;

struct EscalaPadrao {
    std::array<double, kClassesPadrao> NiveisPadrao{};
    std::array<double, kClassesPadrao> RaiosPadrao{};
    double EscMaximo = 0, EscMinimo = 0, EscCentral = 0, EscIncremento = 0;
    bool EscPersonalizada = false;
    // Texts of the custom-scale edits (maximum, minimum, centre, step): read
    // when EscPersonalizada is set, rewritten by every MontaEscalaPadrao.
    std::string edtEscAxialMax = "52,00";
    std::string edtEscAxialMin = "35,00";
    std::string edtEscAxialCen = "43,50";
    std::string edtEscAxialInc = "1.36";
};

// Threshold slider: integer positions in half dioptres, and the smallest and
// largest ring power it starts from. Min/Max/Position keep their values from
// one drawing of the pages to the next, as a slider control would.
struct SliderLimiar {
    double MinLimiar = 1000, MaxLimiar = 0;
    int Min = 0, Max = 10, Position = 0;
};

// ---- Keratometry and indices ----------------------------------------------
inline constexpr int kZonas = 3;
inline constexpr double kRaiosZona[kZonas] = {1.5, 2.5, 3.5};  // mm
inline constexpr const char *kTextosZona[kZonas] = {"3", "5", "7"};
inline constexpr const char *kDadosInsuficientes = "Dados Insuficiente";

// One zone's keratometry; Valido is false when the zone had too little data
// (its labels then read "Dados Insuficiente" and no axis is drawn).
struct ResultadoCeratometria {
    double KCurvo = 0, KPlano = 0;
    double RaioCurvo = 0, RaioPlano = 0;
    double DeltaDioptria = 0, DeltaRaio = 0;
    int EixoCurvo = 0, EixoPlano = 0;
    bool Valido = false;
};

// Texts of lblMaisCurvo, lblMaisPlano and lblDif (or their 2 / 3 variants).
struct RotulosZona {
    std::string MaisCurvo, MaisPlano, Dif;
};

// Texts of lblDiopCentral, lblRaioCentral and lblMaiorDioptria.
struct TextosCentrais {
    std::string DiopCentral, RaioCentral, MaiorDioptria;
};

struct ResultadoIndices {
    bool Calculado = false;
    std::int16_t PrimeiroMeridiano = 0, SegundoMeridiano = 0;
    double IS = 0;
    std::uint8_t CONF = 0;
    std::uint8_t SRAX = 0;
    double KISA = 0;
    double K = 0;  // central power the KISA used
};

enum class Modulo { Axial, Tangencial };

struct Sessao {
    // Sessions (2 MB each) come from a small reserve of freed ones: the
    // multi-exam computations make several in a row.
    static void *operator new(std::size_t tamanho)
    {
        return tamanho == sizeof(Sessao) ? Reserva::Toma() : ::operator new(tamanho);
    }
    static void operator delete(void *bloco, std::size_t tamanho) noexcept
    {
        if (tamanho == sizeof(Sessao)) Reserva::Devolve(bloco);
        else ::operator delete(bloco);
    }

    Modulo ModuloMapa = Modulo::Axial;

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
    int MeridianosInvalidos = 0;  // meridians left unwritten: unusable knot distances

    // Colour scales.
    EscalaPadrao Escala;
    std::array<CorRGB, kClassesPadrao> PaletaPadrao{};
    std::array<CorRGB, kClassesAbsolutas> PaletaAbsoluta{};
    std::array<double, kClassesAbsolutas> NiveisAbsolutos{};
    std::array<double, kClassesAbsolutas> RaiosAbsolutos{};
    int ClassePadraoAtual = 0;
    int ClasseAbsolutaAtual = 0;
    SliderLimiar Limiar;

    // Keratometry: the 3, 5 and 7 mm zones in this order.
    std::array<ResultadoCeratometria, kZonas> Ceratometria{};
    std::array<RotulosZona, kZonas> Rotulos{};
    std::string Aviso;  // lblAviso: which keratometry the labels show
    TextosCentrais Centrais;

    // Keratoconus indices (axial module only).
    ResultadoIndices Indices;

private:
    // Enough for a progression of a dozen visits kept for their maps.
    using Reserva = ReservaBlocos<Sessao, 12>;
};

}  // namespace vk::mapa
