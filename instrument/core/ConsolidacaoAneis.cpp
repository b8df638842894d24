#include "ConsolidacaoAneis.h"

#include "Estatistica.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

namespace vk::instrumento {

namespace {

// The innermost rings span few pixels per degree: pixel noise would read as
// detail that a ring that small cannot resolve. A ring inside this radius
// keeps only the harmonics its circumference carries, about one order per
// kPixelsPorOrdem pixels of radius.
constexpr double kRaioHarmonicos = 80.0;  // px
constexpr double kPixelsPorOrdem = 8.0;
constexpr int kOrdemMinima = 2;  // the astigmatism's cos 2t, sin 2t at least
// A strong astigmatism bends the innermost rings with cos 4t, sin 4t too;
// those terms are kept where they take at least this much off the residue
// and leave less than this share of it. On the smallest rings camera noise
// is itself smooth from meridian to meridian (neighbours see the same
// pixels), and the terms take some of it: under 10 grey levels a 6.8 mm
// sphere's innermost ring kept under 0.65 of its residue on one picture,
// and that ring read 0.36 D off with them (0.10 D without). On a clean
// picture (the camera's own noise is 2 grey levels) what is left is the
// ring's shape: the innermost rings of steep cones keep 0.5 to 0.65, and
// at half the smoother course put their flanks up to 0.26 D off.
constexpr int kOrdemAstigmatismoForte = 4;
constexpr double kGanhoOrdemForte = 0.01;  // px
constexpr double kRestoOrdemForte = 0.5;
constexpr double kRestoOrdemForteLimpa = 0.65;
constexpr double kRuidoCameraLimpa = 3.0;  // grey levels
constexpr int kOrdemMaxima = 24;
// A ring missing on more meridians than this is smoothed by the short
// average instead: a long gap leaves the harmonics free to swing in it.
constexpr int kLacunaHarmonicos = 30;
constexpr int kVizinhosMedia = 2;  // meridians either side, at least
constexpr int kVizinhosMediaMaximo = 20;
constexpr double kArcoMedia = 5.0;  // px of arc either side

// A ring point further than this from its ring's smooth course is not that
// ring. The course's own scatter sets the bound (robust deviations of the
// whole ring), never below a floor that pixel noise does not reach.
constexpr double kResiduoMinimo = 0.5;  // px
constexpr double kDesviosRobustos = 4.0;
constexpr int kIteracoesRobustas = 3;

// Harmonics stand for a ring when they leave no more than this times the
// short average's residue, plus a floor for rings with almost none.
constexpr double kFolgaHarmonicos = 1.5;
constexpr double kResiduoHarmonicosMinimo = 0.02;  // px

// Checks on the whole picture. Measured on clean and noisy renderings of
// spheres, torics, conicoids and keratoconus these stay well inside.
constexpr double kDispersaoMaxima = 0.35;         // px, a ring about its neighbours
// Camera noise shows in the scatter of the third ring (the innermost ones
// see nearly the same pixels on neighbouring meridians and hide it); its
// error reaches the innermost rings, averaged over fewer pixels, at about
// 0.25 D when that scatter passes this (noise of some 30 grey levels;
// 25 give at most 0.036 px, 35 at least 0.044 px).
constexpr int kAnelRuido = 2;
constexpr double kDispersaoRuidoMaxima = 0.042;  // px
constexpr double kDescentroRelativoMaximo = 0.2;  // innermost ring's centre off the detected one, of its radius
constexpr double kRazaoEspacamentoMaxima = 1.4; // between neighbouring ring gaps on one meridian
constexpr double kRazaoEspacamentoConeMaxima = 1.7;  // when the neighbouring meridians show the same
constexpr int kVizinhosEspacamento = 2;
constexpr double kDiferencaRazaoVizinhos = 0.05;
constexpr double kFracaoIncoerenteMaxima = 0.05;  // of the meridians, before the picture is refused

using PorMeridiano = std::array<double, kMeridianos>;

// r(t) = c0 + sum over k of (c[2k-1] cos kt + c[2k] sin kt).
double Harmonicos(const std::vector<double> &c, int meridiano)
{
    const double t = AnguloMeridiano(meridiano);
    double v = c[0];
    for (size_t k = 1; 2 * k < c.size(); ++k) v += c[2 * k - 1] * std::cos(k * t) + c[2 * k] * std::sin(k * t);
    return v;
}

// Least squares over the meridians given: missing meridians are simply not
// equations (a plain Fourier sum would read them as zeros and ring).
std::optional<std::vector<double>> AjustaHarmonicos(const std::vector<int> &meridianos, const std::vector<double> &r,
                                                    int ordem)
{
    const int n = static_cast<int>(meridianos.size()), colunas = 2 * ordem + 1;
    if (n < 2 * colunas) return std::nullopt;
    cv::Mat a(n, colunas, CV_64F), b(n, 1, CV_64F), x;
    for (int i = 0; i < n; ++i) {
        double *linha = a.ptr<double>(i);
        const double t = AnguloMeridiano(meridianos[i]);
        linha[0] = 1;
        for (int k = 1; k <= ordem; ++k) linha[2 * k - 1] = std::cos(k * t), linha[2 * k] = std::sin(k * t);
        b.at<double>(i) = r[i];
    }
    if (!cv::solve(a, b, x, cv::DECOMP_QR)) return std::nullopt;
    return std::vector<double>(x.begin<double>(), x.end<double>());
}

struct Curso {
    PorMeridiano valor;
    std::vector<double> harmonicos;  // empty for the short average
};

// The harmonics fitted again without the points that stray from them; in
// `eliptica`, fitted to 1 / r^2 and read back as distances. A centred
// ellipse, the innermost ring of a regular astigmatism, is exactly
// 1, cos 2t, sin 2t in 1 / r^2; in r it needs cos 4t, sin 4t and beyond
// too (a 6 D toric's innermost ring about 0.04 px of cos 4t), terms that
// camera noise does not let the fit take (see kRestoOrdemForte).
std::optional<Curso> CursoHarmonico(const std::vector<int> &meridianos, const std::vector<double> &r, int ordem,
                                    bool eliptica = false)
{
    const auto escala = [eliptica](double x) { return eliptica ? 1 / (x * x) : x; };
    const auto distancia = [eliptica](double u) { return eliptica ? 1 / std::sqrt(u) : u; };
    std::vector<int> dentro = meridianos;
    std::vector<double> rDentro;
    for (const double x : r) rDentro.push_back(escala(x));
    std::vector<double> coeficientes;
    for (int volta = 0; volta < kIteracoesRobustas; ++volta) {
        auto c = AjustaHarmonicos(dentro, rDentro, ordem);
        if (!c) return std::nullopt;
        coeficientes = std::move(*c);
        std::vector<double> residuos(r.size());
        for (size_t i = 0; i < r.size(); ++i) {
            const double u = Harmonicos(coeficientes, meridianos[i]);
            if (!(u > 0)) return std::nullopt;
            residuos[i] = std::abs(r[i] - distancia(u));
        }
        const double limite = std::max(kResiduoMinimo, kDesviosRobustos * kMadParaDesvio * Mediana(residuos));
        const size_t antes = dentro.size();
        dentro.clear();
        rDentro.clear();
        for (size_t i = 0; i < r.size(); ++i)
            if (residuos[i] <= limite) dentro.push_back(meridianos[i]), rDentro.push_back(escala(r[i]));
        if (dentro.size() == antes) break;
    }
    Curso curso{};
    curso.valor.fill(std::numeric_limits<double>::quiet_NaN());
    for (int m : meridianos) curso.valor[m] = distancia(Harmonicos(coeficientes, m));
    curso.harmonicos = std::move(coeficientes);
    return curso;
}

// The short average: the ring's points over a fixed length of arc (at
// least +-kVizinhosMedia meridians), so that the innermost rings, whose
// neighbouring meridians see almost the same pixels, are averaged over as
// much picture as the outer ones. Where the ring bends within that arc
// faster than a circle (the side of a small cone draws the innermost ring
// to a point), a plain average cuts the bend off; a parabola through the
// same points keeps it. The parabola carries more of the noise, so it is
// taken only where it parts from the average by more than the points'
// scatter about it would part them, and only where the ring has every
// meridian of the arc. Neighbouring meridians of a small ring
// see nearly the same pixels: the scatter counts one sample per
// kArcoIndependente of arc.
// A cone 0.6 mm wide draws the innermost ring to a point within a few
// degrees, and over the +-20 degrees of that ring's arc the parabola
// still cuts it: its flank read 0.16 px too close (0.8 D) on a 0.03 mm
// cone 1 mm off the centre, where the detected points themselves are
// within 0.05 px. Where the parabola was called for, on a ring inside
// kRaioHarmonicos, a quartic through the same points is taken in turn
// where it parts from the parabola beyond its own scatter, on a clean
// picture only: camera noise is smooth from meridian to meridian on the
// innermost ring, and under 20 grey levels the quartic followed it
// there 0.8 D off on a sphere.
constexpr double kCurvaturaMinima = 0.02;  // px between parabola and average
constexpr double kCurvaturaDesvios = 4.0;
constexpr double kArcoIndependente = 2.0;  // px

// The parabola r = c0 + c1 k + c2 k^2 through ring j on meridians m - v to
// m + v (k the offset from m), by least squares; none unless the ring has
// every one of them (at the end of a run of meridians the parabola would
// extrapolate its last points). The window is symmetric, so its odd sums
// vanish and the normal equations solve in closed form.
struct Parabola {
    double c0, c1, c2;
};
std::optional<Parabola> ParabolaNaJanela(const Deteccao &d, const std::array<int, kMeridianos> &ultimo, int j, int m,
                                         int v)
{
    double s0 = 0, s2 = 0, s4 = 0, t0 = 0, t1 = 0, t2 = 0;
    for (int k = -v; k <= v; ++k) {
        const int mm = (m + k + kMeridianos) % kMeridianos;
        if (ultimo[mm] < j) return std::nullopt;
        const double r = d.distancia[mm][j], k2 = double(k) * k;
        s0 += 1, s2 += k2, s4 += k2 * k2, t0 += r, t1 += r * k, t2 += r * k2;
    }
    if (v < 1) return std::nullopt;
    const double c2 = (s0 * t2 - s2 * t0) / (s0 * s4 - s2 * s2);
    return Parabola{(t0 - c2 * s2) / s0, t1 / s2, c2};
}

// How much of a fuller curve to take over a smoother one whose value at
// the meridian parts from it by `diferenca` (px): none within what the
// points' scatter about the fuller curve would part them (one independent
// sample per kArcoIndependente of arc), all from twice that.
double PesoDaCurva(double diferenca, double dispersao, double amostras)
{
    const double limiar = std::max(kCurvaturaMinima, kCurvaturaDesvios * dispersao * std::sqrt(1.25 / amostras));
    return std::clamp((std::abs(diferenca) - limiar) / limiar, 0.0, 1.0);
}

// The quartic's value at m through ring j on meridians m - v to m + v (odd
// terms included: they leave the centre alone on a symmetric window, but
// not the scatter), and that scatter; none unless the ring has every one.
struct Quartica {
    double c0, dispersao;
};
std::optional<Quartica> QuarticaNaJanela(const Deteccao &d, const std::array<int, kMeridianos> &ultimo, int j, int m,
                                         int v)
{
    cv::Matx<double, 5, 5> a = cv::Matx<double, 5, 5>::zeros();
    cv::Vec<double, 5> b = cv::Vec<double, 5>::all(0);
    const auto termos = [v](int k) {
        const double x = double(k) / v;
        return cv::Vec<double, 5>(1, x, x * x, x * x * x, x * x * x * x);
    };
    for (int k = -v; k <= v; ++k) {
        const int mm = (m + k + kMeridianos) % kMeridianos;
        if (ultimo[mm] < j) return std::nullopt;
        const auto f = termos(k);
        a += f * f.t();
        b += f * d.distancia[mm][j];
    }
    cv::Vec<double, 5> c;
    if (2 * v + 1 <= 5 || !cv::solve(a, b, c, cv::DECOMP_CHOLESKY)) return std::nullopt;
    double soma = 0;
    for (int k = -v; k <= v; ++k) {
        const double e = d.distancia[(m + k + kMeridianos) % kMeridianos][j] - termos(k).dot(c);
        soma += e * e;
    }
    return Quartica{c[0], std::sqrt(soma / (2 * v + 1 - 5))};
}

// Clean: the camera's noise is low enough for the quartic.
Curso CursoMedio(const Deteccao &bruto, const std::array<int, kMeridianos> &ultimo, int j, double raio, bool limpa)
{
    const double arcoPorMeridiano = raio * std::numbers::pi / 180.0;
    const int vizinhos = std::clamp(static_cast<int>(std::ceil(kArcoMedia / arcoPorMeridiano)), kVizinhosMedia,
                                    kVizinhosMediaMaximo);
    Curso curso{};
    curso.valor.fill(std::numeric_limits<double>::quiet_NaN());
    for (int m = 0; m < kMeridianos; ++m) {
        if (ultimo[m] < j) continue;
        double soma = 0;
        int n = 0;
        for (int k = -vizinhos; k <= vizinhos; ++k) {
            const int mm = (m + k + kMeridianos) % kMeridianos;
            if (ultimo[mm] >= j) soma += bruto.distancia[mm][j], ++n;
        }
        const double media = soma / n;
        curso.valor[m] = media;
        const auto c = ParabolaNaJanela(bruto, ultimo, j, m, vizinhos);
        if (!c) continue;
        soma = 0;
        for (int k = -vizinhos; k <= vizinhos; ++k) {
            const double e = bruto.distancia[(m + k + kMeridianos) % kMeridianos][j] - (c->c0 + c->c1 * k + c->c2 * k * k);
            soma += e * e;
        }
        const double dispersao = std::sqrt(soma / std::max(1, n - 3));
        const double amostras = std::clamp(2 * vizinhos * arcoPorMeridiano / kArcoIndependente, 1.0, double(n));
        const double peso = PesoDaCurva(c->c0 - media, dispersao, amostras);
        curso.valor[m] = media + peso * (c->c0 - media);
        if (!limpa || peso <= 0 || raio >= kRaioHarmonicos) continue;
        const auto q = QuarticaNaJanela(bruto, ultimo, j, m, vizinhos);
        if (!q) continue;
        curso.valor[m] += PesoDaCurva(q->c0 - curso.valor[m], q->dispersao, amostras) * (q->c0 - curso.valor[m]);
    }
    return curso;
}

bool Falha(std::string *motivo, const char *texto)
{
    if (motivo) *motivo = texto;
    return false;
}

// Scatter of a ring's points about the mean of their neighbours on the
// meridians either side: noise and stray points, not the cornea's shape,
// which is smooth at that scale.
double DispersaoLocal(const Deteccao &bruto, const std::array<int, kMeridianos> &ultimo, int j)
{
    double soma = 0;
    int n = 0;
    for (int m = 0; m < kMeridianos; ++m) {
        if (ultimo[m] < j) continue;
        double vizinhos = 0;
        int k = 0;
        for (int passo = -kVizinhosMedia; passo <= kVizinhosMedia; ++passo) {
            const int mm = (m + passo + kMeridianos) % kMeridianos;
            if (passo != 0 && ultimo[mm] >= j) vizinhos += bruto.distancia[mm][j], ++k;
        }
        if (k == 0) continue;
        const double r = bruto.distancia[m][j] - vizinhos / k;
        soma += r * r;
        ++n;
    }
    return n > 0 ? std::sqrt(soma / n) : 0.0;
}

double Rms(const Deteccao &bruto, const std::array<int, kMeridianos> &ultimo, int j, const Curso &curso)
{
    double soma = 0;
    int n = 0;
    for (int m = 0; m < kMeridianos; ++m) {
        if (ultimo[m] < j) continue;
        const double r = bruto.distancia[m][j] - curso.valor[m];
        soma += r * r;
        ++n;
    }
    return n > 0 ? std::sqrt(soma / n) : 0.0;
}

// Blur moves a curved edge toward its centre of curvature by s^2 / 2k^-1;
// the detection gave that back for a circle about the centre (s^2 / 2r).
// Where a ring bends faster than that circle (the side of a ring a steep
// cone draws out toward itself, the ends of a strong astigmatism's long
// axis) its edges sit further in by s^2 / 2 (k - 1 / r). k comes from the
// ring's smoothed course over a few pixels of arc either side.
constexpr double kRaioCurvaturaBordas = 80;  // px: beyond, the rings are nearly circles
constexpr double kArcoCurvatura = 3.0;       // px either side

void CurvaturaDasBordas(Deteccao &d)
{
    std::array<double, kMeridianos> correcao{};
    for (int j = 0; j < kPontosAnel; ++j) {
        const double s = d.desfoque[j];
        if (!(s > 0)) continue;
        double soma = 0;
        int n = 0;
        for (int m = 0; m < kMeridianos; ++m)
            if (d.ultimo[m] >= j) soma += d.distancia[m][j], ++n;
        if (n == 0 || soma / n > kRaioCurvaturaBordas) continue;
        const double passo = std::numbers::pi / 180.0;
        const int vizinhos = std::clamp(static_cast<int>(std::ceil(kArcoCurvatura / (soma / n * passo))), 2, 30);
        correcao.fill(0);
        for (int m = 0; m < kMeridianos; ++m) {
            if (d.ultimo[m] < j) continue;
            const auto c = ParabolaNaJanela(d, d.ultimo, j, m, vizinhos);
            if (!c) continue;
            const double r = d.distancia[m][j], r1 = c->c1 / passo, r2 = 2 * c->c2 / (passo * passo);
            const double k = (r * r + 2 * r1 * r1 - r * r2) / std::pow(r * r + r1 * r1, 1.5);
            correcao[m] = s * s / 2 * (k - 1 / r);
        }
        for (int m = 0; m < kMeridianos; ++m)
            if (d.ultimo[m] >= j) d.distancia[m][j] += correcao[m];
    }
}

}  // namespace

bool ConsolidaAneis(Deteccao &d, std::string *motivo)
{
    const Deteccao bruto = d;
    // The innermost rings' fuller curves (cos 4t terms, the quartic) only
    // on a clean picture.
    const bool limpa = d.ruidoEfetivo() <= kRuidoCameraLimpa;
    for (int j = 0; j < kPontosAnel; ++j) {
        std::vector<int> meridianos;
        std::vector<double> r;
        for (int m = 0; m < kMeridianos; ++m)
            if (d.ultimo[m] >= j) meridianos.push_back(m), r.push_back(bruto.distancia[m][j]);
        if (meridianos.empty()) continue;
        double media = 0;
        for (double v : r) media += v;
        media /= static_cast<double>(r.size());

        const double dispersao = DispersaoLocal(bruto, d.ultimo, j);
        if (dispersao > kDispersaoMaxima)
            return Falha(motivo, "os anéis não seguem um curso contínuo entre meridianos vizinhos");
        if (j == kAnelRuido) d.dispersaoRuido = dispersao;
        if (j == kAnelRuido && dispersao > kDispersaoRuidoMaxima)
            return Falha(motivo, "a imagem tem ruído demais para uma leitura confiável");

        Curso curso = CursoMedio(bruto, d.ultimo, j, media, limpa);
        const int ordem = std::clamp(static_cast<int>(media / kPixelsPorOrdem), kOrdemMinima, kOrdemMaxima);
        if (media < kRaioHarmonicos && static_cast<int>(meridianos.size()) >= kMeridianos - kLacunaHarmonicos) {
            // The harmonics stand for the ring only where they follow its
            // points as closely as the short average does: a ring with
            // finer detail (a small cone) keeps the average.
            auto harmonico = CursoHarmonico(meridianos, r, ordem);
            double residuo = harmonico ? Rms(bruto, d.ultimo, j, *harmonico) : 1e9;
            // On a picture too noisy for the cos 4t terms, the course of an
            // ellipse keeps what they would take, with no more terms for
            // the noise: a 6 D toric under noise of 5 grey levels read its
            // innermost ring 0.13 to 0.21 D off without it (four lobes, at
            // the cos 4t of its ellipse), 0.03 to 0.08 D with it; under 8,
            // 0.18 to 0.22 D against 0.05 to 0.08. On a clean picture the
            // cos 4t terms do it; there the ellipse's course, taken for a
            // narrow cone's pointed innermost ring, hid the cone (a 0.02 x
            // 0.6 mm cone 1 mm below the centre lost its warning and read
            // 0.34 D off).
            if (!limpa) {
                auto eliptico = CursoHarmonico(meridianos, r, ordem, true);
                const double residuoEliptico = eliptico ? Rms(bruto, d.ultimo, j, *eliptico) : 1e9;
                if (residuoEliptico < residuo) harmonico = std::move(eliptico), residuo = residuoEliptico;
            }
            if (ordem < kOrdemAstigmatismoForte) {
                const double resto = limpa ? kRestoOrdemForteLimpa : kRestoOrdemForte;
                auto forte = CursoHarmonico(meridianos, r, kOrdemAstigmatismoForte);
                const double residuoForte = forte ? Rms(bruto, d.ultimo, j, *forte) : 1e9;
                if (residuoForte < residuo - kGanhoOrdemForte && residuoForte < resto * residuo)
                    harmonico = std::move(forte), residuo = residuoForte;
            }
            const double residuoMedia = Rms(bruto, d.ultimo, j, curso);
            if (residuo <= kFolgaHarmonicos * residuoMedia + kResiduoHarmonicosMinimo) curso = std::move(*harmonico);
        }

        // The innermost ring is centred near the vertex reflex, where the
        // detection put the centre; a large first harmonic means it did not.
        if (j == 0) {
            std::vector<int> usados;
            std::vector<double> valores;
            for (int m : meridianos) usados.push_back(m), valores.push_back(curso.valor[m]);
            const auto primeiro = AjustaHarmonicos(usados, valores, 1);
            const double descentro = primeiro ? std::hypot((*primeiro)[1], (*primeiro)[2]) : 1e9;
            if (descentro > kDescentroRelativoMaximo * media)
                return Falha(motivo, "o centro detectado não é o centro dos anéis");
        }
        for (int m : meridianos) d.distancia[m][j] = curso.valor[m];
    }

    CurvaturaDasBordas(d);

    // Along a meridian the gap between rings changes slowly (it follows the
    // curvature); a gap that jumps means a ring was skipped or doubled.
    // A steep cone's side also changes the gap fast (a 0.05 mm cone 1.5 mm
    // below the centre: 1.52 between rings 0-1 and 1-2), but the same on
    // the neighbouring meridians; a skipped ring (about 2) changes it on
    // some meridians and not beside them.
    const auto razaoEm = [&](int m, int j) {
        if (j > d.ultimo[m]) return std::numeric_limits<double>::quiet_NaN();
        const double antes = d.distancia[m][j - 1] - d.distancia[m][j - 2];
        const double agora = d.distancia[m][j] - d.distancia[m][j - 1];
        return antes > 0 && agora > 0 ? agora / antes : 1e9;
    };
    const auto continuaNosVizinhos = [&](int m, int j, double razao) {
        if (std::max(razao, 1 / razao) > kRazaoEspacamentoConeMaxima) return false;
        for (int k = -kVizinhosEspacamento; k <= kVizinhosEspacamento; ++k) {
            const double vizinha = razaoEm((m + k + kMeridianos) % kMeridianos, j);
            if (!(std::abs(vizinha - razao) <= kDiferencaRazaoVizinhos)) return false;
        }
        return true;
    };
    int saltos = 0;
    for (int m = 0; m < kMeridianos; ++m) {
        for (int j = 2; j <= d.ultimo[m]; ++j) {
            const double r = razaoEm(m, j);
            const double razao = std::max(r, 1 / r);
            if (razao > kRazaoEspacamentoMaxima && !continuaNosVizinhos(m, j, r)) {
                d.ultimo[m] = j - 1;
                ++saltos;
                break;
            }
        }
    }
    if (saltos > kFracaoIncoerenteMaxima * kMeridianos) return Falha(motivo, "espaçamento irregular entre os anéis");

    for (int m = 0; m < kMeridianos; ++m)
        for (int j = d.ultimo[m] + 1; j < kPontosAnel; ++j) d.distancia[m][j] = 0;
    return true;
}

}  // namespace vk::instrumento
