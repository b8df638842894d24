#include "Deteccao.h"

#include "ConsolidacaoAneis.h"
#include "Estatistica.h"
#include "ModeloFisico.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <numbers>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace vk::instrumento {

namespace {

constexpr double kPasso = 0.5;           // profile sampling, px
constexpr int kJanela = 12;              // ring height envelope, +-6 px in samples
constexpr int kJanelaFundo = 10;         // background opening, +-5 px: wider than a ring
constexpr double kContrasteMinimo = 40;  // grey levels between ring and gap
// Along the 360 meridians faint rings' edges need less: where a ring
// crosses the pupil border the opening's background rises under it, and
// it stands less high above that. Rings of 60 grey levels fell under 40
// there on every meridian, and only the central 1.5 mm (five rings) was
// read, without a word (a cone's 3 mm keratometry up to 0.58 D off). The
// bound follows the rings' own contrast, from 40 at 150 grey levels down
// to kAlturaBordaMinima; camera noise raises it back (at 30 flat, noise of
// 25 grey levels put spurious edges on a steep cone and its keratometry
// 1.6 D off; from 25 the bound is 40 again). Under the camera's own noise
// a floor of 30 still stopped rings of 55-61 grey levels at the pupil
// border on whole sectors of steep corneas (27 short runs on a 6.5 mm
// sphere, a 6 D toric 0.33 D off beside them); at 20 they are read, and
// pictures under noise of 6 to 20 read as well or better. Rings of 150
// keep 40: a band painted over the gap between two rings ends their
// meridians before the merge only there.
constexpr double kAlturaBordaMinima = 20;  // grey levels
constexpr double kAlturaPorRuido = 0.8;    // per grey level of camera noise
// That floor for a picture whose camera noise is `ruidoCamera`.
double AlturaMinimaBordas(double ruidoCamera)
{
    return std::min(kContrasteMinimo, kAlturaBordaMinima + kAlturaPorRuido * ruidoCamera);
}
// Rings within a tenth of the reference contrast keep the bound and are
// read once.
constexpr double kContrasteReleitura = 0.9;
// The first centre search looks for fine structure: pixels this far from
// their neighbourhood's mean. Rings of kContrasteMinimo, smoothed, stray
// about a third of it; a stricter search would refuse rings the edge
// detection reads.
constexpr double kDesvioEstrutura = 12;
constexpr double kRaioMaximo = 300;
// The first two rings lie well inside this (the first within 80 px, the
// gaps at most about half as wide), even from a centre guess tens of
// pixels off: the centre and the blur need no more of a profile.
constexpr double kRaioPrimeirosAneis = 200;
constexpr double kSigmaSuavizacao = 1.0;  // px
constexpr int kVizinhosPoda = 4;         // meridians on each side

// Centre: circles through the first ring edges on this many rays, refined
// this many times; an edge circle scattering more is not a ring.
constexpr int kRaiosCentro = 120;
constexpr int kVoltasCentro = 4;
constexpr double kRmsCirculoMaximo = 2.5;  // px
constexpr double kPrimeiroRaioMinimo = 4;  // px
constexpr double kPrimeiroRaioMaximo = 80;
constexpr double kToleranciaPrimeiroAnel = 0.3;  // of the first ring's radius

// Along a meridian.
constexpr double kLarguraAnelMinima = 1.0;  // px between a ring's edges
constexpr double kRazaoPassoMaxima = 2.0;   // between one ring gap and the next

// A picture is a measurement when this many meridians carry at least five
// rings.
constexpr int kAneisMeridianoBom = 5;
constexpr int kMeridianosBonsMinimo = 270;

// Profiles are independent of one another: two threads share them, each
// taking the next block of indices as it finishes one (meridians cut short
// by an eyelid cost less than whole ones). `faixa(inicio, fim)` must write
// only what belongs to its indices; the result does not depend on which
// thread took which block. One thread where the machine has one core or no
// thread can be started.
constexpr int kBlocoParalelo = 6;

template <typename Faixa>
void EmParalelo(int n, const Faixa &faixa)
{
    static const bool doisNucleos = std::thread::hardware_concurrency() >= 2;
    std::atomic<int> proximo{0};
    const auto trabalha = [&] {
        for (int inicio; (inicio = proximo.fetch_add(kBlocoParalelo)) < n;)
            faixa(inicio, std::min(n, inicio + kBlocoParalelo));
    };
    std::thread outra;
    std::exception_ptr falhaOutra;
    if (doisNucleos && n > kBlocoParalelo) {
        try {
            outra = std::thread([&] {
                try {
                    trabalha();
                } catch (...) {
                    falhaOutra = std::current_exception();
                }
            });
        } catch (const std::system_error &) {
            // No second thread: this one does it all.
        }
    }
    std::exception_ptr falha;
    try {
        trabalha();
    } catch (...) {
        falha = std::current_exception();
    }
    if (outra.joinable()) outra.join();
    if (falha) std::rethrow_exception(falha);
    if (falhaOutra) std::rethrow_exception(falhaOutra);
}

// The smoothed picture. Its pixels live in a buffer of the calling thread,
// kept from one picture to the next: a fresh megabyte per picture costs
// more in page faults than the smoothing itself.
struct Plano {
    int l, a;
    const float *v;
    float at(int x, int y) const { return v[static_cast<size_t>(y) * l + x]; }
    double amostra(double x, double y) const
    {
        const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
        const double fx = x - x0, fy = y - y0;
        const float *p = v + static_cast<size_t>(y0) * l + x0;
        return (p[0] * (1 - fx) + p[1] * fx) * (1 - fy) + (p[l] * (1 - fx) + p[l + 1] * fx) * fy;
    }
};

struct Borda {
    double r;
    bool subida;
};

struct Perfil {
    std::vector<float> valores;
    std::vector<Borda> bordas;
};

// Samples the picture from (cx, cy) along (dx, dy) until the border.
void Amostra(const Plano &p, double cx, double cy, double dx, double dy, std::vector<float> &saida,
             double raioMaximo = kRaioMaximo)
{
    // First how far the ray stays inside, then the samples without a check.
    int n = 0;
    for (double r = 0; r <= raioMaximo; r += kPasso, ++n) {
        const double x = cx + r * dx, y = cy + r * dy;
        if (x < 0 || y < 0 || x >= p.l - 1 || y >= p.a - 1) break;
    }
    saida.resize(static_cast<size_t>(n));
    float *destino = saida.data();
    double r = 0;
    for (int i = 0; i < n; ++i, r += kPasso) destino[i] = static_cast<float>(p.amostra(cx + r * dx, cy + r * dy));
}

template <typename Extremo>
void FiltroExtremo(const std::vector<float> &v, int raio, std::vector<float> &saida, Extremo extremo, float neutro)
{
    const int n = static_cast<int>(v.size());
    const int largura = 2 * raio + 1;
    // Padded length rounded up to whole blocks.
    const int blocos = (n + 2 * raio + largura - 1) / largura;
    const int total = blocos * largura;
    thread_local std::vector<float> estendido, adiante, atras;
    estendido.assign(static_cast<size_t>(total), neutro);
    std::copy(v.begin(), v.end(), estendido.begin() + raio);
    adiante.resize(static_cast<size_t>(total));
    atras.resize(static_cast<size_t>(total));
    const float *e = estendido.data();
    for (int inicio = 0; inicio < total; inicio += largura) {
        float corrente = neutro;
        for (int k = inicio; k < inicio + largura; ++k) adiante[k] = corrente = extremo(corrente, e[k]);
        corrente = neutro;
        for (int k = inicio + largura - 1; k >= inicio; --k) atras[k] = corrente = extremo(corrente, e[k]);
    }
    saida.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) saida[i] = extremo(atras[i], adiante[i + largura - 1]);
}

// Running minimum or maximum over +-raio samples.
void Filtro(const std::vector<float> &v, int raio, bool maximo, std::vector<float> &saida)
{
    // The window [i - raio, i + raio], cut at the ends, is a full window of
    // the profile padded with raio values that never win on each side. Cut
    // the padded profile into blocks as wide as the window: a window spans
    // the tail of one block and the head of the next, so its extreme is the
    // larger of a running extreme backwards from its start and one forwards
    // to its end. Three passes without a data-dependent branch, whatever the
    // window's width.
    if (maximo) {
        FiltroExtremo(v, raio, saida, [](float a, float b) { return std::max(a, b); },
                      -std::numeric_limits<float>::infinity());
    } else {
        FiltroExtremo(v, raio, saida, [](float a, float b) { return std::min(a, b); },
                      std::numeric_limits<float>::infinity());
    }
}

