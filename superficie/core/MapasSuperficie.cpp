/*
 * Computes the four surface maps of one exam. CalculaMapaSuperficie resets the map, rejects
 * implausible ring powers, reconstructs the surface into the kept Superficie and then dispatches
 * on the type. The instantaneous and refractive maps come straight from the surface; elevation and
 * aberrations first need CalculaElevacao's fit in m.ElevacaoAjuste, which MapaElevacao copies and
 * MapaAberracoes hands to the Zernike fit. Each map fills Valores and Alcance, then its colour
 * levels from area-weighted statistics over a zone, then its summary lines.
 */
#include "MapasSuperficie.h"

#include "Refrativo.h"
#include "vkplausibilidade.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vk::superficie {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRaioCentral = 1.5;  // mm: the 3 mm zone
constexpr double kRaioEscala = 4.0;   // mm: the zone the colour levels cover

// Descricao indexes this table by the enum's value, so the rows must stay in TipoSuperficie's
// order.
const DescricaoMapa kDescricoes[] = {
    {"Instantaneo", "Mapa Instantâneo", "Dioptria:", "D", "1.0.0.0"},
    {"Elevacao", "Mapa de Elevação", "Elevação:", "µm", "1.0.0.0"},
    {"Refrativo", "Mapa Refrativo", "Dioptria:", "D", "1.0.0.0"},
    {"Aberracoes", "Aberrações Corneanas", "Frente de onda:", "µm", "1.0.0.0"},
};

// The smallest step of the list whose seven classes either side of the
// centre reach `alcance`; the largest when none does.
double Passo(double alcance, std::initializer_list<double> passos)
{
    // For example, a reach of 3.2 D: 7 x 0.25 = 1.75 falls short and 7 x 0.5 = 3.5 covers it, so
    // the step is 0.5.
    for (const double p : passos)
        if (7 * p >= alcance) return p;
    return *(passos.end() - 1);
}

void NiveisCentrados(MapaSuperficie &m, double centro, double passo)
{
    // Niveis[7] is the centre; Niveis[0] and Niveis[14] lie seven steps below and above it.
    for (int i = 0; i < kClasses; ++i) m.Niveis[i] = centro + (i - 7) * passo;
}

struct Estatistica {
    // The extremes start out of range so the first value replaces both; with no value in the zone
    // they stay there and mMax, kMax stay -1.
    double minimo = 1e300, maximo = -1e300, soma = 0, peso = 0;
    int mMax = -1, kMax = -1;
    double Media() const { return peso > 0 ? soma / peso : 0; }
};

Estatistica Estatisticas(const TabelaPolar &valores, const int *alcance, double fator, double raio)
{
    Estatistica e;
    // The 1e-9 keeps a radius such as 1.5 over a factor of 0.1 at 15 steps rather than 14.999...
    // floored to 14; the cap keeps k inside the table.
    const int passos = static_cast<int>(std::min<double>(kPassos - 1, std::floor(raio / fator + 1e-9)));
    for (int r = 0; r < kMeridianos; ++r)
        for (int k = 0; k <= std::min(passos, alcance[r]); ++k) {
            const double v = valores(r, k);
            if (!TemValor(v)) continue;
            e.minimo = std::min(e.minimo, v);
            if (v > e.maximo) {
                e.maximo = v;
                e.mMax = r;
                e.kMax = k;
            }
            // A step at radius k stands for a ring whose area grows with k.
            const double w = std::max(k, 1);  // area weight; the centre counts as one step
            e.soma += w * v;
            e.peso += w;
        }
    return e;
}

Estatistica Estatisticas(const MapaSuperficie &m, double raio) { return Estatisticas(m.Valores, m.Alcance, m.Fator, raio); }

std::string Dioptrias(double v) { return Fixo(v, 2) + " D"; }
std::string Micrometros(double v, int casas = 2) { return Fixo(v, casas) + " µm"; }

std::string Posicao(const MapaSuperficie &m, int linha, int k)
{
    return std::to_string(AnguloOftalmico(linha)) + "º, " + Fixo(k * m.Fator, 2) + " mm";
}

