/*
 * Runs the calibration dialog's sphere sequence as plain state. Abre, Proxima, Anterior and
 * Processada each set EsferaAnterior first and then call SelecionaEsfera, which compares the two
 * spheres to choose the forward or backward movie. FimAnimacao runs when the timer ends, or at
 * once when sphere 4 is done, and restores the buttons and overlays and sets the check marks from
 * EsferaFeita.
 */
#include "EstadoCalibracao.h"

#include <algorithm>

namespace vk {

std::string TextoRaio(int esfera, char separadorDecimal)
{
    static const char *const kInteiro[] = {"7", "8", "8", "8"};
    static const char *const kDecimais[] = {"73", "05", "34", "91"};
    // Numbers outside 1 to 4 give an empty text. TextoRaio(2, ',') gives "8,05".
    if (esfera < 1 || esfera > 4) return {};
    return std::string(kInteiro[esfera - 1]) + separadorDecimal + kDecimais[esfera - 1];
}

void EstadoCalibracao::SelecionaEsfera(int n)
{
    legendaAcao = kProcessarEsfera;
    // Sphere 5 is the save step, where no circle, radius, or movie changes.
    EsferaAtual = std::clamp(n, 1, kEsferaSalvar);
    n = EsferaAtual;
    filme.reset();
    if (n <= 4) {
        circulo[n - 1] = true;
        raio = TextoRaio(n, separador_);
        // The forward movie is the one arriving at n. For n = 1, reached only from Abre, the first
        // forward movie is loaded, and Abre does not play it.
        if (EsferaAnterior < n) {
            static const char *const kAvante[] = {"cbr_mov1.dat", "cbr_mov1.dat", "cbr_mov2.dat", "cbr_mov3.dat"};
            filme = kAvante[n - 1];
        } else {
            // kVolta[n - 1] turns from n + 1 back to n. Returning to 4 from the save step has no
            // movie.
            static const char *const kVolta[] = {"cbr_mov1_ant.dat", "cbr_mov2_ant.dat", "cbr_mov3_ant.dat"};
            if (n < 4) {
                filme = kVolta[n - 1];
                circulo[n] = false;  // the sphere left behind
            }
            // Going back undoes the processed state of the sphere returned to.
            EsferaFeita[n - 1] = false;
        }
    }
    btnPrev = false;
    // Only sphere 1 enables Next at once. Every other sphere waits for FimAnimacao.
    btnNext = n == 1;
    if (n == kEsferaSalvar) legendaAcao = kSalvarCalibracao;
}

void EstadoCalibracao::Abre()
{
    EsferaAnterior = 0;
    EsferaFeita = {};
    SelecionaEsfera(1);
    marca = {};
    animando = false;
}

bool EstadoCalibracao::Proxima()
{
    sobreposicoes = false;
    EsferaAnterior = EsferaAtual;
    SelecionaEsfera(EsferaAtual + 1);
    animando = true;
    return filme.has_value();
}

bool EstadoCalibracao::Anterior()
{
    sobreposicoes = false;
    EsferaAnterior = EsferaAtual;
    SelecionaEsfera(EsferaAtual - 1);
    animando = true;
    return EsferaAtual < 4 && filme.has_value();
}

bool EstadoCalibracao::Processada()
{
    // The current sphere is marked done before the move, so sphere 4 done leads to the save step
    // and calls FimAnimacao without a timer.
    EsferaFeita[EsferaAtual - 1] = true;
    sobreposicoes = false;
    EsferaAnterior = EsferaAtual;
    SelecionaEsfera(EsferaAtual + 1);
    btnPrev = false;
    btnNext = false;
    if (EsferaAtual == kEsferaSalvar) {
        FimAnimacao();
        return false;
    }
    animando = true;
    return true;
}

// The adding of 4 keeps the C++ remainder non-negative. For atual 1 and k 1: (−1 % 4 + 4) % 4 + 1
// = 4.
int EstadoCalibracao::antes(int atual, int k) { return ((atual - 1 - k) % 4 + 4) % 4 + 1; }

void EstadoCalibracao::FimAnimacao()
{
    sobreposicoes = true;
    btnPrev = EsferaAtual > 1;
    btnNext = EsferaAtual < 4;
    animando = false;

    // Each listed mark shows whether its sphere is processed; the overlay
    // at a position holds the sphere that many places before the current.
    const int e = EsferaAtual;
    auto marcaDe = [&](Posicao posicao, int esfera) { marca[posicao] = EsferaFeita[esfera - 1]; };
    // Staying on the same sphere counts as forward. Marks at positions not set below keep their
    // earlier value.
    const bool avante = EsferaAtual >= EsferaAnterior;
    switch (e) {
    case 1:
        if (!avante) marcaDe(Direita, antes(e, 1));
        break;
    case 2:
        if (!avante) marcaDe(Baixo, antes(e, 2));
        marcaDe(Direita, antes(e, 1));
        break;
    case 3:
        if (!avante) marcaDe(Esquerda, antes(e, 3));
        marcaDe(Direita, antes(e, 1));
        marcaDe(Baixo, antes(e, 2));
        break;
    case 4:
        if (avante) {
            // These are antes(4, 1), antes(4, 2) and antes(4, 3), written out.
            marcaDe(Direita, 3);
            marcaDe(Baixo, 2);
            marcaDe(Esquerda, 1);
        } else {
            marcaDe(Topo, 4);
        }
        break;
    case kEsferaSalvar: marcaDe(Topo, 4); break;
    }
}

std::vector<int> EstadoCalibracao::esferasFaltando() const
{
    std::vector<int> faltando;
    // The result lists the spheres in ascending order and is empty once all four are processed.
    for (int s = 1; s <= 4; ++s)
        if (!EsferaFeita[s - 1]) faltando.push_back(s);
    return faltando;
}

}  // namespace vk