// Edges of the bright rings along a profile. The rings add light on top of
// the pupil, the iris and the step between them; a grey opening wider than
// a ring (erosion, then dilation) keeps that background, steps included,
// and drops the rings. Edges are where the remaining ring signal crosses
// half its local height. The list starts at the first edge and ends where
// the ring signal's height falls under `minimo` (grey levels).
void Bordas(Perfil &perfil, double minimo = kContrasteMinimo)
{
    const auto &v = perfil.valores;
    const int n = static_cast<int>(v.size());
    perfil.bordas.clear();
    thread_local std::vector<float> erodido, fundo, sinal, altura;
    sinal.resize(n);
    Filtro(v, kJanelaFundo, false, erodido);
    Filtro(erodido, kJanelaFundo, true, fundo);
    for (int i = 0; i < n; ++i) sinal[i] = v[i] - fundo[i];
    Filtro(sinal, kJanela, true, altura);
    for (int i = 0; i + 1 < n; ++i) {
        const bool valido = altura[i] >= minimo && altura[i + 1] >= minimo;
        if (!valido) {
            if (!perfil.bordas.empty()) return;
            continue;
        }
        const double d0 = sinal[i] - altura[i] / 2, d1 = sinal[i + 1] - altura[i + 1] / 2;
        if ((d0 < 0) == (d1 < 0)) continue;
        const double f = d0 / (d0 - d1);
        perfil.bordas.push_back({(i + f) * kPasso, d1 > d0});
    }
}


// The edge model. Along a profile a bright ring is a box of light (the
// target's band, sharp-edged) blurred by the optics, the pixels and the
// smoothing: C [Phi((r - e1) / s) - Phi((r - e2) / s)], plus the tails of
// the neighbouring rings' edges, on a background that is a straight line
// over the ring and half of each gap beside it (pupil, iris, the soft
// border between them). The grey opening's background is flat under each
// ring and steps beside it, so the half-height crossings read the pupil
// border's slope as an edge shift; the fit keeps them apart. Its s, the
// picture's total blur, sets how far the ring's curvature moved its edges
// inward (s^2 / 2r): the camera's defocus adds to the smoothing.
constexpr double kPassoTabela = 1.0 / 64;
constexpr double kLimiteTabela = 8.0;
constexpr int kTamanhoTabela = static_cast<int>(2 * kLimiteTabela / kPassoTabela) + 2;
constexpr int kVoltasAjuste = 6;
constexpr double kPassoConvergido = 0.01;  // px
// A Gauss-Newton step moves no edge further than this (px; the blur counts
// twice): a far start must not throw an edge onto the neighbouring ring.
constexpr double kPassoMaximo = 0.5;
double EscalaDoPasso(double passo) { return passo > kPassoMaximo ? kPassoMaximo / passo : 1.0; }
// Beyond this radius the fit takes every other profile sample: the rings
// there are wide, and after the blur the picture holds no detail finer
// than a pixel. The narrow inner rings need every sample.
constexpr double kRaioAmostrasAlternadas = 60;  // px
constexpr int kVoltasAneis = 2;  // sweeps over a profile's rings

constexpr double kSigmaAjusteMinimo = 0.4;  // px
constexpr double kSigmaAjusteMaximo = 4.0;
constexpr double kDesvioBordaMaximo = 1.5;  // px from the half-height edge
// Pixels (1/12), the camera's defocus (about 0.7 px) and the smoothing: the
// blur assumed for a ring whose fit failed.
constexpr double kSigmaTotalTipico = 1.25;
// The innermost ring's fit starts no nearer the centre than this (px).
constexpr double kInicioCentro = 2.0;

struct TabelaNormal {
    std::array<double, kTamanhoTabela> cdf{}, pdf{};
    TabelaNormal()
    {
        for (int i = 0; i < kTamanhoTabela; ++i) {
            const double z = -kLimiteTabela + i * kPassoTabela;
            cdf[i] = 0.5 * std::erfc(-z / std::numbers::sqrt2);
            pdf[i] = std::exp(-z * z / 2) / std::sqrt(2 * std::numbers::pi);
        }
    }
    void valor(double z, double &F, double &f) const
    {
        if (z <= -kLimiteTabela) {
            F = 0, f = 0;
            return;
        }
        if (z >= kLimiteTabela) {
            F = 1, f = 0;
            return;
        }
        const double pos = (z + kLimiteTabela) / kPassoTabela;
        const int i = static_cast<int>(pos);
        const double t = pos - i;
        F = cdf[i] + (cdf[i + 1] - cdf[i]) * t;
        f = pdf[i] + (pdf[i + 1] - pdf[i]) * t;
    }
};

const TabelaNormal &Normal()
{
    static const TabelaNormal tabela;
    return tabela;
}

// Solves the n x n system a x = b in place (b becomes x); false when singular.
// The size is fixed at compile time: the loops unroll.
template <int n, int N>
bool Resolve(double (&a)[N][N], double (&b)[N])
{
    for (int c = 0; c < n; ++c) {
        int piv = c;
        for (int i = c + 1; i < n; ++i)
            if (std::abs(a[i][c]) > std::abs(a[piv][c])) piv = i;
        if (std::abs(a[piv][c]) < 1e-12) return false;
        if (piv != c) {
            for (int k = 0; k < n; ++k) std::swap(a[c][k], a[piv][k]);
            std::swap(b[c], b[piv]);
        }
        for (int i = c + 1; i < n; ++i) {
            const double f = a[i][c] / a[c][c];
            for (int k = c; k < n; ++k) a[i][k] -= f * a[c][k];
            b[i] -= f * b[c];
        }
    }
    for (int c = n - 1; c >= 0; --c) {
        for (int k = c + 1; k < n; ++k) b[c] -= a[c][k] * b[k];
        b[c] /= a[c][c];
    }
    return true;
}

struct AnelAjustado {
    double sobe, desce, sigma;
    double inclinacao;  // of the background, grey levels per px
    double contraste;   // grey levels the ring adds to its background
};

// What one Gauss-Newton step of a ring's fit reads: the profile's samples,
// the ring's frame, the neighbours' fixed edges and the current parameters
// (background level and slope, contrast, edges, blur).
struct AjusteEmCurso {
    const float *v;
    int i0, i1, passo;
    double centro, meia, anterior, proximo;
    const double (&p)[6];
};

// The normal equations of one step over the first K parameters: the model
// and its derivatives at every sample, summed. K and `linear` (the first
// pass: background and contrast alone, against the samples themselves)
// are fixed at compile time, so the sums unroll and stay in registers.
template <int K, bool linear>
void SomaNormais(const AjusteEmCurso &q, double (&aSaida)[6][6], double (&bSaida)[6])
{
    const TabelaNormal &normal = Normal();
    const double(&p)[6] = q.p;
    const double centro = q.centro, meia = q.meia, anterior = q.anterior, proximo = q.proximo;
    const double inversoSigma = 1 / p[5], inversoMeia = 1 / meia, contrasteSobreSigma = p[2] * inversoSigma;
    double a[K][K] = {}, b[K] = {};
    for (int i = q.i0; i <= q.i1; i += q.passo) {
        const double r = i * kPasso, u = (r - centro) * inversoMeia;
        const double z1 = (r - p[3]) * inversoSigma, z2 = (r - p[4]) * inversoSigma;
        double F1, f1, F2, f2;
        normal.valor(z1, F1, f1);
        normal.valor(z2, F2, f2);
        // The neighbouring rings' edges reach into the gaps: fixed
        // where the last sweep put them.
        double vizinhos = 0, dVizinhos = 0;
        if (anterior > 0) {
            const double z = (r - anterior) * inversoSigma;
            double F, f;
            normal.valor(z, F, f);
            vizinhos += 1 - F, dVizinhos += f * z;
        }
        if (proximo > 0) {
            const double z = (r - proximo) * inversoSigma;
            double F, f;
            normal.valor(z, F, f);
            vizinhos += F, dVizinhos -= f * z;
        }
        const double g = F1 - F2 + vizinhos;
        const double j[6] = {1, u, g, -contrasteSobreSigma * f1, contrasteSobreSigma * f2,
                             -contrasteSobreSigma * (f1 * z1 - f2 * z2 - dVizinhos)};
        const double resto = linear ? q.v[i] - p[1] * u : q.v[i] - (p[0] + p[1] * u + p[2] * g);
        for (int x = 0; x < K; ++x) {
            b[x] += j[x] * resto;
            for (int y = x; y < K; ++y) a[x][y] += j[x] * j[y];
        }
    }
    for (int x = 0; x < K; ++x) {
        bSaida[x] = b[x];
        for (int y = x; y < K; ++y) aSaida[x][y] = a[x][y];
    }
}

