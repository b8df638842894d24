#include "Curvatura.h"

#include "Arredondamento.h"

#include <algorithm>
#include <cmath>

namespace vk::mapa {

namespace {

constexpr double kGrausPorRadiano = 180.0 / 3.14159265358979323846;

// The table's last step is 300: a distance up to 300.5 still rounds to it
// (ties to even), anything further would index past the row.
constexpr double kUltimaDistancia = kPassosRadiais - 0.5;

// A spline needs finite knots at distances that grow strictly from point 0
// to the last fitted point; equal distances would divide by zero, falling
// ones would defeat the bisection. Point a only bounds the evaluation.
bool NosUtilizaveis(const double x[], const double y[], int a)
{
    for (int j = 0; j <= a; ++j)
        if (!std::isfinite(x[j]) || x[j] < 0) return false;
    for (int j = 0; j < a; ++j)
        if (!std::isfinite(y[j])) return false;
    for (int j = 1; j < a; ++j)
        if (!(x[j] > x[j - 1])) return false;
    return true;
}

// Neighbouring steps mostly round to the same power: the last radius is
// kept to spare its division.
struct UltimaEntrada {
    double dioptria = 0, raio = 0;
};

void GravaEntrada(TabelaPolar &tabela, int linha, int passo, double potencia, UltimaEntrada &ultima)
{
    const double dioptria = ArredondaCasas(potencia, 2);
    if (dioptria != ultima.dioptria) {
        // A power that rounds to 0.00 has no radius; 0 marks it as none.
        ultima.raio = dioptria == 0 ? 0 : kConstanteCeratometrica / dioptria;
        ultima.dioptria = dioptria;
    }
    tabela.Dioptria[linha][passo] = dioptria;
    tabela.Raio[linha][passo] = ultima.raio;
}

}  // namespace

int MeridianoDaDirecao(double dx, double dy)
{
    int angulo = 360;
    if (dx == 0) {
        if (dy < 0) angulo = 270;
        else if (dy > 0) angulo = 90;
    } else if (dy == 0) {
        if (dx < 0) angulo = 180;
    } else {
        const int teta = ArredondaInt(std::atan(std::fabs(dy / dx)) * kGrausPorRadiano);
        if (dx > 0 && dy > 0) angulo = teta;
        else if (dx < 0 && dy > 0) angulo = 180 - teta;
        else if (dx < 0 && dy < 0) angulo = 180 + teta;
        else if (dx > 0 && dy < 0) angulo = 360 - teta;
    }
    return angulo == 0 ? 360 : angulo;
}

int UltimoIndice(const TMatrizAng &matAng, int linha)
{
    return std::min<int>(matAng[linha], kMaxNos - 1);
}

void Spline(const double x[], const double y[], int n, double yp1, double ypn, double y2[])
{
    if (n < 2 || n > kMaxNos) return;
    double u[kMaxNos];
    if (yp1 > 0.99e30) {
        y2[0] = 0;
        u[0] = 0;
    } else {
        y2[0] = -0.5;
        u[0] = (3 / (x[1] - x[0])) * ((y[1] - y[0]) / (x[1] - x[0]) - yp1);
    }
    for (int i = 1; i <= n - 2; ++i) {
        const double sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
        const double p = sig * y2[i - 1] + 2;
        y2[i] = (sig - 1) / p;
        u[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
        u[i] = (6 * u[i] / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
    }
    double qn = 0, un = 0;
    if (!(ypn > 0.99e30)) {
        qn = 0.5;
        un = (3 / (x[n - 1] - x[n - 2])) * (ypn - (y[n - 1] - y[n - 2]) / (x[n - 1] - x[n - 2]));
    }
    y2[n - 1] = (un - qn * u[n - 2]) / (qn * y2[n - 2] + 1);
    for (int k = n - 2; k >= 0; --k) y2[k] = y2[k] * y2[k + 1] + u[k];
}

std::optional<double> Splint(const double xa[], const double ya[], const double y2a[], int n, double t)
{
    if (n < 2) return std::nullopt;
    int klo = 0, khi = n - 1;
    while (khi - klo > 1) {
        const int k = (khi + klo) / 2;
        if (xa[k] > t) khi = k;
        else klo = k;
    }
    const double h = xa[khi] - xa[klo];
    if (h == 0) return std::nullopt;
    const double a = (xa[khi] - t) / h;
    const double b = (t - xa[klo]) / h;
    return a * ya[klo] + b * ya[khi] + ((a * a * a - a) * y2a[klo] + (b * b * b - b) * y2a[khi]) * (h * h) / 6;
}

void InterpolaMeridianos(Sessao &sessao, double passo)
{
    sessao.MeridianosInvalidos = 0;
    // Only a positive step ends the walk along the meridian.
    if (!(passo >= 1e-3) || !std::isfinite(passo)) return;
    for (int m = 0; m < kMeridianos; ++m) {
        // Fewer than three points give no end slopes: the row stays empty.
        const int a = UltimoIndice(sessao.MatAng, m);
        if (a < 2) continue;
        double x[kMaxNos], y[kMaxNos], y2[kMaxNos];
        for (int j = 0; j <= a; ++j) {
            x[j] = sessao.MatAnel2[m][j];
            y[j] = sessao.MatAnel1[m][j];
        }
        if (!NosUtilizaveis(x, y, a)) {
            ++sessao.MeridianosInvalidos;
            continue;
        }
        const double yp1 = (y[1] - y[0]) / (x[1] - x[0]);
        const double ypn = (y[a - 1] - y[a - 2]) / (x[a - 1] - x[a - 2]);
        // Knot a is left out of the fit: between knots a - 1 and a the last
        // piece is extrapolated, and knot a's own distance is never written.
        Spline(x, y, a, yp1, ypn, y2);
        // The interval Splint's bisection would find, followed as t grows:
        // with strictly growing knots it is the last knot at or before t
        // (at most knot a - 2), so the values are Splint's own.
        int klo = 0;
        UltimaEntrada ultima;
        for (double t = x[0]; t < x[a] && t <= kUltimaDistancia; t += passo) {
            while (klo < a - 2 && x[klo + 1] <= t) ++klo;
            const int khi = klo + 1;
            const double h = x[khi] - x[klo];
            const double pa = (x[khi] - t) / h;
            const double pb = (t - x[klo]) / h;
            const double valor =
                pa * y[klo] + pb * y[khi] + ((pa * pa * pa - pa) * y2[klo] + (pb * pb * pb - pb) * y2[khi]) * (h * h) / 6;
            if (!std::isfinite(valor)) continue;
            const int k = ArredondaInt(t);
            if (k < 0 || k >= kPassosRadiais) continue;
            GravaEntrada(sessao.Tabela, m, k, valor, ultima);
        }
    }
}

void MontaGrade(Sessao &sessao, int nx, int ny, double xc, double yc)
{
    nx = std::clamp(nx, 0, kGrade);
    ny = std::clamp(ny, 0, kGrade);
    int alcance[kMeridianos];
    int raioMaximo = 0;
    double piso = 1000;
    for (int m = 0; m < kMeridianos; ++m) {
        const int a = UltimoIndice(sessao.MatAng, m);
        alcance[m] = a >= 0 ? TruncaInt(sessao.MatAnel2[m][a]) : -1;
        // Values that are not numbers measure nothing: they would only make
        // the grid's reach or floor infinite.
        for (int j = 0; j <= a; ++j) {
            const double distancia = sessao.MatAnel2[m][j];
            if (std::isfinite(distancia) && distancia > raioMaximo) raioMaximo = ArredondaInt(distancia);
            if (std::isfinite(sessao.MatAnel1[m][j])) piso = std::min(piso, sessao.MatAnel1[m][j]);
        }
    }
    for (auto &coluna : sessao.GradeSuperficie)
        for (double &valor : coluna) valor = 0;
    if (nx == 0 || ny == 0) return;
    // Nothing measured away from the centre: the walk below would not
    // advance, and every sample is the floor anyway.
    if (raioMaximo <= 0) {
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j) sessao.GradeSuperficie[i][j] = piso;
        return;
    }
    const double x0 = xc - raioMaximo, x1 = xc + raioMaximo;
    const double y0 = yc - raioMaximo, y1 = yc + raioMaximo;
    const double dx = (x1 - x0) / nx, dy = (y1 - y0) / ny;
    // Positions advance by repeated addition and the bound is inclusive,
    // so a 51st step may appear; it falls outside the grid and is dropped.
    int j = 1;
    for (double y = y0; y <= y1 && j <= ny + 1; y += dy, ++j) {
        int i = 1;
        for (double x = x0; x <= x1 && i <= nx + 1; x += dx, ++i) {
            if (i > nx || j > ny) continue;
            const int r = ArredondaInt(std::sqrt((x - xc) * (x - xc) + (y - yc) * (y - yc)));
            const int linha = MeridianoDaDirecao(x - xc, y - yc) - 1;
            double valor = piso;
            if (r >= 0 && r <= alcance[linha] && r < kPassosRadiais) {
                const double dioptria = sessao.Tabela.Dioptria[linha][r];
                if (dioptria >= piso) valor = dioptria;
            }
            sessao.GradeSuperficie[i - 1][j - 1] = valor;
        }
    }
}

double MaiorDioptria(const TMatrizAngAnel &matAnel1, const TMatrizAng &matAng)
{
    double maior = 0;
    for (int m = 0; m < kMeridianos; ++m) {
        const int a = UltimoIndice(matAng, m);
        for (int j = 0; j <= a; ++j)
            if (matAnel1[m][j] > maior && std::isfinite(matAnel1[m][j])) maior = matAnel1[m][j];
    }
    return maior;
}

}  // namespace vk::mapa
