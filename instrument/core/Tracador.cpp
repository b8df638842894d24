#include "Tracador.h"

#include "Geometria.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>

namespace vk::instrumento {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Band coordinate of the target point hit by the ray H + t r (t > 0).
double BandaNoAlvo(double hx, double hy, double hz, double rx, double ry, double rz)
{
    const double k = (kConeRaioFrontal - kConeRaioTraseiro) / (kConeZFrontal - kConeZTraseiro);
    const double a0 = kConeRaioTraseiro - k * kConeZTraseiro;  // rho(z) = a0 + k z
    const double base = a0 + k * hz;
    const double A = rx * rx + ry * ry - k * k * rz * rz;
    const double B = 2 * (hx * rx + hy * ry - k * rz * base);
    const double C = hx * hx + hy * hy - base * base;
    double raizes[2];
    int n = 0;
    if (std::abs(A) < 1e-12) {
        if (std::abs(B) > 1e-12) raizes[n++] = -C / B;
    } else {
        const double disc = B * B - 4 * A * C;
        if (disc < 0) return kNaN;
        const double r = std::sqrt(disc);
        raizes[n++] = (-B - r) / (2 * A);
        raizes[n++] = (-B + r) / (2 * A);
        if (raizes[0] > raizes[1]) std::swap(raizes[0], raizes[1]);
    }
    for (int i = 0; i < n; ++i) {
        const double t = raizes[i];
        if (t <= 1e-9) continue;
        const double z = hz + t * rz;
        if (z < kConeZFrontal || z > kConeZTraseiro) continue;
        if (a0 + k * z <= 0) continue;
        const double x = hx + t * rx, y = hy + t * ry;
        const double theta = std::atan2(std::sqrt(x * x + y * y), z);
        return (std::sin(theta / 2) - kU0) / kDeltaU;
    }
    return kNaN;
}

}  // namespace

Raio TracaRaio(const Superficie &s, double descX, double descY, double px, double py)
{
    const double ox = 0, oy = 0, oz = kDistanciaCamera;
    double dx = (px - kEixoX) * kMmPorPixel;
    double dy = -(py - kEixoY) * kMmPorPixel;
    double dz = -kDistanciaCamera;
    const double norma = std::sqrt(dx * dx + dy * dy + dz * dz);
    dx /= norma;
    dy /= norma;
    dz /= norma;

    // Newton on g(t) = z(t) + sag(x(t), y(t)), from the apex plane.
    double t = -oz / dz;
    double sag = 0, sx = 0, sy = 0;
    bool convergiu = false;
    for (int i = 0; i < 12; ++i) {
        const double x = ox + t * dx - descX, y = oy + t * dy - descY;
        if (!s.sagita(x, y, sag, sx, sy)) return {};
        const double g = oz + t * dz + sag;
        const double dg = dz + sx * dx + sy * dy;
        if (std::abs(dg) < 1e-12) return {};
        const double passo = g / dg;
        t -= passo;
        if (std::abs(passo) < 1e-11) {
            convergiu = true;
            break;
        }
    }
    if (!convergiu) return {};
    const double hx = ox + t * dx, hy = oy + t * dy, hz = oz + t * dz;
    const double rx0 = hx - descX, ry0 = hy - descY;
    if (rx0 * rx0 + ry0 * ry0 > kRaioLimbo * kRaioLimbo) return {};
    s.sagita(rx0, ry0, sag, sx, sy);

    // Surface z + sag(x, y) = 0: normal (sx, sy, 1).
    const double nn = std::sqrt(sx * sx + sy * sy + 1);
    const double nx = sx / nn, ny = sy / nn, nz = 1 / nn;
    const double dn = dx * nx + dy * ny + dz * nz;
    const double rx = dx - 2 * dn * nx, ry = dy - 2 * dn * ny, rz = dz - 2 * dn * nz;
    return {true, BandaNoAlvo(hx, hy, hz, rx, ry, rz)};
}

