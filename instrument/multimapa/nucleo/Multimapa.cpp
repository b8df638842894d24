/*
 * Turns each exam's arrays and patient-data header into a computed session plus a Resumo of its
 * values, and builds two results on that. Comparacao is the point-by-point difference of two exams
 * on one shared colour scale, with the differences of their summary values. Progressao holds three
 * or more exams ordered by date and time, with the Kmax change and yearly rate. VerificaExames
 * runs first in both and refuses too few exams or more than one eye. Header lines are read by
 * position (0 patient, 3 eye, 4 date, 5 time), and a missing value is kSemValor, which the code
 * tests with isnan.
 */
#include "Multimapa.h"

#include "Arredondamento.h"
#include "Calculo.h"
#include "Curvatura.h"
#include "Escalas.h"
#include "FormatoNumero.h"
#include "Preparacao.h"
#include "vkfluxo.hpp"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace vk::multimapa {

using mapa::kMeridianos;
using mapa::kPassosRadiais;

namespace {

// A header shorter than asked yields an empty field rather than an error.
std::string LinhaCabecalho(const std::vector<std::string> &linhas, size_t i)
{
    return i < linhas.size() ? linhas[i] : std::string();
}

// The exam as messages name it: its label, else patient, date and time.
std::string NomeDoExame(const ExameCalculado &e)
{
    if (!e.Rotulo.empty()) return "\"" + e.Rotulo + "\"";
    return "de " + e.Paciente + " (" + e.Data + " " + e.Hora + ")";
}

// Zero or negative powers count as absent.
double SemZero(double v) { return v > 0 ? v : kSemValor; }

// Keratometry comes from the first zone and only when valid, the indices only when calculated;
// otherwise those fields keep Resumo's defaults. Central is the first radial step of the first
// meridian.
Resumo ResumoDaSessao(const mapa::Sessao &s)
{
    Resumo r;
    const mapa::ResultadoCeratometria &z = s.Ceratometria[0];
    if (z.Valido) {
        r.KCurvo = z.KCurvo;
        r.KPlano = z.KPlano;
        r.EixoCurvo = z.EixoCurvo;
        r.EixoPlano = z.EixoPlano;
    }
    r.Central = SemZero(s.Tabela.Dioptria[0][0]);
    r.MaiorDioptria = SemZero(s.MaiorDioptria);
    if (s.Indices.Calculado) {
        r.IS = s.Indices.IS;
        r.KISA = s.Indices.KISA;
    }
    return r;
}

}  // namespace

// Header fields are filled before any check so that every error message can name the exam; Valores
// is written only on success.
std::optional<std::string> CalculaExame(const EntradaExame &entrada, double fatorCorrecao, ExameCalculado &exame)
{
    const auto linhas = vk::divideLinhas(entrada.DadosPac);
    exame.Rotulo = entrada.Rotulo;
    exame.Paciente = LinhaCabecalho(linhas, 0);
    exame.Olho = LinhaCabecalho(linhas, 3);
    exame.Data = LinhaCabecalho(linhas, 4);
    exame.Hora = LinhaCabecalho(linhas, 5);
    // A session the exam already holds is reused: PreparaSessao clears it
    // in place, without a second allocation of its 2 MB.
    if (!exame.Sessao) exame.Sessao = std::make_unique<mapa::Sessao>();
    // Pupila is passed on without this check.
    if (entrada.MatAnel1 == nullptr || entrada.MatAnel2 == nullptr || entrada.MatAng == nullptr)
        return "O exame " + NomeDoExame(exame) + " chegou sem os valores dos anéis.";
    mapa::ArgumentosSessao a;
    a.MatAnel1 = entrada.MatAnel1;
    a.MatAnel2 = entrada.MatAnel2;
    a.MatAng = entrada.MatAng;
    a.Pupila = entrada.Pupila;
    a.CentroX = kCentroX;
    a.CentroY = kCentroY;
    a.FatorCorrecao = fatorCorrecao;
    a.DadosPac = entrada.DadosPac;
    a.ModuloMapa = mapa::Modulo::Axial;
    mapa::PreparaSessao(*exame.Sessao, a);
    if (const auto erro = mapa::CalculaSessao(*exame.Sessao)) return "Exame " + NomeDoExame(exame) + ": " + *erro;
    exame.Valores = ResumoDaSessao(*exame.Sessao);
    return std::nullopt;
}

