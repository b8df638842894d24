/*
 * Fits Zernike polynomials to a pupil's corneal elevation and evaluates the fitted wavefront.
 * Termos builds each term's normalised radial polynomial and angular order once. ZernikeTodos
 * evaluates every term at a point from those, and GradeDeAmostras applies it to a fixed polar grid
 * along with that grid's full normal matrix. CalculaAberracoes samples the exam's elevation on the
 * grid, takes missing samples out of the matrix, solves by Cholesky and derives RMS, spherical and
 * coma figures. FrenteDeOnda and FrenteDeOndaNoMeridiano evaluate the resulting coefficients.
 */
#include "Zernike.h"

#include <cmath>
#include <vector>

namespace vk::superficie {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kAneisAmostra = 24;
constexpr int kPassoMeridiano = 2;        // one meridian in two
// CalculaAberracoes refuses the fit when fewer than this share of the grid's samples have an
// elevation.
constexpr double kCoberturaMinima = 0.95;  // share of the pupil's samples with data

// Returns a double, so large factorials lose precision instead of overflowing an integer.
double Fatorial(int n)
{
    double f = 1;
    for (int i = 2; i <= n; ++i) f *= i;
    return f;
}

// Every term as normalisation x sum of c_p u^p, with its angular order:
// built once, so a sample costs a few multiplications per term.
struct Termo {
    int m = 0;                          // signed frequency
    double coeficiente[kOrdemZernike + 1]{};  // of u^0..u^6, normalisation included
};

const std::array<Termo, kTermosZernike> &Termos()
{
    static const std::array<Termo, kTermosZernike> termos = [] {
        std::array<Termo, kTermosZernike> t{};
        for (int j = 0; j < kTermosZernike; ++j) {
            const auto [n, m] = OrdemDoIndice(j);
            const int am = std::abs(m);
            // The factor is sqrt(n + 1) for m = 0 and sqrt(2(n + 1)) otherwise, which gives every
            // term a mean square of 1 over the unit disc.
            const double norma = std::sqrt(2.0 * (n + 1) / (m == 0 ? 2.0 : 1.0));
            t[j].m = m;
            // The u^(n-2s) term of the radial polynomial has sign (-1)^s and weight (n-s)! / (s!
            // ((n+|m|)/2-s)! ((n-|m|)/2-s)!). For defocus (n = 2, m = 0), s = 0 gives 2u^2 and s =
            // 1 gives -1, both times sqrt(3).
            for (int s = 0; s <= (n - am) / 2; ++s)
                t[j].coeficiente[n - 2 * s] = norma * ((s % 2) ? -1.0 : 1.0) * Fatorial(n - s) /
                                              (Fatorial(s) * Fatorial((n + am) / 2 - s) * Fatorial((n - am) / 2 - s));
        }
        return t;
    }();
    return termos;
}

// Cholesky of the normal equations, in place; false when not positive.
bool Resolve(std::vector<double> &a, std::vector<double> &b, int n)
{
    for (int j = 0; j < n; ++j) {
        double d = a[j * n + j];
        for (int k = 0; k < j; ++k) d -= a[j * n + k] * a[j * n + k];
        if (!(d > 0)) return false;
        d = std::sqrt(d);
        a[j * n + j] = d;
        for (int i = j + 1; i < n; ++i) {
            double v = a[i * n + j];
            for (int k = 0; k < j; ++k) v -= a[i * n + k] * a[j * n + k];
            a[i * n + j] = v / d;
        }
    }
    for (int i = 0; i < n; ++i) {
        double v = b[i];
        for (int k = 0; k < i; ++k) v -= a[i * n + k] * b[k];
        b[i] = v / a[i * n + i];
    }
    for (int i = n - 1; i >= 0; --i) {
        double v = b[i];
        for (int k = i + 1; k < n; ++k) v -= a[k * n + i] * b[k];
        b[i] = v / a[i * n + i];
    }
    return true;
}

}  // namespace

OrdemFrequencia OrdemDoIndice(int j)
{
    // Inverts j = (n(n+2) + m) / 2. The 1e-9 keeps exact cases such as j = 2 (quotient exactly 1)
    // from rounding up to n = 2. For j = 12, sqrt(105) ≈ 10.25 gives 3.62, so n = 4 and m = 24 -
    // 24 = 0.
    const int n = static_cast<int>(std::ceil((-3.0 + std::sqrt(9.0 + 8.0 * j)) / 2.0 - 1e-9));
    return {n, 2 * j - n * (n + 2)};
}