// Levels for maps in dioptres: centred on the mean of the central zone
// (rounded to a quarter dioptre), the step covering the 8 mm zone.
void NiveisDioptria(MapaSuperficie &m)
{
    const Estatistica central = Estatisticas(m, kRaioCentral), zona = Estatisticas(m, kRaioEscala);
    // For example, a mean of 43.37 D gives 173.48 quarters, rounded to 173, so the centre is 43.25
    // D.
    const double centro = std::round(central.Media() * 4) / 4;
    // The farther of the zone's two extremes from the centre sets the reach that Passo must cover.
    const double alcance = std::max(zona.maximo - centro, centro - zona.minimo);
    NiveisCentrados(m, centro, Passo(alcance, {0.25, 0.5, 1.0, 1.5, 2.0, 2.5, 5.0, 10.0}));
}

// Levels for maps in micrometres: centred on 0.
void NiveisMicrometro(MapaSuperficie &m, double raio, std::initializer_list<double> passos)
{
    const Estatistica e = Estatisticas(m, raio);
    // Symmetric about zero, so the larger magnitude of the two extremes sets the step.
    NiveisCentrados(m, 0, Passo(std::max(std::abs(e.maximo), std::abs(e.minimo)), passos));
}

void CopiaAlcance(MapaSuperficie &m, const Superficie &s, double raioMaximo = 1e9)
{
    // The default radius caps only at the table's last step; meridians with Alcance -1 keep -1.
    const int limite = static_cast<int>(std::min<double>(kPassos - 1, std::floor(raioMaximo / s.Fator + 1e-9)));
    for (int r = 0; r < kMeridianos; ++r) m.Alcance[r] = std::min(s.Alcance[r], limite);
}

void MapaInstantaneo(MapaSuperficie &m, const Superficie &s)
{
    m.Valores = s.Instantanea;
    CopiaAlcance(m, s);
    NiveisDioptria(m);
    const Estatistica e = Estatisticas(m, kRaioEscala);
    m.Resumo = {{"K no ápice:", Dioptrias(s.ApiceAxial)},
                {"Média 3 mm:", Dioptrias(Estatisticas(m, kRaioCentral).Media())},
                {"Maior K (8 mm):", Dioptrias(e.maximo)},
                {"Posição do maior:", Posicao(m, e.mMax, e.kMax)},
                {"Menor K (8 mm):", Dioptrias(e.minimo)}};
}

void MapaElevacao(MapaSuperficie &m, const Superficie &s)
{
    // Relies on CalculaMapaSuperficie having filled ElevacaoAjuste with CalculaElevacao
    // beforehand; the statistics cover only the zone the fit used.
    const AjusteElevacao &a = m.ElevacaoAjuste.Ajuste;
    m.Valores = m.ElevacaoAjuste.Micrometros;  // a copy into the kept table
    CopiaAlcance(m, s);
    NiveisMicrometro(m, a.DiametroUsado / 2, {0.5, 1, 2, 2.5, 5, 10, 20, 50, 100});
    const Estatistica e = Estatisticas(m, a.DiametroUsado / 2);
    m.Resumo = {{"Esfera de referência:", Fixo(a.RaioEsfera, 2) + " mm (" + Dioptrias(kConstanteCeratometrica / a.RaioEsfera) + ")"},
                {"Zona de ajuste:", Fixo(a.DiametroUsado, 2) + " mm"},
                {"Asfericidade Q:", Fixo(a.Q, 2)},
                {"Raio apical (cônica):", Fixo(a.RaioConica, 2) + " mm"},
                {"Maior elevação:", Micrometros(e.maximo, 1) + " (" + Posicao(m, e.mMax, e.kMax) + ")"},
                {"Menor elevação:", Micrometros(e.minimo, 1)}};
}