// Least squares (Gauss-Newton) of the edge model over the samples between
// `inicio` and `fim` (px), from the half-height edges.
std::optional<AnelAjustado> AjustaAnel(const std::vector<float> &v, double inicio, double fim, double sobe,
                                       double desce, double anterior, double proximo, double sigma, bool sigmaLivre,
                                       double inclinacaoCentro = 0)
{
    const int n = static_cast<int>(v.size());
    const int i0 = std::max(0, static_cast<int>(std::ceil(inicio / kPasso)));
    const int i1 = std::min(n - 1, static_cast<int>(std::floor(fim / kPasso)));
    if (i1 - i0 < 10) return std::nullopt;
    // Inside the innermost ring lies the dark centre: the background's
    // slope there is the one given, when given (a free slope per meridian
    // lets camera noise through).
    const bool inclinacaoFixa = anterior <= 0 && !sigmaLivre && std::isfinite(inclinacaoCentro);
    const double centro = (sobe + desce) / 2, meia = std::max(1.0, (fim - inicio) / 2);
    const int passoAmostras = sobe > kRaioAmostrasAlternadas ? 2 : 1;
    // Background level and slope, contrast, edges, blur.
    double p[6] = {0, inclinacaoFixa ? inclinacaoCentro * meia : 0, 0, sobe, desce, sigma};
    for (int volta = 0; volta <= kVoltasAjuste; ++volta) {
        // The first pass solves the linear terms alone (background and
        // contrast) for the starting edges.
        const int k = volta == 0 ? 3 : sigmaLivre ? 6 : 5;
        double a[6][6] = {}, b[6] = {};
        const AjusteEmCurso ajuste{v.data(), i0, i1, passoAmostras, centro, meia, anterior, proximo, p};
        if (volta == 0) SomaNormais<3, true>(ajuste, a, b);
        else if (sigmaLivre) SomaNormais<6, false>(ajuste, a, b);
        else SomaNormais<5, false>(ajuste, a, b);
        for (int x = 0; x < k; ++x)
            for (int y = 0; y < x; ++y) a[x][y] = a[y][x];
        if (inclinacaoFixa) {
            for (int x = 0; x < k; ++x) a[1][x] = a[x][1] = 0;
            a[1][1] = 1, b[1] = 0;
        }
        if (!(k == 3 ? Resolve<3>(a, b) : k == 5 ? Resolve<5>(a, b) : Resolve<6>(a, b))) return std::nullopt;
        if (volta == 0) {
            for (int x = 0; x < 3; ++x)
                if (!(inclinacaoFixa && x == 1)) p[x] = b[x];
            if (p[2] <= 0) return std::nullopt;
            continue;
        }
        if (!sigmaLivre) b[5] = 0;
        // Steps held to a fraction of a pixel.
        const double passo = std::max({std::abs(b[3]), std::abs(b[4]), 2 * std::abs(b[5])});
        const double escala = EscalaDoPasso(passo);
        for (int x = 0; x < 6; ++x) p[x] += escala * b[x];
        if (!(p[5] >= kSigmaAjusteMinimo && p[5] <= kSigmaAjusteMaximo) || p[2] <= 0 || !(p[4] > p[3]))
            return std::nullopt;
        // Gauss-Newton roughly squares the error each step: after a step
        // this small the edges are settled to well under 0.001 px.
        if (passo < kPassoConvergido) break;
    }
    if (std::abs(p[3] - sobe) > kDesvioBordaMaximo || std::abs(p[4] - desce) > kDesvioBordaMaximo ||
        p[2] < kContrasteMinimo / 2)
        return std::nullopt;
    return AnelAjustado{p[3], p[4], p[5], p[1] / meia, p[2]};
}

// Four edges and a blur settle more slowly than one ring's fit.
constexpr int kVoltasConjunto = 10;
// Where the two innermost rings fitted together read the blur less than
// the innermost ring alone by more than this (px), the single fit carried
// the neighbour's tail: regular corneas read both within 0.02 px.
constexpr double kDesfoqueAcoplado = 0.05;

// The blur of the two innermost rings fitted together: one background under
// both, one contrast, their four edges and one blur, with the third ring's
// rising edge (fixed) reaching into the last gap. Fitted one at a time,
// each beside the other's fixed edges, the narrow innermost rings of a
// steep cone or a steep cornea (about 3 px wide, their gap as narrow)
// traded their blur against the neighbour's tail and read it too high: the
// centred 0.05 x 0.6 mm cone 1.61 px where every ring of a regular cornea
// reads 1.32, a 5 mm sphere 1.45; with that blur the cone's innermost ring
// read 0.11 px too far out, its centre 2.3 D off. Over an iris the
// background also bends (its shading and texture change across the two
// rings: 1.34 px on the calibration spheres with a straight background), so
// there it takes a quadratic term; over a pupil it is flat, and the term
// would trade against a narrow cone's rings. `e`: the two rings' edges,
// `proximo`: the third ring's rising edge (0: none), fitted between
// `inicio` and `fim` (px) from `sigma`. The blur, or nothing where the fit
// does not settle near the edges given.
std::optional<double> DesfoqueConjunto(const std::vector<float> &v, const std::array<double, 4> &e, double proximo,
                                       double inicio, double fim, double sigma, bool fundoCurvo)
{
    // Level, slope, contrast, the four edges, blur; the background's
    // curvature last, only when asked for.
    constexpr int K = 9;
    const int n = static_cast<int>(v.size());
    const int i0 = std::max(0, static_cast<int>(std::ceil(inicio / kPasso)));
    const int i1 = std::min(n - 1, static_cast<int>(std::floor(fim / kPasso)));
    if (i1 - i0 < 20) return std::nullopt;
    const TabelaNormal &normal = Normal();
    const double centro = (inicio + fim) / 2, meia = std::max(1.0, (fim - inicio) / 2);
    const int livres = fundoCurvo ? K : K - 1;
    double p[K] = {0, 0, 0, e[0], e[1], e[2], e[3], sigma, 0};
    for (int volta = 0; volta <= kVoltasConjunto; ++volta) {
        // The first pass solves the linear terms alone (background and
        // contrast) for the starting edges.
        const int k = volta == 0 ? 3 : livres;
        double a[K][K] = {}, b[K] = {};
        const double inverso = 1 / p[7];
        for (int i = i0; i <= i1; ++i) {
            const double r = i * kPasso, u = (r - centro) / meia, curva = u * u - 1.0 / 3;
            double g = 0, dSigma = 0, dBorda[4];
            for (int borda = 0; borda < 4; ++borda) {
                const double z = (r - p[3 + borda]) * inverso, sinal = borda % 2 == 0 ? 1 : -1;
                double F, f;
                normal.valor(z, F, f);
                g += sinal * F;
                dBorda[borda] = -sinal * p[2] * inverso * f;
                dSigma -= sinal * f * z;
            }
            if (proximo > 0) {
                const double z = (r - proximo) * inverso;
                double F, f;
                normal.valor(z, F, f);
                g += F;
                dSigma -= f * z;
            }
            const double j[K] = {1, u, g, dBorda[0], dBorda[1], dBorda[2], dBorda[3], p[2] * inverso * dSigma, curva};
            const double resto = v[i] - (p[0] + p[1] * u + p[2] * g + p[8] * curva);
            for (int x = 0; x < k; ++x) {
                b[x] += j[x] * resto;
                for (int y = x; y < k; ++y) a[x][y] += j[x] * j[y];
            }
        }
        for (int x = 0; x < k; ++x)
            for (int y = 0; y < x; ++y) a[x][y] = a[y][x];
        if (!(k == 3 ? Resolve<3>(a, b) : k == K ? Resolve<K>(a, b) : Resolve<K - 1>(a, b))) return std::nullopt;
        if (volta == 0) {
            for (int x = 0; x < 3; ++x) p[x] += b[x];
            if (p[2] <= 0) return std::nullopt;
            continue;
        }
        double passo = 2 * std::abs(b[7]);
        for (int x = 3; x < 7; ++x) passo = std::max(passo, std::abs(b[x]));
        const double escala = EscalaDoPasso(passo);
        for (int x = 0; x < k; ++x) p[x] += escala * b[x];
        if (!(p[7] >= kSigmaAjusteMinimo && p[7] <= kSigmaAjusteMaximo) || p[2] <= 0 ||
            !(p[3] < p[4] && p[4] < p[5] && p[5] < p[6]))
            return std::nullopt;
        if (passo < kPassoConvergido) break;
    }
    for (int borda = 0; borda < 4; ++borda)
        if (std::abs(p[3 + borda] - e[borda]) > kDesvioBordaMaximo) return std::nullopt;
    return p[7];
}