namespace {

// Diffuse background seen through the cornea: pupil, textured iris, sclera.
double Fundo(const Cena &c, double px, double py)
{
    const double x = (px - kEixoX) * kMmPorPixel - c.descentracaoX;
    const double y = -(py - kEixoY) * kMmPorPixel - c.descentracaoY;
    const double r = std::hypot(x, y);
    const double fi = std::atan2(y, x);
    const double pupila = 16.0;
    const double iris = 72.0 + 8.0 * std::sin(29 * fi) * std::cos(7 * fi + r) + 6.0 * std::sin(3 * r);
    const double esclera = 170.0;
    const auto rampa = [](double v, double a, double b) { return std::clamp((v - a) / (b - a), 0.0, 1.0); };
    const double p = c.raioPupila > 0 ? rampa(r, c.raioPupila - 0.2, c.raioPupila + 0.2) : 1.0;
    const double e = rampa(r, kRaioLimbo - 0.25, kRaioLimbo + 0.1);
    return (pupila * (1 - p) + iris * p) * (1 - e) + esclera * e;
}

void Desfoca(std::vector<double> &v, int l, int a, double sigma)
{
    if (sigma <= 0.05) return;
    const int raio = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
    std::vector<double> nucleo(2 * raio + 1);
    double soma = 0;
    for (int i = -raio; i <= raio; ++i) soma += nucleo[i + raio] = std::exp(-i * i / (2 * sigma * sigma));
    for (double &k : nucleo) k /= soma;
    std::vector<double> tmp(v.size());
    for (int y = 0; y < a; ++y)
        for (int x = 0; x < l; ++x) {
            double acc = 0;
            for (int i = -raio; i <= raio; ++i) acc += nucleo[i + raio] * v[y * l + std::clamp(x + i, 0, l - 1)];
            tmp[y * l + x] = acc;
        }
    for (int y = 0; y < a; ++y)
        for (int x = 0; x < l; ++x) {
            double acc = 0;
            for (int i = -raio; i <= raio; ++i) acc += nucleo[i + raio] * tmp[std::clamp(y + i, 0, a - 1) * l + x];
            v[y * l + x] = acc;
        }
}

// Fraction of the pixel covered by bright bands, from the band coordinate
// at its four corners. Inside the pixel the coordinate is bilinear plus the
// curvature bilinear interpolation misses: near the centre the coordinate
// follows the distance from it, which bulges between the corners (by
// 1 / (8 r) px at r px), and a bilinear coordinate would draw every edge
// there 1 / (12 r) px too close to the centre. `qxx` and `qyy` are its
// second derivatives across the pixel (0 where unknown); a quadratic
// coordinate is then exact: bilinear + qxx / 2 (u^2 - 1/4) + qyy / 2 (v^2 -
// 1/4), u and v from the pixel's centre.
double Cobertura(double q00, double q10, double q01, double q11, double qxx = 0, double qyy = 0)
{
    const bool f00 = std::isfinite(q00), f10 = std::isfinite(q10), f01 = std::isfinite(q01), f11 = std::isfinite(q11);
    if (!(f00 && f10 && f01 && f11)) {
        int claros = 0;
        for (double q : {q00, q10, q01, q11})
            if (std::isfinite(q) && BandaClara(q)) ++claros;
        return claros / 4.0;
    }
    const double curva = (std::abs(qxx) + std::abs(qyy)) / 8;
    const double mn = std::min({q00, q10, q01, q11}) - curva, mx = std::max({q00, q10, q01, q11}) + curva;
    if (std::floor(mn) == std::floor(mx)) return BandaClara(mn) ? 1.0 : 0.0;
    constexpr int n = 8;
    int claros = 0;
    for (int j = 0; j < n; ++j) {
        const double v = (j + 0.5) / n;
        const double e = q00 + (q01 - q00) * v, d = q10 + (q11 - q10) * v;
        const double cv = qyy / 2 * ((v - 0.5) * (v - 0.5) - 0.25);
        for (int i = 0; i < n; ++i) {
            const double u = (i + 0.5) / n;
            const double cu = qxx / 2 * ((u - 0.5) * (u - 0.5) - 0.25);
            if (BandaClara(e + (d - e) * u + cu + cv)) ++claros;
        }
    }
    return static_cast<double>(claros) / (n * n);
}

// Second derivatives of the band coordinate across pixel (i, j), from the
// corners of the pixels beside it; 0 where one of them is not on the
// target.
void Curvatura(const std::vector<double> &cantos, int l, int a, int i, int j, double &qxx, double &qyy)
{
    qxx = qyy = 0;
    if (i < 1 || j < 1 || i + 2 > l || j + 2 > a) return;
    const auto q = [&](int ci, int cj) { return cantos[static_cast<size_t>(cj) * (l + 1) + ci]; };
    const double xx = q(i - 1, j) - q(i, j) - q(i + 1, j) + q(i + 2, j) + q(i - 1, j + 1) - q(i, j + 1) -
                      q(i + 1, j + 1) + q(i + 2, j + 1);
    const double yy = q(i, j - 1) - q(i, j) - q(i, j + 1) + q(i, j + 2) + q(i + 1, j - 1) - q(i + 1, j) -
                      q(i + 1, j + 1) + q(i + 1, j + 2);
    if (std::isfinite(xx) && std::isfinite(yy)) qxx = xx / 4, qyy = yy / 4;
}

}  // namespace

