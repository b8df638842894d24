// The four maps computed from the reconstructed surface, as the map
// modules show them: one value per point of the polar table, the 15-class
// colour levels, the summary lines beside the map and, for the aberrations,
// the Zernike coefficients of both pupils.
#pragma once

#include "Elevacao.h"
#include "Superficie.h"
#include "Zernike.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vk::superficie {

enum class TipoSuperficie { Instantaneo, Elevacao, Refrativo, Aberracoes };

// What names a map module and its pages.
struct DescricaoMapa {
    const char *arquivo;      // module file name without suffix, help folder after "Ajuda"
    const char *titulo;       // window and report title, InfoMapa's description
    const char *rotuloValor;  // probe row of the value
    const char *unidade;      // "D" or "µm"
    const char *versao;
};
const DescricaoMapa &Descricao(TipoSuperficie tipo);

inline constexpr int kClasses = 15;

struct LinhaResumo {
    std::string rotulo, valor;
};

struct MapaSuperficie {
    TipoSuperficie Tipo = TipoSuperficie::Instantaneo;
    double Fator = 0;
    TabelaPolar Valores;
    int Alcance[kMeridianos];
    std::array<double, kClasses> Niveis{};  // class boundaries, ascending
    std::vector<LinhaResumo> Resumo;
    Elevacao ElevacaoAjuste;
    std::optional<Aberracoes> Pupila6, Pupila4;
    // The surface the map came from; kept so that computing the next exam
    // into the same map reuses its tables.
    std::shared_ptr<Superficie> SuperficieCalculada;
};

// Computes the map of one exam. The reason, in Portuguese, when the exam
// cannot give it (implausible powers, too few rings, no usable correction
// factor, a zone or pupil the rings do not cover).
std::optional<std::string> CalculaMapaSuperficie(TipoSuperficie tipo, const TMatrizAngAnel &MatAnel1,
                                                 const TMatrizAngAnel &MatAnel2, const TMatrizAng &MatAng,
                                                 double fator, MapaSuperficie &saida);

// The value at radial step k of meridian row m, or no value.
double ValorEm(const MapaSuperficie &mapa, int m, int k);

// Class 1..15 of a value: below Niveis[1] is 1, Niveis[k-1] <= v < Niveis[k]
// is k, from Niveis[14] up is 15.
int ClasseDoValor(const MapaSuperficie &mapa, double v);

// A value as the probe and the numeric map write it, with and without unit.
std::string TextoValor(const MapaSuperficie &mapa, double v, bool comUnidade = true);

// A number with `casas` decimals and "." as separator.
std::string Fixo(double v, int casas);

// The ophthalmic angle (counter-clockwise, 0 to 359) of data meridian row m.
int AnguloOftalmico(int m);

}  // namespace vk::superficie