void MapaRefrativo(MapaSuperficie &m, const Superficie &s)
{
    // The map holds the marginal power; the summary sets it beside the paraxial power derived from
    // the axial table.
    PotenciaRefrativa(s, kIndiceCornea, true, m.Valores);
    CopiaAlcance(m, s);
    NiveisDioptria(m);
    // The paraxial power is the axial power times (n - 1) / 0.3375.
    const double paraxialPorAxial = (kIndiceCornea - 1) * 1000.0 / kConstanteCeratometrica;
    // The paraxial means use the surface's axial table limited by the map's own Alcance.
    const auto paraxial = [&](double raio) {
        return paraxialPorAxial * Estatisticas(s.Axial, m.Alcance, m.Fator, raio).Media();
    };
    m.Resumo = {{"Ápice (paraxial):", Dioptrias(paraxialPorAxial * s.ApiceAxial)},
                {"Zona 3 mm, paraxial:", Dioptrias(paraxial(kRaioCentral))},
                {"Zona 3 mm, marginal:", Dioptrias(Estatisticas(m, kRaioCentral).Media())},
                {"Zona 6 mm, paraxial:", Dioptrias(paraxial(3.0))},
                {"Zona 6 mm, marginal:", Dioptrias(Estatisticas(m, 3.0).Media())},
                {"Índice de refração:", Fixo(kIndiceCornea, 3)}};
}

void ResumoPupila(std::vector<LinhaResumo> &resumo, const std::optional<Aberracoes> &a, const char *pupila)
{
    // Produces a suffix such as " (6 mm):" for every line of that pupil.
    const std::string p = std::string(" (") + pupila + " mm):";
    if (!a) {
        resumo.push_back({std::string("Pupila de ") + pupila + " mm:", "sem dados"});
        return;
    }
    resumo.push_back({"RMS alta ordem" + p, Micrometros(a->RMSAltaOrdem, 3)});
    resumo.push_back({"Esférica Z(4,0)" + p, Micrometros(a->Esferica, 3)});
    // Below a nanometre the coma has no direction worth showing.
    const std::string eixo = a->Coma < 0.001 ? "" : " a " + std::to_string(std::lround(a->EixoComa) % 360) + "º";
    resumo.push_back({"Coma" + p, Micrometros(a->Coma, 3) + eixo});
}

std::optional<std::string> MapaAberracoes(MapaSuperficie &m, const Superficie &s)
{
    // A pupil is stored only when CalculaAberracoes's result tests false; otherwise it stays reset
    // from CalculaMapaSuperficie.
    for (const double diametro : {6.0, 4.0}) {
        Aberracoes a;
        if (!CalculaAberracoes(s, m.ElevacaoAjuste, diametro, kIndiceCornea, a))
            (diametro == 6.0 ? m.Pupila6 : m.Pupila4) = a;
    }
    // The 6 mm pupil is shown when available; the 4 mm one only as fallback.
    const std::optional<Aberracoes> &mostrada = m.Pupila6 ? m.Pupila6 : m.Pupila4;
    if (!mostrada)
        return std::string("Os dados do exame não cobrem a pupila de 4 mm: não é possível calcular as aberrações.");
    // The map: the higher orders of the wavefront over the larger pupil.
    const double raio = mostrada->Diametro / 2;
    CopiaAlcance(m, s, raio);
    for (int r = 0; r < kMeridianos; ++r) {
        // The same angle as AnguloOftalmico, in radians: row 0 is 359 degrees.
        const double theta = (360.0 - (r + 1)) * kPi / 180;
        const auto polinomio = FrenteDeOndaNoMeridiano(*mostrada, theta, true);
        for (int k = 0; k <= m.Alcance[r]; ++k) {
            // u runs from 0 at the apex to 1 at the pupil's edge.
            const double u = k * s.Fator / raio;
            double w = 0;
            // Horner's rule: polinomio[p] is the coefficient of u to the power p.
            for (int p = kOrdemZernike; p >= 0; --p) w = w * u + polinomio[p];
            m.Valores(r, k) = w;
        }
    }
    NiveisMicrometro(m, raio, {0.05, 0.1, 0.2, 0.25, 0.5, 1, 2, 5});
    m.Resumo = {{"Mapa:", "alta ordem, pupila de " + Fixo(mostrada->Diametro, 0) + " mm"}};
    ResumoPupila(m.Resumo, m.Pupila6, "6");
    ResumoPupila(m.Resumo, m.Pupila4, "4");
    return std::nullopt;
}

}  // namespace

const DescricaoMapa &Descricao(TipoSuperficie tipo) { return kDescricoes[static_cast<int>(tipo)]; }