// Checks the count first, then collects distinct eye texts, compared exactly: "OD", "OS" and an
// empty line give the message list "OD, OS e olho não informado".
std::optional<std::string> VerificaExames(const std::vector<EntradaExame> &exames, int minimo)
{
    if (static_cast<int>(exames.size()) < minimo)
        return "São necessários pelo menos " + std::to_string(minimo) + " exames do mesmo olho; foram recebidos " +
               std::to_string(exames.size()) + ".";
    std::vector<std::string> olhos;
    for (const auto &e : exames) {
        const std::string olho = LinhaCabecalho(vk::divideLinhas(e.DadosPac), 3);
        if (std::find(olhos.begin(), olhos.end(), olho) == olhos.end()) olhos.push_back(olho);
    }
    if (olhos.size() > 1) {
        std::string lista;
        for (size_t i = 0; i < olhos.size(); ++i)
            lista += (i == 0 ? "" : i + 1 == olhos.size() ? " e " : ", ") +
                     (olhos[i].empty() ? std::string("olho não informado") : olhos[i]);
        return "Os exames escolhidos são de olhos diferentes (" + lista +
               "): a comparação só vale entre exames do mesmo olho.";
    }
    return std::nullopt;
}

// A table point counts as measured when the meridian's MatAng index is in range, the ring reach
// there is positive (NaN fails), the step lies below that reach capped at kPassosRadiais, and the
// power is positive. A reach of 12.7 admits steps 0 to 11.
bool Medido(const mapa::Sessao &s, int linha, int passo)
{
    const int a = s.MatAng[linha];
    if (a < 0 || a >= VK_PONTOS_ANEL) return false;
    const double alcance = s.MatAnel2[linha][a];
    if (!(alcance > 0)) return false;
    const int limite = alcance >= kPassosRadiais ? kPassosRadiais : static_cast<int>(alcance);
    return passo < limite && s.Tabela.Dioptria[linha][passo] > 0;
}

double PotenciaMedida(const mapa::Sessao &s, int linha, int passo)
{
    return Medido(s, linha, passo) ? s.Tabela.Dioptria[linha][passo] : kSemValor;
}

// Maps an image position to a table point. The distance from the centre divided by escala,
// rounded, is the radial step (10.4 px at escala 2 gives 5.2, step 5), and the meridian index is
// MeridianoDaDirecao's result less one. Returns nothing when escala is not positive or the step
// falls outside the table.
std::optional<PontoTabela> PontoDaImagem(double x, double y, double cx, double cy, double escala)
{
    if (!(escala > 0)) return std::nullopt;
    const double dx = x - cx, dy = y - cy;
    const double passo = std::nearbyint(std::sqrt(dx * dx + dy * dy) / escala);
    if (!(passo < kPassosRadiais)) return std::nullopt;
    return PontoTabela{mapa::MeridianoDaDirecao(dx, dy) - 1, static_cast<int>(passo)};
}

// Fills all three tables for every meridian and step. A point missing in either exam gets no
// difference; the others get A minus B rounded to two decimals. Returns the largest absolute
// difference, 0 when no point compares.
double CalculaDiferenca(const mapa::Sessao &a, const mapa::Sessao &b, TabelasDiferenca &t)
{
    double maior = 0;
    for (int m = 0; m < kMeridianos; ++m)
        for (int k = 0; k < kPassosRadiais; ++k) {
            const double pa = PotenciaMedida(a, m, k), pb = PotenciaMedida(b, m, k);
            t.A[m][k] = pa;
            t.B[m][k] = pb;
            if (std::isnan(pa) || std::isnan(pb)) {
                t.Diferenca[m][k] = kSemValor;
                continue;
            }
            const double d = mapa::ArredondaCasas(pa - pb, 2);
            t.Diferenca[m][k] = d;
            maior = std::max(maior, std::abs(d));
        }
    return maior;
}

// Axes repeat every 180 degrees, so the result lies in 0..90: 170 and 10 give 160, folded to 20.
double DiferencaEixos(double a, double b)
{
    if (!std::isfinite(a) || !std::isfinite(b)) return kSemValor;
    const double d = std::fmod(std::abs(a - b), 180.0);
    return d > 90 ? 180 - d : d;
}

