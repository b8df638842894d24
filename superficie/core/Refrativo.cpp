#include "Refrativo.h"

#include <cmath>

namespace vk::superficie {

namespace {

// The loop below calls this one: built position-independent, the exported
// PotenciaMarginal could be interposed and is not inlined there.
inline double Marginal(double rho, double seno, double altura, double indice)
{
    // The deviation phi - phi' by its sine and cosine, without angles:
    // sin phi' = sin phi / n.
    const double cosseno = std::sqrt(1 - seno * seno);
    const double senoRefratado = seno / indice, cossenoRefratado = std::sqrt(1 - senoRefratado * senoRefratado);
    const double senoDesvio = seno * cossenoRefratado - cosseno * senoRefratado;
    const double cossenoDesvio = cosseno * cossenoRefratado + seno * senoRefratado;
    const double focal = rho * cossenoDesvio / senoDesvio + altura;  // mm behind the apex plane
    return senoDesvio > 0 ? 1000.0 * indice / focal : kSemValor;
}

}  // namespace

double PotenciaMarginal(double rho, double seno, double altura, double indice)
{
    return Marginal(rho, seno, altura, indice);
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
    for (int m = 0; m < kMeridianos; ++m) {
        const int alcance = s.Alcance[m];
        if (alcance < 0) continue;
        const double *axial = s.Axial.Linha(m), *seno = s.Seno.Linha(m), *altura = s.Altura.Linha(m);
        double *saida = p.Linha(m);
        saida[0] = axial[0] * paraxialPorAxial;
        if (marginal)
            for (int k = 1; k <= alcance; ++k) saida[k] = Marginal(k * s.Fator, seno[k], altura[k], indice);
        else
            for (int k = 1; k <= alcance; ++k) saida[k] = axial[k] * paraxialPorAxial;
    }
}

}  // namespace vk::superficie
