#include "ModeloFisico.h"

#include "Tracador.h"

#include <cmath>
#include <limits>

namespace vk::instrumento {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}

std::array<double, kPontosAnel> DistanciasAneisEsfera(double raio)
{
    Superficie esfera;
    esfera.raio1 = esfera.raio2 = raio;
    std::array<double, 2 * kPontosAnel> borda;
    borda.fill(kNaN);
    // The band coordinate grows monotonically outwards on a sphere; every
    // integer crossing is one edge of the target.
    constexpr double passo = 0.5;
    double anterior = kNaN;
    int proxima = 0;
    for (double p = 0; p < 330 && proxima < 2 * kPontosAnel; p += passo) {
        const Raio r = TracaRaio(esfera, 0, 0, kEixoX + p, kEixoY);
        if (!r.cornea) break;
        const double q = r.banda;
        if (std::isfinite(anterior) && std::isfinite(q)) {
            while (proxima < 2 * kPontosAnel && anterior < proxima && q >= proxima) {
                borda[proxima] = p - passo + passo * (proxima - anterior) / (q - anterior);
                ++proxima;
            }
        }
        anterior = q;
    }
    std::array<double, kPontosAnel> meio;
    for (int j = 0; j < kPontosAnel; ++j) meio[j] = (borda[2 * j] + borda[2 * j + 1]) / 2;
    return meio;
}

ModeloFisico::ModeloFisico()
{
    const int n = static_cast<int>(std::lround((kRaioMaximo - kRaioMinimo) / kPassoRaio)) + 1;
    tabela_.resize(n);
    for (int i = 0; i < n; ++i) tabela_[i] = DistanciasAneisEsfera(kRaioMinimo + i * kPassoRaio);
}

const ModeloFisico &ModeloFisico::instancia()
{
    static const ModeloFisico modelo;
    return modelo;
}

double ModeloFisico::distanciaAnel(int anel, double raio) const
{
    if (anel < 0 || anel >= kPontosAnel || !(raio >= kRaioMinimo && raio <= kRaioMaximo)) return kNaN;
    const double pos = (raio - kRaioMinimo) / kPassoRaio;
    const int i = std::min(static_cast<int>(pos), static_cast<int>(tabela_.size()) - 2);
    const double f = pos - i;
    return tabela_[i][anel] * (1 - f) + tabela_[i + 1][anel] * f;
}

double ModeloFisico::raioEquivalente(int anel, double distancia) const
{
    if (anel < 0 || anel >= kPontosAnel || !(distancia > 0)) return kNaN;
    // Distances grow with the radius; find the bracketing table entries.
    for (size_t i = 0; i + 1 < tabela_.size(); ++i) {
        const double a = tabela_[i][anel], b = tabela_[i + 1][anel];
        if (!std::isfinite(a) || !std::isfinite(b)) continue;
        if (distancia >= a && distancia <= b && b > a)
            return kRaioMinimo + (i + (distancia - a) / (b - a)) * kPassoRaio;
    }
    return kNaN;
}

double ModeloFisico::potencia(int anel, double distancia) const
{
    const double r = raioEquivalente(anel, distancia);
    return std::isfinite(r) ? kConstanteCeratometrica / r : 0.0;
}

}  // namespace vk::instrumento
