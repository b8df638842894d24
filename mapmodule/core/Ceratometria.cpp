/*
 * Turns the polar power table into keratometry for one zone. PassoDaZona turns the zone radius
 * into a table step, and both kinds stop at the same check when it fails. CeratometriaSimulada
 * averages each diameter's positive powers up to that step and keeps the steepest diameter with
 * its perpendicular. CeratometriaConvencional reads single values on the ring at that step. Labels
 * use FormataFixo with two decimals, and ValoresCentrais reads the table's centre entry.
 */
#include "Ceratometria.h"

#include "Arredondamento.h"
#include "FormatoNumero.h"

#include <cmath>
#include <string>

namespace vk::mapa {

namespace {

// Diameter i joins row i with the opposite row i + kDiametros, so each diameter is counted once.
constexpr int kDiametros = kMeridianos / 2;

RotulosZona Insuficiente()
{
    return {kDadosInsuficientes, kDadosInsuficientes, kDadosInsuficientes};
}

std::string TextoValor(double potencia, double raio, int eixo, const std::string &zona)
{
    return FormataFixo(potencia, 2) + " (" + FormataFixo(raio, 2) + ")" + " @ " + std::to_string(eixo) + "º" +
           " (" + zona + "mm)";
}

std::string TextoDiferenca(double deltaDioptria, double deltaRaio)
{
    return FormataFixo(deltaDioptria, 2) + " (" + FormataFixo(deltaRaio, 2) + ")";
}

int EixoPerpendicular(int eixo)
{
    return eixo > 90 ? eixo - 90 : eixo + 90;
}

}  // namespace

std::optional<int> PassoDaZona(double raioZona, double fatorCorrecao)
{
    if (fatorCorrecao == 0 || !std::isfinite(fatorCorrecao)) return std::nullopt;
    // Ties go to the even step: a ratio of 150.5 gives step 150. A NaN ratio fails the range test
    // below and gives none.
    const double passo = ArredondaPar(raioZona / fatorCorrecao);
    if (!(passo >= 0 && passo < kPassosRadiais)) return std::nullopt;
    return static_cast<int>(passo);
}

ResultadoCeratometria CeratometriaSimulada(const TabelaPolar &tabela, double raioZona, double fatorCorrecao)
{
    ResultadoCeratometria resultado;
    const auto passo = PassoDaZona(raioZona, fatorCorrecao);
    if (!passo) return resultado;

    double media[kMeridianos];
    bool temMedia[kMeridianos];
    for (int m = 0; m < kMeridianos; ++m) {
        double soma = 0;
        int n = 0;
        // The walk includes the zone's own step. Zero and negative entries count as no
        // measurement, so a row with none of its own keeps temMedia false.
        for (int k = 0; k <= *passo; ++k) {
            const double dioptria = tabela.Dioptria[m][k];
            if (dioptria > 0) {
                soma += dioptria;
                ++n;
            }
        }
        temMedia[m] = n > 0;
        media[m] = n > 0 ? soma / n : 0;
    }
    double diametro[kDiametros];
    bool temDiametro[kDiametros];
    for (int i = 0; i < kDiametros; ++i) {
        temDiametro[i] = temMedia[i] && temMedia[i + kDiametros];
        // The mean is formed even without data, but temDiametro keeps such a diameter out of the
        // search.
        diametro[i] = (media[i] + media[i + kDiametros]) / 2;
    }
    // ">=": of two equal diameters the later one wins.
    int maisCurvo = 0;
    double melhor = 0;
    for (int j = 1; j <= kDiametros; ++j) {
        if (temDiametro[j - 1] && diametro[j - 1] >= melhor) {
            melhor = diametro[j - 1];
            maisCurvo = j;
        }
    }
    if (maisCurvo == 0) return resultado;
    // Index of the diameter 90 away, wrapping: diameter 30 gives index 119 (diameter 120), and
    // diameter 150 gives index 59 (diameter 60).
    const int perpendicular = maisCurvo > 90 ? maisCurvo - 91 : maisCurvo + 89;
    if (!temDiametro[perpendicular]) return resultado;

    resultado.KCurvo = diametro[maisCurvo - 1];
    resultado.KPlano = diametro[perpendicular];
    resultado.RaioCurvo = kConstanteCeratometrica / resultado.KCurvo;
    resultado.RaioPlano = kConstanteCeratometrica / resultado.KPlano;
    resultado.DeltaDioptria = resultado.KCurvo - resultado.KPlano;
    resultado.DeltaRaio = resultado.RaioCurvo - resultado.RaioPlano;
    // Diameter j runs through data meridian j, which grows clockwise on
    // screen; the displayed axis grows counter-clockwise.
    resultado.EixoCurvo = 180 - maisCurvo;
    // Steepest diameter 84 gives axis 96 and flat axis 6.
    resultado.EixoPlano = EixoPerpendicular(resultado.EixoCurvo);
    resultado.Valido = true;
    return resultado;
}

RotulosZona RotulosCeratometria(const char *zona, const ResultadoCeratometria &resultado)
{
    if (!resultado.Valido) return Insuficiente();
    const std::string z = zona ? zona : "";
    return {TextoValor(resultado.KCurvo, resultado.RaioCurvo, resultado.EixoCurvo, z),
            TextoValor(resultado.KPlano, resultado.RaioPlano, resultado.EixoPlano, z),
            TextoDiferenca(resultado.DeltaDioptria, resultado.DeltaRaio)};
}

RotulosZona CeratometriaConvencional(const TabelaPolar &tabela, double raioZona, double fatorCorrecao,
                                     ResultadoCeratometria &zona)
{
    const auto passo = PassoDaZona(raioZona, fatorCorrecao);
    if (!passo) return Insuficiente();
    // The steepest single value on the ring; ties keep the earlier meridian.
    double melhor = 0;
    int meridiano = 0;
    for (int d = 1; d <= kMeridianos; ++d) {
        const double v = tabela.Dioptria[d - 1][*passo];
        if (v > melhor && v != 0) {
            melhor = v;
            meridiano = d;
        }
    }
    if (meridiano == 0) return Insuficiente();
    // Folds the meridian into a displayed axis of 1..180: meridian 30 gives 150, meridian 200
    // gives 160, and meridian 360 gives 0, which becomes 180.
    int eixo = 360 - meridiano;
    if (eixo > 180) eixo -= 180;
    if (eixo == 0 || eixo == 360) eixo = 180;
    const int eixoPlano = EixoPerpendicular(eixo);
    // Row of meridian d + 90, wrapped: meridian 30 reads row 119.
    const int perpendicular = (meridiano - 1 + 90) % kMeridianos;
    const double plano = tabela.Dioptria[perpendicular][*passo];
    if (plano == 0) return Insuficiente();

    // KCurvo, KPlano and DeltaDioptria of the zone stay as the simulated pass left them.
    zona.RaioCurvo = kConstanteCeratometrica / melhor;
    zona.RaioPlano = kConstanteCeratometrica / plano;
    zona.DeltaRaio = zona.RaioCurvo - zona.RaioPlano;
    zona.EixoCurvo = eixo;
    zona.EixoPlano = eixoPlano;
    zona.Valido = true;
    // The label shows the zone's diameter, twice the radius rounded: radius 1.5 gives "3".
    const std::string z = std::to_string(ArredondaInt(2 * raioZona));
    // The power difference is absolute, while the radius difference keeps its sign.
    return {TextoValor(melhor, zona.RaioCurvo, eixo, z), TextoValor(plano, zona.RaioPlano, eixoPlano, z),
            TextoDiferenca(std::fabs(melhor - plano), zona.RaioCurvo - zona.RaioPlano)};
}

TextosCentrais ValoresCentrais(const TabelaPolar &tabela, double maiorDioptria)
{
    return {FormataFixo(tabela.Dioptria[0][0], 2) + " D", FormataFixo(tabela.Raio[0][0], 2) + " mm",
            FormataFixo(maiorDioptria, 2) + " D"};
}

}  // namespace vk::mapa