// Every bright ring of the profile (a rising edge, then a falling one)
// fitted between the middles of the gaps beside it; its edges then move
// out by s^2 / 2r, as far as the blur of a curved edge moved them in. A
// ring whose fit fails keeps its half-height edges, moved out for the
// typical blur. With `sigmaFixo` every ring's blur is the one given (the
// picture's, measured on a few meridians: a free blur per ring lets pixel
// noise through to the edges); without it the fitted blur of each ring
// comes back in `sigmas` (0 where the fit failed). The background inside
// the innermost ring slopes by `inclinacaoCentro` (grey levels per px; NaN:
// free), and its fitted slope comes back in `inclinacaoMedida` (NaN where
// the fit failed), its contrast in `contrasteMedido` (NaN likewise).
void AjustaAneis(Perfil &perfil, const std::array<double, kPontosAnel> *sigmaFixo, std::vector<double> &sigmas,
                 int maximo = kPontosAnel, double inclinacaoCentro = 0, double *inclinacaoMedida = nullptr,
                 double *contrasteMedido = nullptr)
{
    if (inclinacaoMedida) *inclinacaoMedida = std::numeric_limits<double>::quiet_NaN();
    if (contrasteMedido) *contrasteMedido = std::numeric_limits<double>::quiet_NaN();
    const int n = static_cast<int>(perfil.bordas.size());
    int aneis = 0;
    while (aneis < maximo && 2 * aneis + 1 < n && perfil.bordas[2 * aneis].subida &&
           !perfil.bordas[2 * aneis + 1].subida)
        ++aneis;
    // The edges as fitted so far: the half-height crossings at first. A
    // second sweep fits the narrow inner rings again beside their
    // neighbours' fitted edges (the half-height crossings of a narrow
    // blurred ring lie outside its edges).
    thread_local std::vector<double> e;
    e.resize(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) e[k] = perfil.bordas[k].r;
    std::array<double, kPontosAnel> s{};
    for (int volta = 0; volta < kVoltasAneis; ++volta) {
        double sigma = kSigmaTotalTipico;
        for (int j = 0; j < aneis; ++j) {
            const double sobe = e[2 * j], desce = e[2 * j + 1];
            // Wide rings reach their full height: their half-height
            // crossings already lie on their edges.
            if (volta > 0 && sobe > kRaioAmostrasAlternadas) break;
            const bool haProximo = 2 * j + 2 < n;
            const double fim = haProximo ? (desce + e[2 * j + 2]) / 2 : desce + (desce - sobe) / 2;
            // Inside the innermost ring lies the dark centre: once the blur
            // is known, a longer stretch of it steadies the background's
            // line under that ring (the blur's own free fits keep a short
            // one). Longer still, it reaches into what a steep cone
            // distorts there.
            const double inicio = j > 0 ? (e[2 * j - 1] + sobe) / 2
                                        : std::max(kInicioCentro, sobe - (sigmaFixo ? 3 : 2) * (fim - desce));
            if (sigmaFixo) sigma = (*sigmaFixo)[j];
            const double anterior = j > 0 ? e[2 * j - 1] : 0, proximo = haProximo ? e[2 * j + 2] : 0;
            const auto ajuste =
                AjustaAnel(perfil.valores, inicio, fim, sobe, desce, anterior, proximo, sigma, sigmaFixo == nullptr,
                           inclinacaoCentro);
            if (!ajuste) continue;
            if (j == 0 && inclinacaoMedida) *inclinacaoMedida = ajuste->inclinacao;
            if (j == 0 && contrasteMedido) *contrasteMedido = ajuste->contraste;
            e[2 * j] = ajuste->sobe, e[2 * j + 1] = ajuste->desce, s[j] = ajuste->sigma;
            sigma = ajuste->sigma;
        }
    }
    sigmas.assign(kPontosAnel, 0.0);
    for (int j = 0; j < aneis; ++j) {
        sigmas[j] = s[j];
        const double b = s[j] > 0 ? s[j] : sigmaFixo ? (*sigmaFixo)[j] : kSigmaTotalTipico;
        if (e[2 * j] > 0) perfil.bordas[2 * j].r = e[2 * j] + b * b / (2 * e[2 * j]);
        perfil.bordas[2 * j + 1].r = e[2 * j + 1] + b * b / (2 * e[2 * j + 1]);
    }
}

struct Circulo {
    double cx = 0, cy = 0, r = 0, rms = 1e9;
};

Circulo AjustaCirculo(const std::vector<std::array<double, 2>> &pts)
{
    Circulo c;
    if (pts.size() < 8) return c;
    // Kasa fit: x^2 + y^2 + D x + E y + F = 0, centred for conditioning.
    double mx = 0, my = 0;
    for (const auto &p : pts) mx += p[0], my += p[1];
    mx /= pts.size();
    my /= pts.size();
    double sxx = 0, sxy = 0, syy = 0, sx = 0, sy = 0, sxz = 0, syz = 0, sz = 0;
    for (const auto &p : pts) {
        const double x = p[0] - mx, y = p[1] - my, z = x * x + y * y;
        sxx += x * x, sxy += x * y, syy += y * y, sx += x, sy += y, sxz += x * z, syz += y * z, sz += z;
    }
    const double n = static_cast<double>(pts.size());
    // Solve [sxx sxy sx; sxy syy sy; sx sy n] [D E F] = -[sxz syz sz].
    const double m[3][4] = {{sxx, sxy, sx, -sxz}, {sxy, syy, sy, -syz}, {sx, sy, n, -sz}};
    double a[3][4];
    std::copy(&m[0][0], &m[0][0] + 12, &a[0][0]);
    for (int col = 0; col < 3; ++col) {
        int piv = col;
        for (int r = col + 1; r < 3; ++r)
            if (std::abs(a[r][col]) > std::abs(a[piv][col])) piv = r;
        if (std::abs(a[piv][col]) < 1e-12) return c;
        for (int k = 0; k < 4; ++k) std::swap(a[col][k], a[piv][k]);
        for (int r = 0; r < 3; ++r) {
            if (r == col) continue;
            const double f = a[r][col] / a[col][col];
            for (int k = col; k < 4; ++k) a[r][k] -= f * a[col][k];
        }
    }
    const double D = a[0][3] / a[0][0], E = a[1][3] / a[1][1], F = a[2][3] / a[2][2];
    c.cx = -D / 2 + mx;
    c.cy = -E / 2 + my;
    const double r2 = D * D / 4 + E * E / 4 - F;
    if (r2 <= 0) return c;
    c.r = std::sqrt(r2);
    double soma = 0;
    for (const auto &p : pts) {
        const double d = std::hypot(p[0] - c.cx, p[1] - c.cy) - c.r;
        soma += d * d;
    }
    c.rms = std::sqrt(soma / n);
    return c;
}