void ZernikeTodos(double r, double theta, double saida[kTermosZernike])
{
    double potencia[kOrdemZernike + 1];
    potencia[0] = 1;
    for (int p = 1; p <= kOrdemZernike; ++p) potencia[p] = potencia[p - 1] * r;
    double cosseno[kOrdemZernike + 1], seno[kOrdemZernike + 1];
    cosseno[0] = 1;
    seno[0] = 0;
    const double c1 = std::cos(theta), s1 = std::sin(theta);
    // Builds cos and sin of m theta by the angle-addition recurrence, so only one cos and one sin
    // call are needed.
    for (int m = 1; m <= kOrdemZernike; ++m) {
        cosseno[m] = cosseno[m - 1] * c1 - seno[m - 1] * s1;
        seno[m] = seno[m - 1] * c1 + cosseno[m - 1] * s1;
    }
    const auto &termos = Termos();
    for (int j = 0; j < kTermosZernike; ++j) {
        double radial = 0;
        for (int p = 0; p <= kOrdemZernike; ++p) radial += termos[j].coeficiente[p] * potencia[p];
        const int m = termos[j].m;
        // Positive m takes the cosine of m theta, negative m the sine of |m| theta, and m = 0 has
        // no angular factor.
        saida[j] = radial * (m > 0 ? cosseno[m] : (m < 0 ? seno[-m] : 1.0));
    }
}

double Zernike(int j, double r, double theta)
{
    double todos[kTermosZernike];
    ZernikeTodos(r, theta, todos);
    return todos[j];
}

namespace {

// The sampling grid is the same for every exam and pupil in normalised
// radius: the Zernike values of every sample, and the normal matrix of the
// whole grid, computed once. An exam then only pays for its wavefront and
// for taking out the samples it has no data for.
struct Amostragem {
    // Rounds up, so an odd meridian count still keeps its last sampled meridian.
    static constexpr int kMeridianosAmostra = (kMeridianos + kPassoMeridiano - 1) / kPassoMeridiano;
    std::vector<double> z;        // [anel][meridiano][termo]
    std::vector<double> completa;  // sum of u z z^T over the grid, lower triangle, row-major n x n

    const double *Z(int anel, int meridiano) const
    {
        return &z[(static_cast<size_t>(anel) * kMeridianosAmostra + meridiano) * kTermosZernike];
    }
};

const Amostragem &GradeDeAmostras()
{
    static const Amostragem grade = [] {
        Amostragem g;
        constexpr int n = kTermosZernike;
        g.z.resize(static_cast<size_t>(kAneisAmostra) * Amostragem::kMeridianosAmostra * n);
        g.completa.assign(n * n, 0.0);
        for (int i = 0; i < kAneisAmostra; ++i) {
            // Ring midpoints: neither the centre nor the pupil edge itself is sampled.
            const double u = (i + 0.5) / kAneisAmostra;
            for (int m = 0, s = 0; m < kMeridianos; m += kPassoMeridiano, ++s) {
                // Data meridian m + 1 runs clockwise, so its counterclockwise angle is 360 - (m +
                // 1) degrees, the same convention as the atan2 in FrenteDeOnda.
                const double theta = (360.0 - (m + 1)) * kPi / 180.0;
                double *z = &g.z[(static_cast<size_t>(i) * Amostragem::kMeridianosAmostra + s) * n];
                ZernikeTodos(u, theta, z);
                for (int j = 0; j < n; ++j)
                    for (int k = 0; k <= j; ++k) g.completa[j * n + k] += u * z[j] * z[k];
            }
        }
        return g;
    }();
    return grade;
}

}  // namespace

