#include "Refrativo.h"

#include <cmath>

namespace vk::superficie {

double PotenciaMarginal(double rho, double seno, double altura, double indice)
{
    // The deviation phi - phi' by its sine and cosine, without angles:
    // sin phi' = sin phi / n.
    const double cosseno = std::sqrt(1 - seno * seno);
    const double senoRefratado = seno / indice, cossenoRefratado = std::sqrt(1 - senoRefratado * senoRefratado);
    const double senoDesvio = seno * cossenoRefratado - cosseno * senoRefratado;
    const double cossenoDesvio = cosseno * cossenoRefratado + seno * senoRefratado;
    if (!(senoDesvio > 0)) return kSemValor;
    const double focal = rho * cossenoDesvio / senoDesvio + altura;  // mm behind the apex plane
    return 1000.0 * indice / focal;
}

TabelaPolar PotenciaRefrativa(const Superficie &s, double indice, bool marginal)
{
    TabelaPolar p;
    PotenciaRefrativa(s, indice, marginal, p);
    return p;
}

void PotenciaRefrativa(const Superficie &s, double indice, bool marginal, TabelaPolar &p)
{
    p.Limpa();
    const double paraxialPorAxial = (indice - 1) * 1000.0 / kConstanteCeratometrica;
    for (int m = 0; m < kMeridianos; ++m)
        for (int k = 0; k <= s.Alcance[m]; ++k) {
            const double paraxial = s.Axial(m, k) * paraxialPorAxial;
            p(m, k) = (marginal && k > 0) ? PotenciaMarginal(k * s.Fator, s.Seno(m, k), s.Altura(m, k), indice)
                                          : paraxial;
        }
}

}  // namespace vk::superficie