// A first guess of the centre: the middle of the fine structure (the rings),
// then the darkest spot near it (the opening of the target).
bool CentroInicial(const Plano &p, double &cx, double &cy)
{
    const int l = p.l, a = p.a;
    thread_local std::vector<double> integral;  // kept between pictures, as the smoothed picture is
    integral.resize(static_cast<size_t>(l + 1) * (a + 1));
    std::fill(integral.begin(), integral.begin() + l + 1, 0.0);
    for (int y = 1; y <= a; ++y) integral[static_cast<size_t>(y) * (l + 1)] = 0.0;
    for (int y = 0; y < a; ++y) {
        double linha = 0;
        for (int x = 0; x < l; ++x) {
            linha += p.at(x, y);
            integral[(y + 1) * (l + 1) + x + 1] = integral[y * (l + 1) + x + 1] + linha;
        }
    }
    const auto media = [&](int x, int y, int raio) {
        const int x0 = std::max(0, x - raio), y0 = std::max(0, y - raio);
        const int x1 = std::min(l, x + raio + 1), y1 = std::min(a, y + raio + 1);
        const double s = integral[y1 * (l + 1) + x1] - integral[y0 * (l + 1) + x1] - integral[y1 * (l + 1) + x0] +
                         integral[y0 * (l + 1) + x0];
        return s / ((x1 - x0) * (y1 - y0));
    };
    double sx = 0, sy = 0, n = 0;
    for (int y = 4; y < a - 4; y += 2)
        for (int x = 4; x < l - 4; x += 2)
            if (std::abs(p.at(x, y) - media(x, y, 4)) > kDesvioEstrutura) sx += x, sy += y, n += 1;
    if (n < 500) return false;
    cx = sx / n;
    cy = sy / n;
    double melhor = 1e9;
    const int x0 = static_cast<int>(cx), y0 = static_cast<int>(cy);
    for (int y = std::max(6, y0 - 50); y <= std::min(a - 7, y0 + 50); ++y)
        for (int x = std::max(6, x0 - 50); x <= std::min(l - 7, x0 + 50); ++x) {
            const double m = media(x, y, 5);
            if (m < melhor) melhor = m, cx = x, cy = y;
        }
    return true;
}

// The camera's noise (grey levels) from the picture itself: the mask
// [1 -2 1; -2 4 -2; 1 -2 1] cancels any plane and nearly all of the
// blurred rings, and leaves 6 sigma of white noise; the median of its size
// over the picture is the flat parts' (the rings' edges are a minority), so
// the iris' texture and the edges hardly count. Every other pixel of every
// other row is enough: 76 000 values.
double RuidoDaCamera(const Imagem &imagem)
{
    std::vector<int> resposta;
    resposta.reserve(static_cast<size_t>(imagem.largura / 2) * (imagem.altura / 2));
    for (int y = 1; y + 1 < imagem.altura; y += 2)
        for (int x = 1; x + 1 < imagem.largura; x += 2) {
            const int cantos =
                imagem.at(x - 1, y - 1) + imagem.at(x + 1, y - 1) + imagem.at(x - 1, y + 1) + imagem.at(x + 1, y + 1);
            const int lados = imagem.at(x, y - 1) + imagem.at(x - 1, y) + imagem.at(x + 1, y) + imagem.at(x, y + 1);
            resposta.push_back(std::abs(cantos - 2 * lados + 4 * imagem.at(x, y)));
        }
    return kMadParaDesvio * Mediana(std::move(resposta)) / 6;
}

// Camera noise of a few grey levels per pixel moves the half-height
// crossings of the narrow inner rings by tenths of a pixel; a Gaussian of
// about one pixel takes most of it out while the rings, several pixels
// wide, keep their edges where they were.
Plano Suavizado(const Imagem &imagem)
{
    cv::Mat entrada(imagem.altura, imagem.largura, CV_8UC1, const_cast<std::uint8_t *>(imagem.pixels.data()));
    thread_local cv::Mat flutuante, suave;
    entrada.convertTo(flutuante, CV_32F);
    cv::GaussianBlur(flutuante, suave, cv::Size(0, 0), kSigmaSuavizacao, kSigmaSuavizacao, cv::BORDER_REPLICATE);
    return Plano{imagem.largura, imagem.altura, suave.ptr<float>(0)};
}

std::array<double, 2> Direcao(int linha)
{
    const double a = AnguloMeridiano(linha);
    return {std::cos(a), std::sin(a)};
}

// The pupil is at least this much darker than the iris (grey levels).
constexpr double kDegrauPupila = 20;

// The background in gap g of a profile (after bright ring g): its lowest
// sample, the blurred edges beside it left out; NaN where the gap is too
// narrow for that. Given the picture's blur `sigma` and the rings'
// `contraste`, the light the two rings' blurred edges spill into the gap is
// taken off: in a narrow gap of a blurred picture it is a third of the
// rings' contrast, more than half the step from the pupil to the iris.
double FundoNoIntervalo(const std::vector<float> &v, const std::vector<Borda> &b, int g, double sigma = 0,
                        double contraste = 0)
{
    const int i0 = static_cast<int>(b[2 * g + 1].r / kPasso) + 2, i1 = static_cast<int>(b[2 * g + 2].r / kPasso) - 2;
    if (i1 <= i0) return std::numeric_limits<double>::quiet_NaN();
    const auto menor = std::min_element(v.begin() + i0, v.begin() + i1);
    if (!(sigma > 0 && contraste > 0)) return *menor;
    const double r = static_cast<double>(menor - v.begin()) * kPasso;
    double antes, depois, densidade;
    Normal().valor((b[2 * g + 1].r - r) / sigma, antes, densidade);
    Normal().valor((r - b[2 * g + 2].r) / sigma, depois, densidade);
    return *menor - contraste * (antes + depois);
}

// The samples of the dark centre inside a profile's first edge, its blurred
// edge left out.
std::pair<int, int> DiscoCentral(const std::vector<Borda> &b)
{
    return {static_cast<int>(kInicioCentro / kPasso), static_cast<int>((b[0].r - 2) / kPasso)};
}

// Pupil box: the background in the gaps between rings is dark over the
// pupil and brighter over the iris; the box holds the places where it
// rises (2nd to 98th percentile, against stray meridians).
void EstimaPupila(const std::vector<std::vector<float>> &perfis, const std::vector<std::vector<Borda>> &bordas,
                  Deteccao &d)
{
    const auto fundoNoIntervalo = [&d](const std::vector<float> &v, const std::vector<Borda> &b, int g) {
        return FundoNoIntervalo(v, b, g, d.desfoque[0], d.contrasteAneis);
    };
    std::vector<double> centrais, externos;
    for (int m = 0; m < kMeridianos; ++m) {
        const auto &v = perfis[m];
        const auto &b = bordas[m];
        if (d.ultimo[m] < 0 || b.empty()) continue;
        const auto [inicioDisco, fimDisco] = DiscoCentral(b);
        for (int i = inicioDisco; i < fimDisco; ++i) centrais.push_back(v[i]);
        for (int g = std::max(0, d.ultimo[m] - 4); g < d.ultimo[m]; ++g)
            if (const double fundo = fundoNoIntervalo(v, b, g); !std::isnan(fundo)) externos.push_back(fundo);
    }
    const double nivelPupila = Mediana(centrais), nivelIris = Mediana(externos);
    if (nivelIris - nivelPupila >= kDegrauPupila) {
        const double limiar = (nivelPupila + nivelIris) / 2;
        std::vector<double> xs, ys;
        for (int m = 0; m < kMeridianos; ++m) {
            const auto &v = perfis[m];
            const auto &b = bordas[m];
            double rAntes = 0, vAntes = nivelPupila;
            for (int g = 0; g < d.ultimo[m]; ++g) {
                const double valor = fundoNoIntervalo(v, b, g);
                if (std::isnan(valor)) break;
                const double r = (b[2 * g + 1].r + b[2 * g + 2].r) / 2;
                if (valor > limiar) {
                    // Already the first gap is bright: no gap lies over the
                    // pupil, and nothing places its border (inside the
                    // innermost ring there is only the reflex's disc).
                    if (g == 0) break;
                    const double rb = rAntes + (r - rAntes) * (limiar - vAntes) / (valor - vAntes);
                    const auto dir = Direcao(m);
                    xs.push_back(d.centroX + rb * dir[0]);
                    ys.push_back(d.centroY + rb * dir[1]);
                    break;
                }
                rAntes = r;
                vAntes = valor;
            }
        }
        if (xs.size() >= 180) {
            std::sort(xs.begin(), xs.end());
            std::sort(ys.begin(), ys.end());
            const size_t baixo = xs.size() / 50, alto = xs.size() - 1 - xs.size() / 50;
            d.pupila = {static_cast<int>(std::lround(xs[baixo])), static_cast<int>(std::lround(ys[baixo])),
                        static_cast<int>(std::lround(xs[alto])), static_cast<int>(std::lround(ys[alto]))};
            if (d.pupila[0] + d.pupila[1] <= 0) d.pupila = {0, 0, 0, 0};
        }
    }
}

