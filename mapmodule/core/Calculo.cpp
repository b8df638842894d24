#include "Calculo.h"

#include "Ceratometria.h"
#include "Curvatura.h"
#include "Escalas.h"
#include "Indices.h"
#include "vkplausibilidade.hpp"
#include "Tangencial.h"

#include <string>

namespace vk::mapa {

std::optional<std::string> CalculaSessao(Sessao &sessao, const OpcoesCalculo &opcoes)
{
    if (!TemValoresAnel(sessao))
        return std::string("O exame não tem nenhum valor de anel: não é possível calcular o mapa.");
    // One absurd power would become the scale's centre and maximum and leave
    // nothing of the real values on the map.
    if (const auto ponto = vk::PrimeiraPotenciaImplausivel(sessao.MatAnel1, sessao.MatAng))
        return "O exame tem uma potência de anel implausível (meridiano " + std::to_string(ponto->linha + 1) +
               ", anel " + std::to_string(ponto->ponto) + "): não é possível calcular o mapa.";
    // A centre far outside the frontal image would carry every coordinate
    // drawn from it out of range.
    if (!vk::CentroPlausivel(sessao.CentroX) || !vk::CentroPlausivel(sessao.CentroY))
        return "O exame tem um centro implausível (" + std::to_string(sessao.CentroX) + ", " +
               std::to_string(sessao.CentroY) + "): não é possível calcular o mapa.";

    MontaEscalaPadrao(sessao);
    InterpolaMeridianos(sessao, 1.0);
    MontaGrade(sessao, kGrade, kGrade, 0, 0);
    sessao.MaiorDioptria = MaiorDioptria(sessao.MatAnel1, sessao.MatAng);

    const bool tangencial = sessao.ModuloMapa == Modulo::Tangencial;
    // Everything above used the powers as received; only readers of
    // MatAnel1 from here on see the converted ones.
    if (tangencial) ConverteTangencial(sessao);

    if (opcoes.SoMiniatura) {
        if (!tangencial)
            sessao.Ceratometria[0] = CeratometriaSimulada(sessao.Tabela, kRaiosZona[0], sessao.FatorCorrecao);
    } else {
        MostraCeratometriaSimulada(sessao);
    }

    if (!tangencial && !opcoes.SoMiniatura) {
        const auto [primeiro, segundo] = MeridianosMaisCurvos(sessao.Tabela);
        TBIndexes indices;
        indices.Calcula(sessao.Tabela, primeiro, kRaioZonaIndices, sessao.Tabela.Dioptria[0][0], segundo);
        ResultadoIndices &r = sessao.Indices;
        r.Calculado = true;
        r.PrimeiroMeridiano = indices.PrimeiroMeridiano();
        r.SegundoMeridiano = indices.SegundoMeridiano();
        r.IS = indices.LeIS().IS;
        r.CONF = indices.LeIS().CONF;
        r.SRAX = indices.SRAX();
        r.KISA = indices.LeKISA();
        r.K = indices.K();
    }

    sessao.Centrais = ValoresCentrais(sessao.Tabela, sessao.MaiorDioptria);
    return std::nullopt;
}

void MostraCeratometriaSimulada(Sessao &sessao)
{
    for (int z = 0; z < kZonas; ++z) {
        sessao.Ceratometria[z] = CeratometriaSimulada(sessao.Tabela, kRaiosZona[z], sessao.FatorCorrecao);
        sessao.Rotulos[z] = RotulosCeratometria(kTextosZona[z], sessao.Ceratometria[z]);
    }
    // The tangential window has no warning label.
    if (sessao.ModuloMapa == Modulo::Axial) sessao.Aviso = kAvisoSimulada;
}

void MostraCeratometriaConvencional(Sessao &sessao)
{
    for (int z = 0; z < kZonas; ++z) {
        sessao.Rotulos[z] =
            CeratometriaConvencional(sessao.Tabela, kRaiosZona[z], sessao.FatorCorrecao, sessao.Ceratometria[z]);
        // Only a zone with values announces the kind; missing data leaves
        // the warning as it was.
        if (sessao.Rotulos[z].MaisCurvo != kDadosInsuficientes) sessao.Aviso = kAvisoConvencional;
    }
}

TResultadoVisualizar ResultadoVisualizar(const Sessao &sessao)
{
    TResultadoVisualizar resultado{};
    if (sessao.ModuloMapa == Modulo::Axial) {
        const ResultadoCeratometria &z = sessao.Ceratometria[0];
        resultado.KCurvo = z.KCurvo;
        resultado.KPlano = z.KPlano;
        resultado.RaioCurvo = z.RaioCurvo;
        resultado.RaioPlano = z.RaioPlano;
        resultado.DeltaDioptria = z.DeltaDioptria;
        resultado.DeltaRaio = z.DeltaRaio;
        resultado.EixoCurvo = z.EixoCurvo;
        resultado.EixoPlano = z.EixoPlano;
    }
    resultado.MaiorDioptria = sessao.MaiorDioptria;
    return resultado;
}

}  // namespace vk::mapa