std::optional<std::string> CalculaAberracoes(const Superficie &s, const Elevacao &e, double diametro,
                                             double indice, Aberracoes &saida)
{
    saida = Aberracoes{};
    saida.Diametro = diametro;
    const double raioPupila = diametro / 2;
    constexpr int n = kTermosZernike;
    const Amostragem &grade = GradeDeAmostras();
    std::vector<double> a = grade.completa, b(n, 0.0);
    int amostras = 0, comValor = 0;
    for (int i = 0; i < kAneisAmostra; ++i) {
        const double u = (i + 0.5) / kAneisAmostra;
        // Converts normalised radius to radial steps, where Em interpolates. With a 6 mm pupil, u
        // = 0.5 and Fator 0.02 mm, the sample falls at step 75.
        const double passo = u * raioPupila / s.Fator;
        for (int m = 0, amostra = 0; m < kMeridianos; m += kPassoMeridiano, ++amostra) {
            ++amostras;
            const double *z = grade.Z(i, amostra);
            const double elevacao = e.Micrometros.Em(m, passo);
            if (!TemValor(elevacao)) {
                // Not in the fit: its share leaves the normal matrix.
                for (int j = 0; j < n; ++j)
                    for (int k = 0; k <= j; ++k) a[j * n + k] -= u * z[j] * z[k];
                continue;
            }
            ++comValor;
            const double w = -(indice - 1) * elevacao;  // see Zernike.h
            const double uw = u * w;
            for (int j = 0; j < n; ++j) b[j] += uw * z[j];
        }
    }
    if (comValor < kCoberturaMinima * amostras)
        return "Os dados do exame não cobrem a pupila de " + std::to_string(static_cast<int>(std::lround(diametro))) +
               " mm: não é possível calcular as aberrações.";
    // Mirrors the lower triangle into the upper one.
    for (int j = 0; j < n; ++j)
        for (int k = j + 1; k < n; ++k) a[j * n + k] = a[k * n + j];
    if (!Resolve(a, b, n)) return std::string("O ajuste das aberrações não tem solução para este exame.");
    double alta = 0, total = 0;
    for (int j = 0; j < n; ++j) {
        saida.Coeficientes[j] = b[j];
        const int ordem = OrdemDoIndice(j).n;
        // Piston (order 0) stays out of the total RMS, and high order counts from order 3. With
        // unit-mean-square terms, each RMS is the root of the sum of squared coefficients.
        if (ordem >= 1) total += b[j] * b[j];
        if (ordem >= 3) alta += b[j] * b[j];
    }
    saida.RMSAltaOrdem = std::sqrt(alta);
    saida.RMSTotal = std::sqrt(total);
    saida.Esferica = b[kIndiceEsferica];
    saida.Coma = std::hypot(b[kIndiceComaVertical], b[kIndiceComaHorizontal]);
    // The coma axis is atan2 of the vertical over the horizontal coefficient, moved into [0, 360).
    double eixo = std::atan2(b[kIndiceComaVertical], b[kIndiceComaHorizontal]) * 180.0 / kPi;
    if (eixo < 0) eixo += 360.0;
    saida.EixoComa = eixo;
    return std::nullopt;
}

// Gives the wavefront along angle theta as a polynomial in normalised radius: element p is the
// coefficient of u^p, with every term's angular factor fixed at theta.
std::array<double, kOrdemZernike + 1> FrenteDeOndaNoMeridiano(const Aberracoes &a, double theta, bool soAltaOrdem)
{
    std::array<double, kOrdemZernike + 1> polinomio{};
    const auto &termos = Termos();
    // Index 6 is the first of order 3 (OrdemDoIndice(6) gives n = 3), so soAltaOrdem skips piston,
    // tilts and second order.
    for (int j = soAltaOrdem ? 6 : 0; j < kTermosZernike; ++j) {
        const int m = termos[j].m;
        const double angular = m > 0 ? std::cos(m * theta) : (m < 0 ? std::sin(-m * theta) : 1.0);
        for (int p = 0; p <= kOrdemZernike; ++p) polinomio[p] += a.Coeficientes[j] * angular * termos[j].coeficiente[p];
    }
    return polinomio;
}

double FrenteDeOnda(const Aberracoes &a, double xMm, double yMm, bool soAltaOrdem)
{
    const double raio = a.Diametro / 2;
    const double u = std::hypot(xMm, yMm) / raio;
    // There is no value outside the pupil or when the diameter is not positive.
    if (!(raio > 0) || u > 1) return kSemValor;
    double z[kTermosZernike];
    ZernikeTodos(u, std::atan2(yMm, xMm), z);
    double w = 0;
    for (int j = soAltaOrdem ? 6 : 0; j < kTermosZernike; ++j) w += a.Coeficientes[j] * z[j];
    return w;
}

}  // namespace vk::superficie