// A ring point far from the same ring on the neighbouring meridians is not
// that ring (an eyelash, a reflection, a skipped edge): the meridian ends
// before it.
void PodaPorVizinhos(Deteccao &d)
{
    for (int j = 0; j < kPontosAnel; ++j) {
        std::array<int, kMeridianos> novo = d.ultimo;
        std::vector<double> vizinhos;
        for (int m = 0; m < kMeridianos; ++m) {
            if (d.ultimo[m] < j) continue;
            vizinhos.clear();
            for (int k = -kVizinhosPoda; k <= kVizinhosPoda; ++k) {
                const int mm = (m + k + kMeridianos) % kMeridianos;
                if (k != 0 && d.ultimo[mm] >= j) vizinhos.push_back(d.distancia[mm][j]);
            }
            if (vizinhos.size() < 3) {
                novo[m] = j - 1;
                continue;
            }
            const double med = Mediana(vizinhos);
            const double periodo = j > 0 ? d.distancia[m][j] - d.distancia[m][j - 1] : d.distancia[m][0];
            if (std::abs(d.distancia[m][j] - med) > std::max(1.5, 0.25 * periodo)) novo[m] = j - 1;
        }
        d.ultimo = novo;
    }
}

// How far the profiles swing around the centre guess (grey levels): the
// median, over 36 rays, of the swing within a ring's reach of each point.
double AmplitudeDosAneis(const Plano &p, double cx, double cy)
{
    std::vector<double> amplitudes;
    std::vector<float> v, minimo, maximo;
    for (int k = 0; k < 36; ++k) {
        const double a = k * 2 * std::numbers::pi / 36;
        Amostra(p, cx, cy, std::cos(a), std::sin(a), v);
        if (v.size() < 200) continue;
        v.resize(200);
        Filtro(v, kJanela, false, minimo);
        Filtro(v, kJanela, true, maximo);
        std::vector<double> local;
        for (size_t i = 20; i < v.size(); ++i) local.push_back(maximo[i] - minimo[i]);
        amplitudes.push_back(Mediana(local));
    }
    return amplitudes.empty() ? 0.0 : Mediana(amplitudes);
}

// Around the centre guess the profiles swing by less than the ring
// contrast the edges need, yet by more than noise of a flat picture: rings
// too faint to be measured.
bool ContrasteBaixo(const Plano &p, double cx, double cy)
{
    const double amplitude = AmplitudeDosAneis(p, cx, cy);
    return amplitude > kContrasteMinimo / 4 && amplitude < kContrasteMinimo;
}

// The edges of a profile up to its first four as the whole ray of
// kRaioPrimeirosAneis gives them. The opening and the height envelope
// reach kAlcanceBordas samples along the profile, so edges found that far
// before the end of a shorter profile are the whole ray's; the whole ray
// is read only when the first four are not found so early (flat corneas,
// large first rings).
constexpr double kRaioQuatroBordas = 80;  // px: the first two rings of a typical cornea
constexpr int kAlcanceBordas = 2 * kJanelaFundo + kJanela + 4;  // samples, with a margin

void LeQuatroBordas(const Plano &p, double cx, double cy, double dx, double dy, Perfil &perfil, double minimo)
{
    Amostra(p, cx, cy, dx, dy, perfil.valores, kRaioQuatroBordas);
    Bordas(perfil, minimo);
    const auto &b = perfil.bordas;
    if (b.size() >= 4 && b[3].r / kPasso + kAlcanceBordas < static_cast<double>(perfil.valores.size())) return;
    Amostra(p, cx, cy, dx, dy, perfil.valores, kRaioPrimeirosAneis);
    Bordas(perfil, minimo);
}

// Circles through the first two rings' edges on kRaiosCentro rays, refined
// from the guess: the centre is where they are centred. The radius of the
// first edge circle comes back in `primeiroRaio`. `minimo`: the edges'
// height bound (grey levels).
const char *RefinaCentro(const Plano &p, double &cx, double &cy, double &primeiroRaio,
                         double minimo = kContrasteMinimo)
{
    Circulo primeiro;
    for (int volta = 0; volta < kVoltasCentro; ++volta) {
        // The first four edges of each ray (none: the ray is left out).
        std::array<std::optional<std::array<double, 4>>, kRaiosCentro> raios;
        EmParalelo(kRaiosCentro, [&](int inicio, int fim) {
            Perfil perfil;
            for (int k = inicio; k < fim; ++k) {
                const double a = k * 2 * std::numbers::pi / kRaiosCentro;
                LeQuatroBordas(p, cx, cy, std::cos(a), std::sin(a), perfil, minimo);
                const auto &b = perfil.bordas;
                if (b.size() < 4 || !b[0].subida || b[1].subida || !b[2].subida || b[3].subida) continue;
                raios[k] = std::array<double, 4>{b[0].r, b[1].r, b[2].r, b[3].r};
            }
        });
        std::array<std::vector<std::array<double, 2>>, 4> pontos;
        for (int k = 0; k < kRaiosCentro; ++k) {
            if (!raios[k]) continue;
            const double a = k * 2 * std::numbers::pi / kRaiosCentro;
            for (int e = 0; e < 4; ++e)
                pontos[e].push_back({cx + (*raios[k])[e] * std::cos(a), cy + (*raios[k])[e] * std::sin(a)});
        }
        double sx = 0, sy = 0;
        int n = 0;
        for (int e = 0; e < 4; ++e) {
            if (static_cast<int>(pontos[e].size()) < kRaiosCentro / 2) continue;
            const Circulo c = AjustaCirculo(pontos[e]);
            if (c.rms > kRmsCirculoMaximo) continue;
            if (e == 0) primeiro = c;
            sx += c.cx, sy += c.cy, ++n;
        }
        if (n < 1 || primeiro.r <= 0) return "o centro do padrão de anéis não foi encontrado";
        cx = sx / n;
        cy = sy / n;
    }
    if (primeiro.r < kPrimeiroRaioMinimo || primeiro.r > kPrimeiroRaioMaximo)
        return "o primeiro anel tem tamanho implausível";
    primeiroRaio = primeiro.r;
    return nullptr;
}