// Builds symmetric classes centred on zero: class i stands for (i - lado) steps and starts half a
// step below. With automatica the step grows by 0.5 until lado steps cover the largest difference,
// capped at 100; a non-finite largest difference gives alvo 0, so the fixed step stays.
EscalaDiferenca MontaEscalaDiferenca(double maiorModulo, bool automatica)
{
    static const std::array<mapa::CorRGB, kClassesDiferenca> paleta = {{
        {0, 0, 128},     {0, 0, 200},     {0, 60, 255},    {0, 120, 255},   {60, 170, 255},
        {120, 210, 255}, {185, 235, 255}, {230, 230, 230}, {255, 235, 160}, {255, 210, 100},
        {255, 170, 40},  {255, 120, 0},   {235, 60, 0},    {200, 0, 0},     {128, 0, 0},
    }};
    constexpr int lado = kClassesDiferenca / 2;  // classes on each side of 0
    EscalaDiferenca e;
    e.Paleta = paleta;
    // Differences too large for any map (a non-number included) keep the
    // scale readable rather than growing without end.
    const double alvo = std::isfinite(maiorModulo) ? std::min(std::abs(maiorModulo), 100.0) : 0.0;
    e.Passo = kPassoDiferencaFixo;
    if (automatica)
        while (e.Passo * lado < alvo) e.Passo += 0.5;
    for (int i = 0; i < kClassesDiferenca; ++i) {
        e.Valores[i] = (i - lado) * e.Passo;
        e.Limites[i] = e.Valores[i] - e.Passo / 2;
    }
    return e;
}

int ClasseDiferenca(const EscalaDiferenca &escala, double diferenca)
{
    return mapa::ClasseNosNiveis(escala.Limites.data(), kClassesDiferenca, diferenca);
}

// Gives all sessions the same custom scale: the highest maximum, the lowest minimum, the mean
// centre rounded to a whole diopter, and step 1 when the span exceeds 15, else 0.5. E.g. maxima
// 48.2 and 50.1, minima 40 and 41, centres 44.3 and 45.1 give 40 to 50.1, centre 45, step 0.5.
// Each scale is then rebuilt from these texts.
void EscalaCompartilhada(const std::vector<mapa::Sessao *> &sessoes)
{
    if (sessoes.empty()) return;
    double maximo = -HUGE_VAL, minimo = HUGE_VAL, somaCentros = 0;
    for (const mapa::Sessao *s : sessoes) {
        maximo = std::max(maximo, s->Escala.EscMaximo);
        minimo = std::min(minimo, s->Escala.EscMinimo);
        somaCentros += s->Escala.EscCentral;
    }
    const double passo = maximo - minimo > 15 ? 1.0 : 0.5;
    const double centro = std::nearbyint(somaCentros / double(sessoes.size()));
    for (mapa::Sessao *s : sessoes) {
        s->Escala.EscPersonalizada = true;
        s->Escala.edtEscAxialMax = mapa::FormataFixo(maximo, 2);
        s->Escala.edtEscAxialMin = mapa::FormataFixo(minimo, 2);
        s->Escala.edtEscAxialCen = mapa::FormataFixo(centro, 2);
        s->Escala.edtEscAxialInc = mapa::FormataFixo(passo, 2);
        mapa::MontaEscalaPadrao(*s);
    }
}

// Order matters: the pair is checked, both exams computed, their scales joined, and only then
// differenced. On an error c.A or c.B may already hold partial results.
std::optional<std::string> Compara(const EntradaExame &a, const EntradaExame &b, double fatorCorrecao,
                                   Comparacao &c)
{
    if (auto erro = VerificaExames({a, b}, 2)) return erro;
    if (auto erro = CalculaExame(a, fatorCorrecao, c.A)) return erro;
    if (auto erro = CalculaExame(b, fatorCorrecao, c.B)) return erro;
    EscalaCompartilhada(*c.A.Sessao, *c.B.Sessao);
    // Every entry of the three tables is written by CalculaDiferenca.
    c.Tabelas = std::make_unique_for_overwrite<TabelasDiferenca>();
    c.MaiorModulo = CalculaDiferenca(*c.A.Sessao, *c.B.Sessao, *c.Tabelas);
    c.Escala = MontaEscalaDiferenca(c.MaiorModulo);
    const Resumo &ra = c.A.Valores, &rb = c.B.Valores;
    // Summary differences are A minus B; the axis ones are unsigned, from DiferencaEixos.
    c.Diferenca.KCurvo = ra.KCurvo - rb.KCurvo;
    c.Diferenca.KPlano = ra.KPlano - rb.KPlano;
    c.Diferenca.EixoCurvo = DiferencaEixos(ra.EixoCurvo, rb.EixoCurvo);
    c.Diferenca.EixoPlano = DiferencaEixos(ra.EixoPlano, rb.EixoPlano);
    c.Diferenca.Central = ra.Central - rb.Central;
    c.Diferenca.MaiorDioptria = ra.MaiorDioptria - rb.MaiorDioptria;
    c.Diferenca.IS = ra.IS - rb.IS;
    c.Diferenca.KISA = ra.KISA - rb.KISA;
    return std::nullopt;
}