std::string Fixo(double v, int casas)
{
    char texto[64];
    std::snprintf(texto, sizeof texto, "%.*f", casas, v);
    std::string s = texto;
    // A locale with a decimal comma would otherwise print "1,25".
    std::replace(s.begin(), s.end(), ',', '.');  // whatever the process's locale
    // Only strings made of '-', '0' and '.' lose the sign: "-0.00" becomes "0.00", while "-0.01"
    // keeps it.
    if (s == "-0" || s.rfind("-0.", 0) == 0) {
        // "-0.00": a negative value that rounds to zero reads as zero.
        if (s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    }
    return s;
}

// Row 0 is 359 degrees and row 359 is 0; the modulo turns 360 into 0.
int AnguloOftalmico(int m) { return (360 - (m + 1)) % 360; }

std::optional<std::string> CalculaMapaSuperficie(TipoSuperficie tipo, const TMatrizAngAnel &MatAnel1,
                                                 const TMatrizAngAnel &MatAnel2, const TMatrizAng &MatAng,
                                                 double fator, MapaSuperficie &m)
{
    m.Tipo = tipo;
    m.Fator = fator;
    m.Valores.Limpa();
    // Alcance -1 marks a meridian without data, so a failure below leaves a map that ValorEm reads
    // as empty.
    std::fill(std::begin(m.Alcance), std::end(m.Alcance), -1);
    m.Resumo.clear();
    m.Pupila6.reset();
    m.Pupila4.reset();
    // Checked before any reconstruction; the message counts meridians from 1 and rings from 0.
    if (const auto ponto = vk::PrimeiraPotenciaImplausivel(MatAnel1, MatAng))
        return "O exame tem uma potência de anel implausível (meridiano " + std::to_string(ponto->linha + 1) +
               ", anel " + std::to_string(ponto->ponto) + "): não é possível calcular o mapa.";
    // An existing surface is reused so its tables are filled again rather than reallocated.
    if (!m.SuperficieCalculada) m.SuperficieCalculada = std::make_shared<Superficie>();
    if (auto erro = ReconstroiSuperficie(MatAnel1, MatAnel2, MatAng, fator, *m.SuperficieCalculada)) return erro;
    const Superficie &s = *m.SuperficieCalculada;
    // Elevation and aberrations leave the switch to share the elevation fit below.
    switch (tipo) {
    case TipoSuperficie::Instantaneo: MapaInstantaneo(m, s); return std::nullopt;
    case TipoSuperficie::Refrativo: MapaRefrativo(m, s); return std::nullopt;
    case TipoSuperficie::Elevacao:
    case TipoSuperficie::Aberracoes: break;
    }
    if (auto erro = CalculaElevacao(s, kDiametroAjustePadrao, m.ElevacaoAjuste)) return erro;
    if (tipo == TipoSuperficie::Elevacao) {
        MapaElevacao(m, s);
        return std::nullopt;
    }
    return MapaAberracoes(m, s);
}

double ValorEm(const MapaSuperficie &m, int linha, int k)
{
    // Steps past the meridian's reach, and meridians at -1, give no value.
    if (linha < 0 || linha >= kMeridianos || k < 0 || k > m.Alcance[linha]) return kSemValor;
    return m.Valores(linha, k);
}

int ClasseDoValor(const MapaSuperficie &m, double v)
{
    // For example, levels centred on 43 D with a 0.5 D step: 39 D is class 1, 43 D falls below
    // Niveis[8] = 43.5 and is class 8, 47 D is class 15.
    if (v < m.Niveis[1]) return 1;
    for (int k = 2; k <= kClasses - 1; ++k)
        if (v < m.Niveis[k]) return k;
    return kClasses;
}

std::string TextoValor(const MapaSuperficie &m, double v, bool comUnidade)
{
    const bool onda = m.Tipo == TipoSuperficie::Aberracoes;
    // Elevation is written with one decimal, wavefront with three, dioptres with two.
    const std::string numero = Fixo(v, m.Tipo == TipoSuperficie::Elevacao ? 1 : (onda ? 3 : 2));
    return comUnidade ? numero + " " + Descricao(m.Tipo).unidade : numero;
}

}  // namespace vk::superficie