// The picture's blur: the camera's and the smoothing's, the same
// everywhere. The innermost ring measures it: the dark centre inside it
// fixes the background, while further out a blurred ring beside its
// neighbours is nearly a sine wave, whose blur and contrast trade off.
// The median over a few meridians' free fits.
//
// The slope of the background inside the innermost ring: over a pupil it
// is flat, but over an iris its shading slopes by a few tenths of a grey
// level per pixel, and a level background there moved the innermost ring
// out by 0.017 px (0.08 D on a 6.5 mm sphere). With the blur known, the
// same meridians fit the innermost ring again with a free slope, and every
// meridian takes their median (`inclinacao`, grey levels per px): one
// meridian's own slope, or the mean of a few neighbours', lets camera
// noise through, the same way over a whole sector (noise of 25 grey
// levels put the innermost ring 0.29 D off).
struct Desfoque {
    std::array<double, kPontosAnel> sigma;
    double inclinacao;
    double contraste;  // the innermost ring's, grey levels; 0: unknown
};
// Read on the profiles of every fifth meridian, with their half-height
// edges (`perfis`, `bordas`: one per meridian); the slope only
// `sobreIris` (none over a pupil).
Desfoque DesfoqueDosAneis(const std::vector<std::vector<float>> &perfis,
                          const std::vector<std::vector<Borda>> &bordas, bool sobreIris)
{
    constexpr int kMeridianosDesfoque = 72;
    constexpr double kLivre = std::numeric_limits<double>::quiet_NaN();
    // A fit moves its profile's edges: each works on a copy.
    const auto copia = [&](int k, Perfil &perfil) {
        const int m = k * kMeridianos / kMeridianosDesfoque;
        perfil.valores = perfis[m];
        perfil.bordas = bordas[m];
    };
    std::array<double, kMeridianosDesfoque> livres{}, contrastes{};
    // The two innermost rings' edges as their own fits left them (and the
    // third ring's rising edge; 0: none), where both fits settled.
    std::array<std::optional<std::array<double, 5>>, kMeridianosDesfoque> bordasAjustadas;
    EmParalelo(kMeridianosDesfoque, [&](int inicio, int fim) {
        std::vector<double> sigmas;
        Perfil perfil;
        for (int k = inicio; k < fim; ++k) {
            copia(k, perfil);
            AjustaAneis(perfil, nullptr, sigmas, 2, 0, nullptr, &contrastes[k]);
            livres[k] = sigmas[0];
            const auto &b = perfil.bordas;
            if (sigmas[0] > 0 && sigmas[1] > 0 && b.size() >= 4 && b[0].subida && !b[1].subida && b[2].subida &&
                !b[3].subida)
                bordasAjustadas[k] = {b[0].r, b[1].r, b[2].r, b[3].r, b.size() >= 5 && b[4].subida ? b[4].r : 0.0};
        }
    });
    const auto mediana = [](const std::array<double, kMeridianosDesfoque> &medidas) -> std::optional<double> {
        std::vector<double> validas;
        for (const double m : medidas)
            if (m > 0) validas.push_back(m);
        if (validas.size() < kMeridianosDesfoque / 3) return std::nullopt;
        return Mediana(std::move(validas));
    };
    std::vector<double> todosContrastes;
    for (int k = 0; k < kMeridianosDesfoque; ++k)
        if (livres[k] > 0) todosContrastes.push_back(contrastes[k]);
    const auto sozinho = mediana(livres);
    const bool medidos = sozinho.has_value();
    double geral = sozinho.value_or(kSigmaTotalTipico);
    // On a picture in focus the two innermost rings are fitted together
    // too (each meridian from its own fits' edges: the innermost ring's
    // window inside, to the middle of the gap after the second ring), and
    // that blur is the picture's. Out of focus the rings merge into a
    // wave whose blur and contrast trade off over a longer window, and
    // every bound on a blurred picture was measured with the innermost
    // ring's own fit: there it stays.
    if (medidos && geral <= Deteccao::kDesfoqueNitidaMaximo) {
        std::array<double, kMeridianosDesfoque> conjuntos{};
        EmParalelo(kMeridianosDesfoque, [&](int inicio, int fim) {
            for (int k = inicio; k < fim; ++k) {
                if (!bordasAjustadas[k]) continue;
                const auto &b = *bordasAjustadas[k];
                const std::array<double, 4> e{b[0], b[1], b[2], b[3]};
                const double proximo = b[4];
                const double ate = proximo > 0 ? (e[3] + proximo) / 2 : e[3] + (e[3] - e[2]) / 2;
                const double desde = std::max(kInicioCentro, e[0] - (e[2] - e[1]));
                const auto &v = perfis[k * kMeridianos / kMeridianosDesfoque];
                conjuntos[k] = DesfoqueConjunto(v, e, proximo, desde, ate, livres[k], sobreIris).value_or(0.0);
            }
        });
        const auto conjunto = mediana(conjuntos);
        if (conjunto && geral - *conjunto > kDesfoqueAcoplado) geral = *conjunto;
    }
    const double contraste = medidos ? Mediana(todosContrastes) : 0.0;
    std::array<double, kPontosAnel> s;
    s.fill(geral);
    if (!sobreIris) return {s, 0.0, contraste};

    std::array<double, kMeridianosDesfoque> inclinacoes{};
    EmParalelo(kMeridianosDesfoque, [&](int inicio, int fim) {
        std::vector<double> sigmas;
        Perfil perfil;
        for (int k = inicio; k < fim; ++k) {
            copia(k, perfil);
            AjustaAneis(perfil, &s, sigmas, 2, kLivre, &inclinacoes[k]);
        }
    });
    std::vector<double> medidas;
    for (const double medida : inclinacoes)
        if (std::isfinite(medida)) medidas.push_back(medida);
    return {s, medidas.size() >= kMeridianosDesfoque / 3 ? Mediana(medidas) : 0.0, contraste};
}

// Along a meridian a cornea's power changes slowly from ring to ring (a
// cone changes it fast only in its own sector, and lateral meridians stay
// calm); plain concentric stripes, read through the table of centred
// spheres, step by whole dioptres on every meridian. The calmest tenth of
// the meridians tells. Meridians with every ring outside the table are left
// to the range check after the powers.
constexpr double kPassoPotenciaMaximo = 3.0;  // D per ring over rings 0-4 (stripes of 14 px: 7 D; a 0.03 mm cone: 0.8 D)

// A cornea images its innermost ring about 1.5 times as far from the
// reflex as the gap to the next ring (a steep cone's apex, which draws the
// innermost ring in most, 1.3); plain stripes put it at 0.75 of their
// period. Only both signs together refuse a picture: a narrow cone at the
// very centre steps by several dioptres on every meridian too.
constexpr double kPrimeiroAnelSobreIntervaloMinimo = 1.0;

double PrimeiroAnelSobreIntervalo(const Deteccao &d)
{
    std::vector<double> razoes;
    for (int m = 0; m < kMeridianos; ++m)
        if (d.ultimo[m] >= 1 && d.distancia[m][1] > d.distancia[m][0])
            razoes.push_back(d.distancia[m][0] / (d.distancia[m][1] - d.distancia[m][0]));
    return Mediana(std::move(razoes));
}

bool EspacamentoDeCornea(const Deteccao &d)
{
    if (PrimeiroAnelSobreIntervalo(d) >= kPrimeiroAnelSobreIntervaloMinimo) return true;
    const ModeloFisico &modelo = ModeloFisico::instancia();
    std::vector<double> passos;
    for (int m = 0; m < kMeridianos; ++m) {
        if (d.ultimo[m] < 4) continue;
        double potencia[5];
        int naTabela = 0;
        for (int j = 0; j < 5; ++j) {
            potencia[j] = modelo.potencia(j, d.distancia[m][j]);
            if (potencia[j] > 0) ++naTabela;
        }
        if (naTabela == 0) continue;
        if (naTabela < 5) {
            // Some rings within the table and others beyond it: no cornea
            // spaces its rings so.
            passos.push_back(std::numeric_limits<double>::infinity());
            continue;
        }
        double soma = 0;
        for (int j = 0; j < 4; ++j) soma += std::abs(potencia[j + 1] - potencia[j]);
        passos.push_back(soma / 4);
    }
    if (passos.size() < kMeridianos / 4) return true;
    const auto decimo = passos.begin() + passos.size() / 10;
    std::nth_element(passos.begin(), decimo, passos.end());
    return *decimo <= kPassoPotenciaMaximo;
}

// The background inside the innermost ring slopes over an iris, but a
// pupil is flat. The slope measured on the blur meridians carries their
// misfit and the noise of the few central pixels they all share (about
// 0.1 grey levels per px, 0.03 D on the innermost ring of a 6.5 mm cornea),
// so where the innermost ring lies over the pupil the slope is taken as
// none. Over the pupil: the dark centre inside the innermost ring is at
// least 20 grey levels below the outer gaps (the iris), and the gap after
// the second ring is still below the middle of that rise, as the pupil box
// has it (the pupil's border lies beyond both rings; the blurred rings'
// tails lift a narrow gap by some 15 grey levels).
bool PrimeiroAnelSobrePupila(const std::vector<std::vector<float>> &perfis,
                             const std::vector<std::vector<Borda>> &bordas)
{
    std::vector<double> centrais, primeiros, externos;
    for (size_t m = 0; m < perfis.size(); ++m) {
        const auto &v = perfis[m];
        const auto &b = bordas[m];
        const int aneis = static_cast<int>(b.size()) / 2;
        if (aneis < 3 || !b[0].subida) continue;
        const auto [inicioDisco, fimDisco] = DiscoCentral(b);
        if (fimDisco > inicioDisco)
            centrais.push_back(Mediana(std::vector<double>(v.begin() + inicioDisco, v.begin() + fimDisco)));
        if (const double g = FundoNoIntervalo(v, b, 1); !std::isnan(g)) primeiros.push_back(g);
        if (const double g = FundoNoIntervalo(v, b, aneis - 2); !std::isnan(g)) externos.push_back(g);
    }
    if (centrais.size() < perfis.size() / 2 || primeiros.empty() || externos.empty()) return false;
    const double centro = Mediana(centrais), degrau = Mediana(externos) - centro;
    return degrau >= kDegrauPupila && Mediana(primeiros) - centro < degrau / 2;
}

