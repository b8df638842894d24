/*
 * Evaluates model corneas and reads them from text. sagita gives depth and gradient of a rotated
 * biconic base minus Gaussian bumps; InterpretaSuperficie splits a '+'-joined description (first
 * part the base, later parts bumps, decentration and camera settings) and then checks ranges;
 * ModeloEsferaCalibracao builds such text for a pupil-less sphere, and DescreveSuperficie turns a
 * Superficie back into one line.
 */
#include "Superficie.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <sstream>

namespace vk::instrumento {

bool Superficie::sagita(double x, double y, double &s, double &sx, double &sy) const
{
    // Rotating by the axis angle puts raio1 along x' and raio2 along y', so one biconic formula
    // serves sphere, conicoid and toric.
    const double a = eixo * std::numbers::pi / 180.0;
    const double ca = std::cos(a), sa = std::sin(a);
    const double xl = x * ca + y * sa;
    const double yl = -x * sa + y * ca;
    const double c1 = 1.0 / raio1, c2 = 1.0 / raio2;
    const double k1 = 1.0 + asfericidade;
    const double n = c1 * xl * xl + c2 * yl * yl;
    const double m = c1 * c1 * xl * xl + c2 * c2 * yl * yl;
    const double dentro = 1.0 - k1 * m;
    // Past the conicoid's edge the root is imaginary; the margin also keeps raiz off zero, which
    // divides the derivative terms below.
    if (dentro <= 1e-9) return false;
    const double raiz = std::sqrt(dentro);
    const double den = 1.0 + raiz;
    // Sphere R 7.8, Q 0 at x' = 1: n = 0.1282, m = 0.01644, root 0.99175, s = 0.1282 / 1.99175 =
    // 0.0644 mm, matching R - sqrt(R^2 - 1).
    s = n / den;
    // d(sag)/dx' and d(sag)/dy' of the biconic, then back to x, y.
    const double dRaizX = -k1 * c1 * c1 * xl / raiz;
    const double dRaizY = -k1 * c2 * c2 * yl / raiz;
    const double sxl = (2 * c1 * xl * den - n * dRaizX) / (den * den);
    const double syl = (2 * c2 * yl * den - n * dRaizY) / (den * den);
    // Inverse rotation: d/dx takes cos a through x' and -sin a through y'.
    sx = sxl * ca - syl * sa;
    sy = sxl * sa + syl * ca;
    // Bumps sit in world coordinates, not the rotated frame; each lowers the depth, and d(-g)/dx =
    // g dx / w^2 gives the added gradient.
    for (const Bossa &b : bossas) {
        const double dx = x - b.x, dy = y - b.y;
        const double w2 = b.largura * b.largura;
        const double g = b.altura * std::exp(-(dx * dx + dy * dy) / (2 * w2));
        s -= g;
        sx += g * dx / w2;
        sy += g * dy / w2;
    }
    return true;
}

namespace {

// An item counts only if from_chars consumes all of it as a finite number, so spaces or a ','
// decimal fail the whole list; an empty list gives no numbers with ok true, which the size checks
// then reject.
std::vector<double> numeros(const std::string &lista, bool &ok)
{
    std::vector<double> v;
    ok = true;
    std::stringstream ss(lista);
    std::string item;
    while (std::getline(ss, item, ',')) {
        double x = 0;
        const auto [fim, erro] = std::from_chars(item.data(), item.data() + item.size(), x);
        if (item.empty() || erro != std::errc() || fim != item.data() + item.size() || !std::isfinite(x)) {
            ok = false;
            return {};
        }
        v.push_back(x);
    }
    return v;
}

bool raioPlausivel(double r) { return r >= 5.0 && r <= 14.0; }

}  // namespace

std::optional<Cena> InterpretaSuperficie(const std::string &texto, std::string *erro)
{
    auto falha = [&](const std::string &m) -> std::optional<Cena> {
        if (erro) *erro = m;
        return std::nullopt;
    };
    Cena cena;
    std::stringstream partes(texto);
    std::string parte;
    bool primeira = true;
    // Only '+' separates parts, so minus signs survive: "ceratocone:7.5,0.05,1,0,-1+desc:0.5,0"
    // gives radius 7.5 mm, a 0.05 mm bump of width 1 mm at (0, -1) and 0.5 mm decentration in x.
    while (std::getline(partes, parte, '+')) {
        const auto doisPontos = parte.find(':');
        if (doisPontos == std::string::npos) return falha("falta ':' em \"" + parte + "\"");
        const std::string tipo = parte.substr(0, doisPontos);
        bool ok = false;
        const auto v = numeros(parte.substr(doisPontos + 1), ok);
        if (!ok) return falha("números inválidos em \"" + parte + "\"");
        Superficie &s = cena.superficie;
        // Only the first part may set the base; a base name later falls to the unknown-part error.
        if (primeira) {
            if (tipo == "esfera" && v.size() == 1) {
                s.raio1 = s.raio2 = v[0];
            } else if (tipo == "conica" && v.size() == 2) {
                s.raio1 = s.raio2 = v[0];
                s.asfericidade = v[1];
            } else if (tipo == "torica" && v.size() == 3) {
                s.raio1 = v[0];
                s.raio2 = v[1];
                s.eixo = v[2];
            } else if (tipo == "ceratocone" && v.size() == 5) {
                s.raio1 = s.raio2 = v[0];
                s.bossas.push_back({v[1], v[2], v[3], v[4]});
            } else {
                return falha("superfície desconhecida: \"" + parte + "\"");
            }
            if (!raioPlausivel(s.raio1) || !raioPlausivel(s.raio2)) return falha("raio fora de 5 a 14 mm");
            if (s.asfericidade < -3 || s.asfericidade > 3) return falha("asfericidade fora de -3 a 3");
            primeira = false;
        } else if (tipo == "bossa" && v.size() == 4) {
            s.bossas.push_back({v[0], v[1], v[2], v[3]});
        } else if (tipo == "desc" && v.size() == 2) {
            cena.descentracaoX = v[0];
            cena.descentracaoY = v[1];
        } else if (tipo == "pupila" && v.size() == 1 && v[0] >= 0 && v[0] <= 9) {
            // The text gives a diameter and the scene stores a radius; 0 removes the pupil.
            cena.raioPupila = v[0] / 2;
        } else if (tipo == "desfoque" && v.size() == 1 && v[0] >= 0 && v[0] <= 6) {
            cena.desfoque = v[0];
        } else if (tipo == "ruido" && v.size() == 1 && v[0] >= 0 && v[0] <= 80) {
            cena.ruido = v[0];
        } else if (tipo == "contraste" && v.size() == 1 && v[0] >= 0 && v[0] <= 200) {
            cena.contraste = v[0];
        } else {
            return falha("parte desconhecida: \"" + parte + "\"");
        }
    }
    if (primeira) return falha("superfície vazia");
    // Checked after all parts so the ceratocone's own bump meets the same limits as '+bossa' ones.
    for (const Bossa &b : cena.superficie.bossas)
        if (b.largura < 0.1 || b.largura > 5 || std::abs(b.altura) > 0.2) return falha("bossa fora dos limites");
    if (std::abs(cena.descentracaoX) > 3 || std::abs(cena.descentracaoY) > 3) return falha("descentração acima de 3 mm");
    return cena;
}

std::string ModeloEsferaCalibracao(const std::string &raio)
{
    return "esfera:" + raio + "+pupila:0";
}

std::string DescreveSuperficie(const Superficie &s)
{
    char texto[160];
    // Exact equality picks the kind; a toric line omits asphericity, and bump lines omit width.
    if (s.raio1 == s.raio2 && s.asfericidade == 0)
        std::snprintf(texto, sizeof texto, "Esfera R %.2f mm", s.raio1);
    else if (s.raio1 == s.raio2)
        std::snprintf(texto, sizeof texto, "Cônica R %.2f mm Q %.2f", s.raio1, s.asfericidade);
    else
        std::snprintf(texto, sizeof texto, "Tórica R %.2f / %.2f mm eixo %.0f", s.raio1, s.raio2, s.eixo);
    std::string r = texto;
    for (const Bossa &b : s.bossas) {
        std::snprintf(texto, sizeof texto, " + cone %.3f mm (%.2f; %.2f)", b.altura, b.x, b.y);
        r += texto;
    }
    return r;
}

}  // namespace vk::instrumento