Imagem RenderizaFrontal(const Cena &cena)
{
    const int l = kLargura, a = kAltura;
    // Band coordinate at every pixel corner; pixel (i, j) has its centre at
    // image point (i, j), so its corners are at half-integers.
    std::vector<double> cantos(static_cast<size_t>(l + 1) * (a + 1));
    std::vector<char> naCornea(cantos.size());
    for (int j = 0; j <= a; ++j)
        for (int i = 0; i <= l; ++i) {
            const Raio r = TracaRaio(cena.superficie, cena.descentracaoX, cena.descentracaoY, i - 0.5, j - 0.5);
            cantos[j * (l + 1) + i] = r.cornea ? r.banda : kNaN;
            naCornea[j * (l + 1) + i] = r.cornea;
        }
    std::vector<double> v(static_cast<size_t>(l) * a);
    for (int j = 0; j < a; ++j)
        for (int i = 0; i < l; ++i) {
            const size_t c = j * (l + 1) + i;
            double cob = 0;
            if (naCornea[c] || naCornea[c + 1] || naCornea[c + l + 1] || naCornea[c + l + 2]) {
                double qxx, qyy;
                Curvatura(cantos, l, a, i, j, qxx, qyy);
                cob = Cobertura(cantos[c], cantos[c + 1], cantos[c + l + 1], cantos[c + l + 2], qxx, qyy);
            }
            v[j * l + i] = Fundo(cena, i, j) + cena.contraste * cob;
        }
    Desfoca(v, l, a, cena.desfoque);
    std::mt19937 gerador(cena.semente);
    std::normal_distribution<double> ruido(0.0, std::max(cena.ruido, 0.0));
    Imagem img(l, a);
    for (size_t k = 0; k < v.size(); ++k) {
        const double x = v[k] + (cena.ruido > 0 ? ruido(gerador) : 0.0);
        img.pixels[k] = static_cast<std::uint8_t>(std::clamp(std::lround(x), 0L, 255L));
    }
    return img;
}

Imagem RenderizaLateral(const Cena &cena)
{
    // Side view at the frontal scale: image x is depth (the apex at x = 420,
    // the eye to the left), image y is the vertical meridian.
    Imagem img(kLargura, kAltura, 20);
    const double apiceX = 420.0;
    double sag = 0, sx = 0, sy = 0;
    for (int y = 0; y < kAltura; ++y) {
        const double ym = -(y - kEixoY) * kMmPorPixel - cena.descentracaoY;
        if (std::abs(ym) > kRaioLimbo) continue;
        if (!cena.superficie.sagita(-cena.descentracaoX, ym, sag, sx, sy)) continue;
        const double borda = apiceX - sag / kMmPorPixel;
        for (int x = 0; x < kLargura; ++x) {
            const double d = borda - x;
            if (d >= 0) img.at(x, y) = static_cast<std::uint8_t>(std::clamp(90.0 + 0.15 * d, 0.0, 140.0));
            if (std::abs(d) < 1.5) img.at(x, y) = 235;  // the bright corneal edge
        }
    }
    return img;
}

}  // namespace vk::instrumento
