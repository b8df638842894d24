// Multi-exam computations on the map core: the point-by-point difference
// of two exams of one eye and the progression of a series of exams over
// time. Plain C++, no Qt: each exam is an ordinary map session (curvature
// table, standard scale, keratometry, indices) computed by the map core.
#pragma once

#include "Sessao.h"
#include "vkmodulo.h"

#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vk::multimapa {

// No measured value (the tables and the JSON write it as null).
inline constexpr double kSemValor = std::numeric_limits<double>::quiet_NaN();

// The multi-exam call carries no ring-pattern centre: every map of these
// modules is drawn around the middle of the frontal image.
inline constexpr double kCentroX = 320;
inline constexpr double kCentroY = 240;

// One exam as a multi-exam module receives it.
struct EntradaExame {
    const TMatrizAngAnel *MatAnel1 = nullptr;
    const TMatrizAngAnel *MatAnel2 = nullptr;
    const TMatrizAng *MatAng = nullptr;
    const TPupila *Pupila = nullptr;
    std::string DadosPac;  // the seven header lines, CR LF separated
    std::string Rotulo;    // how the exam is named in messages (its file name)
};

// The numbers the comparison and the progression show of one exam. A value
// the exam cannot give is kSemValor.
struct Resumo {
    double KCurvo = kSemValor, KPlano = kSemValor;  // 3 mm simulated keratometry (D)
    double EixoCurvo = kSemValor, EixoPlano = kSemValor;
    double Central = kSemValor;        // power at the centre (D)
    double MaiorDioptria = kSemValor;  // Kmax: largest ring power (D)
    double IS = kSemValor, KISA = kSemValor;
};

// One computed exam: its header and its map session.
struct ExameCalculado {
    std::string Rotulo;
    std::string Paciente, Olho, Data, Hora;
    std::unique_ptr<mapa::Sessao> Sessao;
    Resumo Valores;
};

// Prepares and computes the exam's session with the instrument's correction
// factor. The message to show when the exam gives no map (it names the exam).
std::optional<std::string> CalculaExame(const EntradaExame &entrada, double fatorCorrecao, ExameCalculado &exame);

// The exams' count and eyes as the module needs them: at least `minimo`
// exams, all of the same eye. The message to show otherwise.
std::optional<std::string> VerificaExames(const std::vector<EntradaExame> &exames, int minimo);

// Whether the session measured position k of row m: a positive table entry
// inside the reach of that meridian's last ring, as the colour map draws it.
bool Medido(const mapa::Sessao &sessao, int linha, int passo);

// The measured power of row m at step k, or kSemValor.
double PotenciaMedida(const mapa::Sessao &sessao, int linha, int passo);

// The table position a picture position shows, as the colour map draws it:
// distance from the centre over the scale, rounded, on the meridian of the
// direction; nothing beyond the table's last step.
struct PontoTabela {
    int linha = 0;  // data meridian - 1
    int passo = 0;
};
std::optional<PontoTabela> PontoDaImagem(double x, double y, double cx, double cy, double escala);

// ---- Difference of two exams (A - B) -----------------------------------------

struct TabelasDiferenca {
    // From a reserve of one freed table: a comparison after another reuses it.
    static void *operator new(std::size_t tamanho)
    {
        return tamanho == sizeof(TabelasDiferenca) ? Reserva::Toma() : ::operator new(tamanho);
    }
    static void operator delete(void *bloco, std::size_t tamanho) noexcept
    {
        if (tamanho == sizeof(TabelasDiferenca)) Reserva::Devolve(bloco);
        else ::operator delete(bloco);
    }
    using Reserva = mapa::ReservaBlocos<TabelasDiferenca, 1>;

    double A[mapa::kMeridianos][mapa::kPassosRadiais];
    double B[mapa::kMeridianos][mapa::kPassosRadiais];
    double Diferenca[mapa::kMeridianos][mapa::kPassosRadiais];  // A - B, two decimals
};

// Both tables with kSemValor where the exam measured nothing, and their
// difference wherever both measured. Returns the largest |A - B| (0 when
// they share no measured position).
double CalculaDiferenca(const mapa::Sessao &a, const mapa::Sessao &b, TabelasDiferenca &t);

// The diverging scale of the difference: 15 classes centred on 0, class 8
// holding -Passo/2 <= d < Passo/2. By default the step is fixed at 0.5 D, so
// that colours mean the same in every comparison (larger differences fall in
// the end classes); the automatic scale grows the step in steps of 0.5 D
// until the 7 classes on each side reach the largest |difference|.
inline constexpr int kClassesDiferenca = 15;
inline constexpr double kPassoDiferencaFixo = 0.5;
struct EscalaDiferenca {
    double Passo = 0.5;
    std::array<double, kClassesDiferenca> Limites{};  // lower bound of each class (class 1's is unused)
    std::array<double, kClassesDiferenca> Valores{};  // each class's central value: the legend's text
    std::array<mapa::CorRGB, kClassesDiferenca> Paleta{};
};
EscalaDiferenca MontaEscalaDiferenca(double maiorModulo, bool automatica = false);

// The angle between two axes (degrees, 0..90): axes repeat every 180
// degrees, so 144 and 39 are 75 apart and 14 and 178 are 16 apart. No value
// when either axis has none.
double DiferencaEixos(double a, double b);
int ClasseDiferenca(const EscalaDiferenca &escala, double diferenca);

// The standard scale shared by several exams: the range of all, the step
// the standard scale takes for that range and the centre between the
// exams' own centres; applied to every session as its scale.
void EscalaCompartilhada(const std::vector<mapa::Sessao *> &sessoes);
inline void EscalaCompartilhada(mapa::Sessao &a, mapa::Sessao &b) { EscalaCompartilhada({&a, &b}); }

struct Comparacao {
    ExameCalculado A, B;
    std::unique_ptr<TabelasDiferenca> Tabelas;
    double MaiorModulo = 0;
    EscalaDiferenca Escala;
    Resumo Diferenca;  // A - B of every value of the summary
};

// Everything the difference map shows; the message to show when the two
// exams cannot be compared.
std::optional<std::string> Compara(const EntradaExame &a, const EntradaExame &b, double fatorCorrecao,
                                   Comparacao &comparacao);

// ---- Progression over visits ------------------------------------------------

// Kmax growing by this much or more between the first and the last exam is
// the progression criterion the module warns about.
inline constexpr double kCriterioProgressao = 1.0;

// An exam's date ("dd/mm/yyyy") and time ("hh:nn:ss", or "hh:nn") as an
// instant; nothing for a text that is not a valid date and time.
std::optional<std::chrono::sys_seconds> InstanteDoExame(std::string_view data, std::string_view hora);

struct Progressao {
    std::vector<ExameCalculado> Exames;  // by date and time, oldest first
    std::vector<double> Anos;            // years since the first exam
    double VariacaoKmax = 0;             // Kmax of the last minus the first
    double KmaxPorAno = kSemValor;       // that change per year; none within one day
    bool Progride = false;               // VariacaoKmax >= kCriterioProgressao
};

// Computes every exam, orders them by date and time, and the Kmax change;
// the message to show when the series cannot be followed. With
// `guardaSessoes` every exam keeps its session, on one standard scale for
// all (the strip of maps); without it only the values are kept and one
// session's memory serves every exam in turn.
std::optional<std::string> CalculaProgressao(const std::vector<EntradaExame> &exames, double fatorCorrecao,
                                             Progressao &progressao, bool guardaSessoes = true);

// The warning text for a progressing series (empty when it does not).
std::string TextoAlerta(const Progressao &progressao);

}  // namespace vk::multimapa
