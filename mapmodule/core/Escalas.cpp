/*
 * Builds the colour scales a map is drawn with: the fixed palettes, the 25 absolute levels 30..54
 * with their radii, and the 15 standard levels derived from the exam's ring powers.
 * MontaEscalaPadrao gathers the maximum, minimum and mean of MatAnel1 over rings 1..last and
 * places the levels around a centre at a chosen step. ClasseNosNiveis then maps a value to a
 * class, and the two wrappers record that class in the session. Custom values are read from the
 * edit texts, so those must be set before the rebuild.
 */
#include "Escalas.h"

#include "FormatoNumero.h"

#include <algorithm>
#include <cmath>

namespace vk::mapa {

// Fifteen standard colours, index 0 for the lowest class; CorLimiar uses only the first and the
// last.
const std::array<CorRGB, kClassesPadrao> kPaletaPadrao = {{
    {0, 21, 162},   {0, 60, 185},    {0, 75, 201},    {1, 119, 217},   {5, 165, 232},
    {12, 185, 228}, {19, 182, 155},  {25, 163, 28},   {116, 203, 12},  {207, 233, 13},
    {244, 242, 11}, {248, 218, 3},   {237, 170, 12},  {229, 116, 9},   {255, 0, 0},
}};

// Twenty-five absolute colours, one for each level 30..54 that MontaPaletas writes.
const std::array<CorRGB, kClassesAbsolutas> kPaletaAbsoluta = {{
    {64, 15, 137},  {55, 31, 176},   {6, 56, 183},    {0, 67, 192},    {0, 75, 201},
    {0, 99, 211},   {2, 129, 220},   {4, 159, 230},   {9, 184, 243},   {15, 199, 243},
    {17, 192, 201}, {19, 179, 138},  {19, 163, 51},   {54, 175, 13},   {116, 203, 12},
    {173, 222, 12}, {218, 237, 13},  {241, 241, 12},  {248, 235, 7},   {248, 220, 3},
    {243, 193, 8},  {235, 162, 12},  {229, 131, 10},  {238, 68, 5},    {255, 0, 0},
}};

namespace {

// The last valid ring index of a row, kept inside the row: the arrays are
// not validated by the caller and an index past 16 would read the next row.
int UltimoAnel(const Sessao &s, int linha)
{
    return std::min(s.MatAng[linha], VK_PONTOS_ANEL - 1);
}

// Declared here because MontaEscalaPadrao, defined above it, calls it.
void MontaNiveisPadrao(Sessao &sessao, bool semRaios);

}  // namespace

void MontaPaletas(Sessao &sessao)
{
    sessao.PaletaPadrao = kPaletaPadrao;
    sessao.PaletaAbsoluta = kPaletaAbsoluta;
    for (int i = 0; i < kClassesAbsolutas; ++i) {
        sessao.NiveisAbsolutos[i] = 30.0 + i;
        // Each radius is the keratometric constant over the level's power, so level 30 gets
        // kConstanteCeratometrica / 30.
        sessao.RaiosAbsolutos[i] = kConstanteCeratometrica / (30.0 + i);
    }
}

bool TemValoresAnel(const Sessao &sessao)
{
    // Only the point counts are checked, not the powers: one meridian with a count above 0 is
    // enough, even if its values are all 0.
    for (int m = 0; m < kMeridianos; ++m)
        if (sessao.MatAng[m] > 0) return true;
    return false;
}

void MontaEscalaPadrao(Sessao &sessao, bool semRaios)
{
    MontaPaletas(sessao);
    MontaNiveisPadrao(sessao, semRaios);
    MontaPaletas(sessao);
}

namespace {

void MontaNiveisPadrao(Sessao &sessao, bool semRaios)
{
    EscalaPadrao &e = sessao.Escala;
    // Only values above 0 lower the minimum, but every value counts toward the mean; with no
    // positive value the minimum stays 1000.
    double maximo = 0, minimo = 1000, soma = 0;
    long contagem = 0;
    // Ring 0 is left out of the statistics.
    for (int m = 0; m < kMeridianos; ++m) {
        const int ultimo = UltimoAnel(sessao, m);
        for (int j = 1; j <= ultimo; ++j) {
            const double v = sessao.MatAnel1[m][j];
            if (v > maximo) maximo = v;
            if (v < minimo && v > 0) minimo = v;
            soma += v;
            ++contagem;
        }
    }
    // Without any ring value the mean has no value; the session computation
    // refuses such an exam (TemValoresAnel) before it gets here, and a
    // direct caller gets a centre of 0 rather than a division by zero.
    e.EscCentral = contagem > 0 ? std::nearbyint(soma / contagem) : 0;
    // The maximum is truncated and raised by one and the minimum is truncated: 44.7 and 40.2 give
    // 45 and 40. That span of 5 takes step 0.5, and only a span above 15 takes step 1.
    e.EscMaximo = std::trunc(maximo) + 1;
    e.EscMinimo = std::trunc(minimo);
    e.EscIncremento = (e.EscMaximo - e.EscMinimo > 15) ? 1.0 : 0.5;

    // The Esc* fields always keep the automatic values, which AplicaEscalaPersonalizada compares
    // against. With the custom flag only the levels use the edit values, and the edits are
    // rewritten to two decimals ("43,5" becomes "43.00").
    double maxUso = e.EscMaximo, minUso = e.EscMinimo, centro = e.EscCentral, passo = e.EscIncremento;
    if (e.EscPersonalizada) {
        maxUso = LeNumeroInicial(e.edtEscAxialMax);
        minUso = LeNumeroInicial(e.edtEscAxialMin);
        centro = LeNumeroInicial(e.edtEscAxialCen);
        passo = LeNumeroInicial(e.edtEscAxialInc);
    }
    e.edtEscAxialMax = FormataFixo(maxUso, 2);
    e.edtEscAxialMin = FormataFixo(minUso, 2);
    e.edtEscAxialCen = FormataFixo(centro, 2);
    e.edtEscAxialInc = FormataFixo(passo, 2);

    for (int i = 0; i < kClassesPadrao; ++i) {
        // Class 8 (index 7) sits on the centre: centre 43 and step 0.5 give levels 39.5 up to
        // 46.5.
        e.NiveisPadrao[i] = centro + (i - 7) * passo;
        // A level of 0 leaves its radius unchanged instead of dividing by zero.
        if (!semRaios && e.NiveisPadrao[i] != 0) e.RaiosPadrao[i] = kConstanteCeratometrica / e.NiveisPadrao[i];
    }
}

}  // namespace

int ClasseNosNiveis(const double *niveis, int n, double v)
{
    // The top class is tested first. On levels 39.5..46.5, 40.2 satisfies 40.0 <= v < 40.5 at k =
    // 2, anything under 40.0 is class 1, and 46.5 or above is 15.
    if (v >= niveis[n - 1]) return n;
    for (int k = 2; k < n; ++k)
        if (niveis[k - 1] <= v && v < niveis[k]) return k;
    return 1;
}

int ClassePadrao(Sessao &sessao, double v)
{
    sessao.ClassePadraoAtual = ClasseNosNiveis(sessao.Escala.NiveisPadrao.data(), kClassesPadrao, v);
    return sessao.ClassePadraoAtual;
}

int ClasseAbsoluta(Sessao &sessao, double v)
{
    sessao.ClasseAbsolutaAtual = ClasseNosNiveis(sessao.NiveisAbsolutos.data(), kClassesAbsolutas, v);
    return sessao.ClasseAbsolutaAtual;
}

CorRGB CorLimiar(const Sessao &sessao, double v)
{
    // Position counts half dioptres: at position 80 the threshold is 40.0, so v = 40.0 takes the
    // first colour and 40.1 the last.
    return sessao.Limiar.Position / 2.0 >= v ? sessao.PaletaPadrao[0] : sessao.PaletaPadrao[kClassesPadrao - 1];
}

std::string TextoLegenda(double valor)
{
    return FormataFixo(valor, 2);
}

}  // namespace vk::mapa