// The ring points of one meridian, innermost first, until the rings stop
// or break the spacing of the ones before; `ultimo` is left at the last.
void MedeMeridiano(const std::vector<Borda> &b, double primeiroRaio, int m, Deteccao &d)
{
    int n = 0;
    for (int j = 0; j < kPontosAnel; ++j) {
        if (2 * j + 1 >= static_cast<int>(b.size())) break;
        const Borda &sobe = b[2 * j], &desce = b[2 * j + 1];
        if (!sobe.subida || desce.subida || desce.r - sobe.r < kLarguraAnelMinima) break;
        const double meio = (sobe.r + desce.r) / 2;
        if (j == 0 && std::abs(sobe.r - primeiroRaio) > kToleranciaPrimeiroAnel * primeiroRaio) break;
        if (j >= 2) {
            const double antes = d.distancia[m][j - 1] - d.distancia[m][j - 2];
            const double agora = meio - d.distancia[m][j - 1];
            if (agora < antes / kRazaoPassoMaxima || agora > kRazaoPassoMaxima * antes) break;
        }
        d.distancia[m][j] = meio;
        n = j + 1;
    }
    // A meridian cut short (eyelid, lashes, picture border) may have lost
    // the outer edge of its last ring to the cut itself.
    if (n < kPontosAnel) n = std::max(0, n - 1);
    d.ultimo[m] = n - 1;
}

// A steep cone off the centre draws the innermost ring out of round, its
// side toward the cone stretched beyond the tolerance about the first
// edges' circle (a 0.05 mm cone 1.5 mm below the centre: 16.3 px against
// 12.4). Where the first ring continues the same ring on the neighbouring
// meridian, step by step round the circle, it is that ring: the meridian
// is measured from it.
constexpr double kPassoPrimeiroAnel = 0.06;  // of the radius, from one meridian to the next
constexpr double kPassoPrimeiroAnelMinimo = 1.0;  // px

void SegueOPrimeiroAnel(const std::vector<std::vector<Borda>> &bordas, Deteccao &d)
{
    for (bool mudou = true; mudou;) {
        mudou = false;
        for (int m = 0; m < kMeridianos; ++m) {
            const auto &b = bordas[m];
            if (d.ultimo[m] >= 0 || b.empty() || !b[0].subida) continue;
            for (const int lado : {-1, 1}) {
                const int v = (m + lado + kMeridianos) % kMeridianos;
                if (d.ultimo[v] < 0) continue;
                const double esperado = bordas[v][0].r;
                if (std::abs(b[0].r - esperado) > std::max(kPassoPrimeiroAnelMinimo, kPassoPrimeiroAnel * esperado))
                    continue;
                MedeMeridiano(b, b[0].r, m, d);
                if (d.ultimo[m] >= 0) {
                    mudou = true;
                    break;
                }
            }
        }
    }
}

}  // namespace

std::optional<Deteccao> DetectaAneis(const Imagem &imagem, std::string *motivo)
{
    const auto falha = [&](const char *m) -> std::optional<Deteccao> {
        if (motivo) *motivo = m;
        return std::nullopt;
    };
    if (imagem.largura != kLargura || imagem.altura != kAltura ||
        imagem.pixels.size() != static_cast<size_t>(kLargura) * kAltura)
        return falha("a imagem não tem 640 x 480 pixels");

    const Plano p = Suavizado(imagem);
    double cx = 0, cy = 0, primeiroRaio = 0;
    if (!CentroInicial(p, cx, cy)) {
        if (ContrasteBaixo(p, kEixoX, kEixoY)) return falha("o contraste dos anéis é baixo demais");
        return falha("nenhum padrão de anéis na imagem");
    }
    Deteccao d;
    d.ruidoCamera = RuidoDaCamera(imagem);
    // The edges' bound for faint rings under this picture's noise.
    const double alturaFraca = AlturaMinimaBordas(d.ruidoCamera);
    const double xInicial = cx, yInicial = cy;
    const char *erro = RefinaCentro(p, cx, cy, primeiroRaio);
    // Faint rings on a steep cornea or a cone: the narrow innermost rings,
    // blurred, stand under the edges' bound on most rays (rings of 55 to 61
    // grey levels were refused as if there were no pattern). Where the
    // rings plainly swing by the contrast the edges need, the centre is
    // sought again with the bound the meridians take for faint rings;
    // rings that swing by less are refused for their contrast below.
    if (erro && alturaFraca < kContrasteMinimo &&
        AmplitudeDosAneis(p, xInicial, yInicial) >= kContrasteMinimo) {
        cx = xInicial, cy = yInicial;
        erro = RefinaCentro(p, cx, cy, primeiroRaio, alturaFraca);
    }
    if (erro) {
        // Rings that are there but too faint for the edges are a contrast
        // problem, not a missing pattern.
        if (ContrasteBaixo(p, cx, cy)) return falha("o contraste dos anéis é baixo demais");
        return falha(erro);
    }

    d.centroX = cx;
    d.centroY = cy;
    d.ultimo.fill(-1);
    std::vector<std::vector<float>> perfis(kMeridianos);
    std::vector<std::vector<Borda>> bordas(kMeridianos);
    EmParalelo(kMeridianos, [&](int inicio, int fim) {
        for (int m = inicio; m < fim; ++m) {
            const auto dir = Direcao(m);
            Amostra(p, cx, cy, dir[0], dir[1], perfis[m]);
        }
    });
    // The edges of every profile, and on them the blur, the rings' contrast
    // and the centre's slope.
    const auto bordasEDesfoque = [&](double alturaMinima) {
        EmParalelo(kMeridianos, [&](int inicio, int fim) {
            Perfil perfil;
            for (int m = inicio; m < fim; ++m) {
                perfil.valores.swap(perfis[m]);
                Bordas(perfil, alturaMinima);
                perfis[m].swap(perfil.valores);
                bordas[m].swap(perfil.bordas);
            }
        });
        return DesfoqueDosAneis(perfis, bordas, !PrimeiroAnelSobrePupila(perfis, bordas));
    };
    Desfoque desfoque = bordasEDesfoque(kContrasteMinimo);
    if (desfoque.contraste > 0 && desfoque.contraste < kContrasteReleitura * Deteccao::kContrasteReferencia) {
        // Faint rings: read again with the lower bound.
        const double alturaMinima = std::max(kContrasteMinimo * desfoque.contraste / Deteccao::kContrasteReferencia,
                                             alturaFraca);
        if (alturaMinima < kContrasteMinimo) desfoque = bordasEDesfoque(alturaMinima);
    }
    d.desfoque = desfoque.sigma;
    d.contrasteAneis = desfoque.contraste;
    EmParalelo(kMeridianos, [&](int inicio, int fim) {
        Perfil perfil;
        std::vector<double> sigmas;
        for (int m = inicio; m < fim; ++m) {
            perfil.valores.swap(perfis[m]);
            perfil.bordas.swap(bordas[m]);
            AjustaAneis(perfil, &desfoque.sigma, sigmas, kPontosAnel, desfoque.inclinacao);
            MedeMeridiano(perfil.bordas, primeiroRaio, m, d);
            perfis[m].swap(perfil.valores);
            bordas[m].swap(perfil.bordas);
        }
    });

    SegueOPrimeiroAnel(bordas, d);
    PodaPorVizinhos(d);
    // Before the checks on the rings' course: sharp stripes scatter from
    // meridian to meridian like camera noise, and would be refused as noise.
    if (!EspacamentoDeCornea(d)) return falha("o espaçamento dos anéis não é o de uma córnea");
    if (!ConsolidaAneis(d, motivo)) return std::nullopt;

    int bons = 0;
    for (int m = 0; m < kMeridianos; ++m)
        if (d.ultimo[m] >= kAneisMeridianoBom - 1) ++bons;
    // A picture out of focus that leaves too few rings has them merged by
    // the blur (steep cones under 1.7 to 2.1 px of added defocus).
    if (bons < kMeridianosBonsMinimo)
        return falha(d.desfocada() ? "a imagem está desfocada demais: os anéis se fundem e não puderam ser lidos"
                                   : "anéis insuficientes na imagem");

    EstimaPupila(perfis, bordas, d);
    return d;
}

}  // namespace vk::instrumento
