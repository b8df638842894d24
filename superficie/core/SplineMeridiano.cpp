#include "SplineMeridiano.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vk::superficie {

bool SplineMeridiano::Monta(const std::vector<double> &x, const std::vector<double> &y)
{
    x_.clear();
    y_.clear();
    y2_.clear();
    const int n = static_cast<int>(x.size());
    if (n < 2 || y.size() != x.size()) return false;
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]) || (i > 0 && !(x[i] > x[i - 1]))) return false;

    // End slope of the outer end from the last three knots: a natural end
    // there would flatten the curvature exactly where the data stop.
    double inclinacaoFim;
    if (n >= 3) {
        const double x0 = x[n - 3], x1 = x[n - 2], x2 = x[n - 1];
        const double y0 = y[n - 3], y1 = y[n - 2], y2 = y[n - 1];
        inclinacaoFim = y0 * (x2 - x1) / ((x0 - x1) * (x0 - x2)) + y1 * (x2 - x0) / ((x1 - x0) * (x1 - x2)) +
                        y2 * (2 * x2 - x0 - x1) / ((x2 - x0) * (x2 - x1));
    } else {
        inclinacaoFim = (y[1] - y[0]) / (x[1] - x[0]);
    }

    std::vector<double> y2(n, 0.0), u(n, 0.0);
    for (int i = 1; i < n - 1; ++i) {
        const double sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
        const double p = sig * y2[i - 1] + 2.0;
        y2[i] = (sig - 1.0) / p;
        u[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
        u[i] = (6.0 * u[i] / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
    }
    const double h = x[n - 1] - x[n - 2];
    const double qn = 0.5;
    const double un = (3.0 / h) * (inclinacaoFim - (y[n - 1] - y[n - 2]) / h);
    y2[n - 1] = (un - qn * u[n - 2]) / (qn * y2[n - 2] + 1.0);
    for (int k = n - 2; k >= 0; --k) y2[k] = y2[k] * y2[k + 1] + u[k];
    x_ = x;
    y_ = y;
    y2_ = std::move(y2);
    return true;
}

void SplineMeridiano::Amostra(double passo, int n, double *valor, double *derivada) const
{
    const int ultimo = static_cast<int>(x_.size()) - 2;
    int p = 0;
    for (int i = 0; i <= ultimo && p < n; ++i) {
        // The piece as a cubic in (t - x_i); it serves up to x_{i+1}, the
        // last one everything beyond.
        const double h = x_[i + 1] - x_[i];
        const double xi = x_[i];
        const double c0 = y_[i];
        const double c1 = (y_[i + 1] - y_[i]) / h - h * (2 * y2_[i] + y2_[i + 1]) / 6.0;
        const double c2 = y2_[i] / 2;
        const double c3 = (y2_[i + 1] - y2_[i]) / (6.0 * h);
        const double fimPeca = i == ultimo ? std::numeric_limits<double>::infinity() : x_[i + 1];
        int fim = p;
        while (fim < n && fim * passo <= fimPeca) ++fim;
        if (valor)
            for (int q = p; q < fim; ++q) {
                const double d = q * passo - xi;
                valor[q] = c0 + d * (c1 + d * (c2 + d * c3));
            }
        if (derivada)
            for (int q = p; q < fim; ++q) {
                const double d = q * passo - xi;
                derivada[q] = c1 + d * (2 * c2 + d * 3 * c3);
            }
        p = fim;
    }
}

namespace {

// Solves the symmetric positive definite band system with diagonals a0,
// a1 (first off-diagonal) and a2 (second) in place by LDL^T; b becomes the
// solution. False when not positive.
bool ResolvePentadiagonal(std::vector<double> &a0, std::vector<double> &a1, std::vector<double> &a2,
                          std::vector<double> &b)
{
    const int m = static_cast<int>(b.size());
    for (int j = 0; j < m; ++j) {
        // Row j of L: l1 = a1[j-1] / d[j-1], l2 = a2[j-2] / d[j-2] (stored back in a1, a2).
        double d = a0[j];
        if (j >= 1) d -= a1[j - 1] * a1[j - 1] * a0[j - 1];
        if (j >= 2) d -= a2[j - 2] * a2[j - 2] * a0[j - 2];
        if (!(d > 0)) return false;
        a0[j] = d;
        if (j + 1 < m) {
            double v = a1[j];
            if (j >= 1) v -= a1[j - 1] * a2[j - 1] * a0[j - 1];
            a1[j] = v / d;
        }
        if (j + 2 < m) a2[j] = a2[j] / d;
    }
    for (int j = 1; j < m; ++j) {
        b[j] -= a1[j - 1] * b[j - 1];
        if (j >= 2) b[j] -= a2[j - 2] * b[j - 2];
    }
    for (int j = 0; j < m; ++j) b[j] /= a0[j];
    for (int j = m - 2; j >= 0; --j) {
        b[j] -= a1[j] * b[j + 1];
        if (j + 2 < m) b[j] -= a2[j] * b[j + 2];
    }
    return true;
}

}  // namespace

bool SplineMeridiano::Suaviza(const std::vector<double> &x, const std::vector<double> &y,
                              const std::vector<double> &desvio, std::vector<double> &ajustados)
{
    const int n = static_cast<int>(x.size());
    if (n < 3 || y.size() != x.size() || desvio.size() != x.size()) return false;
    int inexatos = 0;
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]) || !(desvio[i] >= 0) || !std::isfinite(desvio[i]) ||
            (i > 0 && !(x[i] > x[i - 1])))
            return false;
        inexatos += desvio[i] > 0;
    }
    // Work space kept between calls: a meridian has a score of knots.
    thread_local std::vector<double> v, h, q0, q1, q2, r0, r1, c, p0, p1, p2, a0, a1, a2, gama, qg, f;
    v.resize(n);  // variances
    for (int i = 0; i < n; ++i) v[i] = desvio[i] * desvio[i];
    const double alvo = inexatos;

    // The least-squares line (through the exact knots when there are any).
    {
        int exatos = 0;
        double xe = 0, ye = 0;
        for (int i = 0; i < n; ++i)
            if (v[i] == 0) {
                xe += x[i];
                ye += y[i];
                ++exatos;
            }
        double a = 0, b = 0, chi2 = 0;
        bool linha = true;
        if (exatos == 0) {
            double sw = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
            for (int i = 0; i < n; ++i) {
                const double w = 1 / v[i];
                sw += w;
                sx += w * x[i];
                sy += w * y[i];
                sxx += w * x[i] * x[i];
                sxy += w * x[i] * y[i];
            }
            const double det = sw * sxx - sx * sx;
            linha = det > 0;
            if (linha) {
                a = (sw * sxy - sx * sy) / det;
                b = (sy - a * sx) / sw;
            }
        } else if (exatos == 1) {
            // Through the exact knot (xe, ye).
            double sxx = 0, sxy = 0;
            for (int i = 0; i < n; ++i)
                if (v[i] > 0) {
                    sxx += (x[i] - xe) * (x[i] - xe) / v[i];
                    sxy += (x[i] - xe) * (y[i] - ye) / v[i];
                }
            linha = sxx > 0;
            a = linha ? sxy / sxx : 0;
            b = ye - a * xe;
        } else {
            linha = false;  // two exact knots fix the line; let the spline decide
        }
        if (linha) {
            for (int i = 0; i < n; ++i)
                if (v[i] > 0) chi2 += (y[i] - a * x[i] - b) * (y[i] - a * x[i] - b) / v[i];
                else if (std::abs(y[i] - a * x[i] - b) > 1e-12 * (1 + std::abs(y[i]))) chi2 = 1e300;
            if (chi2 <= alvo) {
                ajustados.resize(n);
                for (int i = 0; i < n; ++i) ajustados[i] = a * x[i] + b;
                return true;
            }
        }
    }

    // Reinsch: with gamma the second derivatives at the interior knots,
    // (R + alpha Q^T V Q) gamma = Q^T y and f = y - alpha V Q gamma, R the
    // spline's tridiagonal, Q the second differences, V the variances; the
    // residual sum grows with alpha from 0 (the interpolating spline).
    const int m = n - 2;
    for (auto *vetor : {&q0, &q1, &q2, &r0, &r1, &c, &a0, &a1, &a2, &gama}) vetor->resize(m);
    for (auto *vetor : {&p0, &p1, &p2}) vetor->assign(m, 0.0);
    h.resize(n - 1);
    qg.resize(n);
    f.resize(n);
    for (int i = 0; i < n - 1; ++i) h[i] = x[i + 1] - x[i];
    for (int j = 0; j < m; ++j) {
        q0[j] = 1 / h[j];
        q1[j] = -1 / h[j] - 1 / h[j + 1];
        q2[j] = 1 / h[j + 1];
        r0[j] = (h[j] + h[j + 1]) / 3;
        r1[j] = h[j + 1] / 6;
        c[j] = q0[j] * y[j] + q1[j] * y[j + 1] + q2[j] * y[j + 2];
    }
    double tracoP = 0;  // Q^T V Q
    for (int j = 0; j < m; ++j) {
        p0[j] = q0[j] * q0[j] * v[j] + q1[j] * q1[j] * v[j + 1] + q2[j] * q2[j] * v[j + 2];
        if (j + 1 < m) p1[j] = q1[j] * q0[j + 1] * v[j + 1] + q2[j] * q1[j + 1] * v[j + 2];
        if (j + 2 < m) p2[j] = q2[j] * q0[j + 2] * v[j + 2];
        tracoP += p0[j];
    }
    if (!(tracoP > 0)) {
        ajustados = y;  // nothing inexact to smooth
        return true;
    }

    // The spline for one alpha into gama and f, its residual sum returned
    // (negative when the system fails).
    const auto resolve = [&](double alfa) {
        for (int j = 0; j < m; ++j) {
            a0[j] = r0[j] + alfa * p0[j];
            a1[j] = r1[j] + alfa * p1[j];
            a2[j] = alfa * p2[j];
        }
        gama = c;
        if (!ResolvePentadiagonal(a0, a1, a2, gama)) return -1.0;
        double chi2 = 0;
        for (int i = 0; i < n; ++i) {
            double s = 0;
            if (i - 2 >= 0) s += q2[i - 2] * gama[i - 2];
            if (i - 1 >= 0 && i - 1 < m) s += q1[i - 1] * gama[i - 1];
            if (i < m) s += q0[i] * gama[i];
            qg[i] = s;
            f[i] = y[i] - alfa * v[i] * s;
            chi2 += alfa * alfa * v[i] * s * s;
        }
        return chi2;
    };
    // The residual sum rises with alpha from 0 (interpolation) to the
    // line's, above the target here. For small alpha it is alpha^2 C with C
    // from the interpolating spline: the first guess. Then secant steps on
    // log chi2 against log alpha, kept inside the bracket found so far.
    if (!(resolve(0) >= 0)) return false;
    double constante = 0;
    for (int i = 0; i < n; ++i) constante += v[i] * qg[i] * qg[i];
    if (!(constante > 0)) {
        ajustados = y;
        return true;
    }
    const double logAlvo = std::log(alvo);
    const auto erro = [&](double t) {
        const double chi2 = resolve(std::exp(t));
        return chi2 < 0 ? std::numeric_limits<double>::quiet_NaN() : std::log(std::max(chi2, 1e-300)) - logAlvo;
    };
    double t = 0.5 * (logAlvo - std::log(constante));
    double ft = erro(t);
    double inclinacao = 2;  // d log chi2 / d log alpha for small alpha; it falls as the fit saturates
    double lo = -std::numeric_limits<double>::infinity(), hi = std::numeric_limits<double>::infinity();
    // To 1 % of the residual sum: far below its own statistical spread.
    for (int iteracao = 0; iteracao < 40 && std::abs(ft) > 0.01; ++iteracao) {
        if (std::isnan(ft)) return false;
        (ft < 0 ? lo : hi) = t;
        double proximo = t - ft / inclinacao;
        proximo = std::clamp(proximo, t - 10, t + 10);
        if (!(proximo > lo && proximo < hi)) proximo = std::isfinite(lo) && std::isfinite(hi) ? (lo + hi) / 2 : proximo;
        const double fp = erro(proximo);
        if (proximo != t) inclinacao = std::max((fp - ft) / (proximo - t), 0.05);
        t = proximo;
        ft = fp;
    }
    if (std::isnan(ft)) return false;
    ajustados = f;
    return true;
}

}  // namespace vk::superficie
