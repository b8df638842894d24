#include "SplineMeridiano.h"

#include <cmath>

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

int SplineMeridiano::Intervalo(double t, int &dica) const
{
    const int ultimo = static_cast<int>(x_.size()) - 2;
    int i = dica < 0 ? 0 : (dica > ultimo ? ultimo : dica);
    while (i > 0 && t < x_[i]) --i;
    while (i < ultimo && t > x_[i + 1]) ++i;
    dica = i;
    return i;
}

double SplineMeridiano::Valor(double t, int &dica) const
{
    const int i = Intervalo(t, dica);
    const double h = x_[i + 1] - x_[i];
    const double a = (x_[i + 1] - t) / h, b = (t - x_[i]) / h;
    return a * y_[i] + b * y_[i + 1] + ((a * a * a - a) * y2_[i] + (b * b * b - b) * y2_[i + 1]) * (h * h) / 6.0;
}

double SplineMeridiano::Derivada(double t, int &dica) const
{
    const int i = Intervalo(t, dica);
    const double h = x_[i + 1] - x_[i];
    const double a = (x_[i + 1] - t) / h, b = (t - x_[i]) / h;
    return (y_[i + 1] - y_[i]) / h - (3 * a * a - 1) * h / 6.0 * y2_[i] + (3 * b * b - 1) * h / 6.0 * y2_[i + 1];
}

double SplineMeridiano::ValorEDerivada(double t, int &dica, double &derivada) const
{
    const int i = Intervalo(t, dica);
    const double h = x_[i + 1] - x_[i];
    const double a = (x_[i + 1] - t) / h, b = (t - x_[i]) / h;
    derivada = (y_[i + 1] - y_[i]) / h - (3 * a * a - 1) * h / 6.0 * y2_[i] + (3 * b * b - 1) * h / 6.0 * y2_[i + 1];
    return a * y_[i] + b * y_[i + 1] + ((a * a * a - a) * y2_[i] + (b * b * b - b) * y2_[i + 1]) * (h * h) / 6.0;
}

}  // namespace vk::superficie
