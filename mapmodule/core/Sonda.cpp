/*
 * Turns a pointer position on a drawn map into a reading of the session's polar table, and keeps
 * the readings a click pins. PosicaoDoPonteiro scales the session centre to the drawn map and
 * measures the pointer's distance and direction from it. LeSonda uses that radius index and
 * meridian to look up power and radius, formats them with FormataLeitura and takes the legend
 * class from ClasseAbsoluta or ClassePadrao. Marcacoes holds the last valid reading a click pinned
 * and the list of mark strings.
 */
#include "Sonda.h"

#include "Curvatura.h"
#include "Escalas.h"

#include <cmath>
#include <cstdio>

namespace vk::mapa {

namespace {

int Arredonda(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

PosicaoSonda PosicaoDoPonteiro(const Sessao &sessao, int X, int Y, double escala)
{
    // The centre is scaled to the drawn map and the distance is divided back by the scale, so k
    // counts the table's own pixels. Example: centre (200, 150) at scale 2 becomes (400, 300); a
    // pointer at (460, 380) gives dx 60, dy 80, a distance of 100 and k = 50.
    const int a = Arredonda(sessao.CentroX * escala), c = Arredonda(sessao.CentroY * escala);
    // Differences are taken in long long so that their squares cannot overflow int.
    const long long ddx = static_cast<long long>(X) - a, ddy = static_cast<long long>(Y) - c;
    PosicaoSonda p;
    p.k = Arredonda(std::sqrt(static_cast<double>(ddx * ddx + ddy * ddy)) / escala);
    p.meridiano = MeridianoDaDirecao(static_cast<double>(ddx), static_cast<double>(ddy));
    return p;
}

std::string FormataLeitura(double valor)
{
    const double absoluto = std::fabs(valor);
    char texto[64];
    std::snprintf(texto, sizeof texto, "%.2f", absoluto);
    std::string s(texto);
    const auto ponto = s.find('.');
    std::string inteiro = s.substr(0, ponto), resto = s.substr(ponto);
    // A comma goes in every three digits counted from the decimal point: "1234567.89" becomes
    // "1,234,567.89".
    for (int i = static_cast<int>(inteiro.size()) - 3; i > 0; i -= 3) inteiro.insert(static_cast<size_t>(i), ",");
    s = inteiro + resto;
    // A negative value that rounds to "0.00" is shown without brackets.
    return valor < 0 && s != "0.00" ? "(" + s + ")" : s;
}

std::optional<LeituraSonda> LeSonda(Sessao &sessao, int X, int Y, double escala, bool absoluto)
{
    const PosicaoSonda p = PosicaoDoPonteiro(sessao, X, Y, escala);
    if (p.k >= kLimiteSonda) return std::nullopt;
    LeituraSonda l;
    // The table index meridiano - 1 takes the meridian as 1..360; k is below kLimiteSonda (250),
    // inside the 301 radial steps.
    const double P = sessao.Tabela.Dioptria[p.meridiano - 1][p.k];
    const double rho = sessao.Tabela.Raio[p.meridiano - 1][p.k];
    // !(P > 0) also catches NaN. A zero power gives an invalid reading with empty texts and class
    // 0, not nullopt, so the window clears what it shows.
    if (!(P > 0)) return l;
    l.valida = true;
    // Data meridian m is shown as the angle 361 - m: m = 360 reads 1º and m = 1 reads 360º.
    l.Angulo = std::to_string(361 - p.meridiano) + "º";
    l.Dist = FormataLeitura(p.k * sessao.FatorCorrecao) + " mm";
    l.Dioptria = FormataLeitura(P) + " D";
    l.Raio = FormataLeitura(rho) + " mm";
    l.destaque = absoluto ? ClasseAbsoluta(sessao, P) : ClassePadrao(sessao, P);
    return l;
}

// The first five characters of the power text: "43.25 D" gives "43.25" and "1,234.00 D" gives
// "1,234".
std::string Marcacoes::TextoMarca(const LeituraSonda &leitura) { return leitura.Dioptria.substr(0, 5); }

bool Marcacoes::Fixa(int X, int Y, const LeituraSonda &leitura)
{
    if (!leitura.valida) return false;
    x_ = X;
    y_ = Y;
    fixada_ = leitura;
    lista_.push_back(std::to_string(X) + "%" + std::to_string(Y) + "%" + TextoMarca(leitura));
    return true;
}

void Marcacoes::Limpa()
{
    lista_.clear();
    fixada_ = LeituraSonda{};
}

}  // namespace vk::mapa