// Reads "dd/mm/yyyy" and "hh:mm" or "hh:mm:ss" (seconds then 0). A trailing character, an invalid
// calendar date, a year before 1900 or an out-of-range time gives nothing, so "5/3/24" fails as
// year 24.
std::optional<std::chrono::sys_seconds> InstanteDoExame(std::string_view data, std::string_view hora)
{
    int d = 0, mes = 0, ano = 0, h = 0, mi = 0, s = 0;
    char resto = 0;
    const std::string textoData(data), textoHora(hora);
    if (std::sscanf(textoData.c_str(), "%2d/%2d/%4d%c", &d, &mes, &ano, &resto) != 3) return std::nullopt;
    const int campos = std::sscanf(textoHora.c_str(), "%2d:%2d:%2d%c", &h, &mi, &s, &resto);
    if (campos != 2 && campos != 3) return std::nullopt;
    using namespace std::chrono;
    const year_month_day ymd{year{ano}, month{static_cast<unsigned>(mes)}, day{static_cast<unsigned>(d)}};
    if (!ymd.ok() || ano < 1900 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return std::nullopt;
    return sys_days{ymd} + hours{h} + minutes{mi} + seconds{s};
}

std::optional<std::string> CalculaProgressao(const std::vector<EntradaExame> &exames, double fatorCorrecao,
                                             Progressao &p, bool guardaSessoes)
{
    if (auto erro = VerificaExames(exames, 3)) return erro;
    std::vector<ExameCalculado> calculados(exames.size());
    std::vector<std::chrono::sys_seconds> instantes(exames.size());
    // Without kept sessions one session travels from exam to exam, so CalculaExame reuses it, and
    // it is taken back even when the exam fails.
    std::unique_ptr<mapa::Sessao> emUso;  // without kept sessions: the one all exams share
    for (size_t i = 0; i < exames.size(); ++i) {
        if (!guardaSessoes) calculados[i].Sessao = std::move(emUso);
        auto erro = CalculaExame(exames[i], fatorCorrecao, calculados[i]);
        if (!guardaSessoes) emUso = std::move(calculados[i].Sessao);
        if (erro) return erro;
        const auto instante = InstanteDoExame(calculados[i].Data, calculados[i].Hora);
        if (!instante)
            return "O exame " + NomeDoExame(calculados[i]) + " não tem data e hora válidas (\"" +
                   calculados[i].Data + " " + calculados[i].Hora + "\"): não é possível ordená-lo no tempo.";
        instantes[i] = *instante;
    }
    std::vector<size_t> ordem(exames.size());
    std::iota(ordem.begin(), ordem.end(), size_t{0});
    // Stable sort: exams of the same instant keep the order received.
    std::stable_sort(ordem.begin(), ordem.end(), [&](size_t x, size_t y) { return instantes[x] < instantes[y]; });

    if (guardaSessoes) {
        std::vector<mapa::Sessao *> sessoes;
        for (auto &e : calculados) sessoes.push_back(e.Sessao.get());
        // One scale for every visit: colours of the strip compare.
        EscalaCompartilhada(sessoes);
    }

    constexpr double kSegundosPorAno = 365.2425 * 86400;
    p.Exames.clear();
    p.Anos.clear();
    for (const size_t i : ordem) {
        p.Exames.push_back(std::move(calculados[i]));
        // Years from the earliest exam: a year of 365 days gives 365 / 365.2425, about 0.9993.
        p.Anos.push_back(static_cast<double>((instantes[i] - instantes[ordem.front()]).count()) / kSegundosPorAno);
    }
    p.VariacaoKmax = p.Exames.back().Valores.MaiorDioptria - p.Exames.front().Valores.MaiorDioptria;
    // Within one day a rate per year says nothing.
    const double anos = p.Anos.back();
    // anos * 365.2425 is the span in days: exams twelve hours apart give 0.5 and no rate.
    p.KmaxPorAno = anos * 365.2425 >= 1 ? p.VariacaoKmax / anos : kSemValor;
    // Only an increase reaching the criterion counts; a falling Kmax never does.
    p.Progride = p.VariacaoKmax >= kCriterioProgressao;
    return std::nullopt;
}

// Empty when there is no progression.
std::string TextoAlerta(const Progressao &p)
{
    if (!p.Progride) return {};
    return "Atenção: o Kmax aumentou " + mapa::FormataFixo(p.VariacaoKmax, 2) +
           " D entre o primeiro e o último exame (critério de progressão: aumento de " +
           mapa::FormataFixo(kCriterioProgressao, 2) + " D ou mais).";
}

}  // namespace vk::multimapa
