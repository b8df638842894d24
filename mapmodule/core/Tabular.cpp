/*
 * Builds the texts of the tabular page and of the levels file from a session. LinhasTabela reads
 * one meridian row of the ring matrices, and MeridianosDaPosicao maps a slider position to the
 * meridians the two lists show. FormataNivel and TextoNiveis turn the standard scale's levels into
 * the file's text, which GravaNiveis writes through SubstituiArquivo.
 */
#include "Tabular.h"

#include "Arquivos.h"
#include "FormatoNumero.h"

namespace vk::mapa {

namespace {

int LinhaDoMeridiano(int meridiano)
{
    // Wraps any meridian to a row 0..359: 1 gives 0, 360 gives 359, 0 gives 359 and 361 gives 0.
    // Adding kMeridianos before the second % makes C++'s negative remainder positive.
    return ((meridiano - 1) % kMeridianos + kMeridianos) % kMeridianos;
}

}  // namespace

std::array<LinhaTabela, kLinhasTabela> LinhasTabela(const Sessao &sessao, int meridiano)
{
    const int m = LinhaDoMeridiano(meridiano);
    std::array<LinhaTabela, kLinhasTabela> linhas;
    for (int j = 0; j < kLinhasTabela; ++j) {
        LinhaTabela &linha = linhas[j];
        linha.Disco = std::to_string(j);
        const double potencia = sessao.MatAnel1[m][j];
        // The outermost valid ring (j = MatAng) is never listed with values.
        if (j < sessao.MatAng[m] && potencia > 0) {
            // The distance is the ring's distance in frontal-image pixels times mm per pixel. The
            // radius is 337.5 / power, so 45 D gives 7.50 mm.
            linha.Dist = FormataFixo(sessao.FatorCorrecao * sessao.MatAnel2[m][j], 2);
            linha.Raio = FormataFixo(kConstanteCeratometrica / potencia, 2);
            linha.Dioptria = FormataFixo(potencia, 2);
        } else {
            linha.Dist = linha.Raio = linha.Dioptria = "0.00";
        }
    }
    return linhas;
}

MeridianosTabela MeridianosDaPosicao(int posicao, Modulo modulo)
{
    if (modulo == Modulo::Tangencial) {
        // The tangential window counts the slider the other way round.
        const int meridiano = 360 - posicao;
        // Example: position 1 gives meridian 359 with opposite 179; position 180 gives 180, and
        // its opposite 0 is shown as 360.
        const int oposto = meridiano - 180;
        return {meridiano, oposto == 0 ? 360 : oposto};
    }
    // Axial: position 1 gives meridians 1 and 181, and position 180 gives 180 and 360.
    return {posicao, posicao + 180};
}

std::string FormataNivel(double nivel)
{
    std::string texto = FormataFixo(nivel, 2);
    const bool negativo = !texto.empty() && texto[0] == '-';
    const size_t inicio = negativo ? 1 : 0;
    const size_t ponto = texto.find('.');
    // Zeros go after any sign until there are two integer digits: "5.25" becomes "05.25" and
    // "-3.00" becomes "-03.00"; "123.00" is left as it is.
    if (ponto != std::string::npos && ponto - inicio < 2) texto.insert(inicio, 2 - (ponto - inicio), '0');
    return texto;
}

std::string TextoNiveis(const EscalaPadrao &escala)
{
    std::string texto;
    for (double nivel : escala.NiveisPadrao) texto += FormataNivel(nivel) + "\r\n";
    return texto;
}

std::optional<std::string> GravaNiveis(const std::filesystem::path &arquivo, const EscalaPadrao &escala)
{
    if (auto falha = SubstituiArquivo(arquivo, TextoNiveis(escala)))
        return "Não foi possível gravar " + NomeParaMensagem(arquivo) + ": " + falha->motivo;
    return std::nullopt;
}

}  // namespace vk::mapa
