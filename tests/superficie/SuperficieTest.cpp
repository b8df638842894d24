// The surface maps checked against the physics of analytic corneas: exam
// ring data made from exact surfaces (spheres, conicoids, a meridional
// toric, a keratoconus cone) and the reference values computed here from
// the surfaces' own formulas, never from the library's results.
#include "Elevacao.h"
#include "ExameAnalitico.h"
#include "Refrativo.h"
#include "SplineMeridiano.h"
#include "Superficie.h"
#include "Zernike.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

using namespace vk::superficie;
using namespace vk::teste;

constexpr double kN = 1.376;

std::unique_ptr<Superficie> Reconstroi(const ExameAnalitico &e, double fator = kFator)
{
    auto s = std::make_unique<Superficie>();
    const auto erro = ReconstroiSuperficie(e.MatAnel1, e.MatAnel2, e.MatAng, fator, *s);
    EXPECT_FALSE(erro.has_value()) << *erro;
    return s;
}

// Simpson's rule of f over [a, b] with n (even) intervals.
double Simpson(const std::function<double(double)> &f, double a, double b, int n = 400)
{
    const double h = (b - a) / n;
    double soma = f(a) + f(b);
    for (int i = 1; i < n; ++i) soma += f(a + i * h) * (i % 2 ? 4 : 2);
    return soma * h / 3;
}

double SagEsfera(double r, double rho) { return r - std::sqrt(r * r - rho * rho); }

// The best-fit sphere of a rotationally symmetric sag over a zone, in the
// same sense as the elevation map (vertical least squares, sphere on the
// axis, area weights), found by golden-section search on the radius.
struct Esfera {
    double raio, apice;
};
Esfera EsferaDeReferencia(const std::function<double(double)> &sag, double raioZona)
{
    const auto apice = [&](double r) {
        return Simpson([&](double p) { return (sag(p) - SagEsfera(r, p)) * p; }, 0, raioZona) /
               (raioZona * raioZona / 2);
    };
    const auto custo = [&](double r) {
        const double z0 = apice(r);
        return Simpson([&](double p) { return std::pow(sag(p) - z0 - SagEsfera(r, p), 2) * p; }, 0, raioZona);
    };
    double a = 6.0, b = 10.0;
    const double g = (std::sqrt(5.0) - 1) / 2;
    for (int i = 0; i < 80; ++i) {
        const double c = b - g * (b - a), d = a + g * (b - a);
        (custo(c) < custo(d) ? b : a) = (custo(c) < custo(d) ? d : c);
    }
    const double r = (a + b) / 2;
    return {r, apice(r)};
}

// Z(4,0) of the wavefront (n - 1) x (surface sag - sphere sag) over a pupil.
double EsfericaAnalitica(const std::function<double(double)> &sag, const Esfera &e, double diametro)
{
    const double rp = diametro / 2;
    return Simpson(
        [&](double u) {
            const double p = u * rp;
            const double w = (kN - 1) * (sag(p) - e.apice - SagEsfera(e.raio, p)) * 1000.0;
            return 2 * w * std::sqrt(5.0) * (6 * std::pow(u, 4) - 6 * u * u + 1) * u;
        },
        0, 1);
}

TEST(Superficie, EsferaTemInstantaneaIgualAAxialElevacaoNulaERefracaoDeSnell)
{
    for (const double r : {6.8, 7.8, 8.6}) {
        SCOPED_TRACE(r);
        const auto exame = GeraExame(Conica(r, 0));
        const auto s = Reconstroi(*exame);
        Elevacao e;
        ASSERT_FALSE(CalculaElevacao(*s, 8.0, e).has_value());
        const TabelaPolar marginal = PotenciaRefrativa(*s, kN, true);
        const TabelaPolar paraxial = PotenciaRefrativa(*s, kN, false);
        double erroK = 0, erroElev = 0, erroSnell = 0, erroParaxial = 0;
        for (int m = 0; m < kMeridianos; ++m) {
            ASSERT_GE(s->Alcance[m], 240);
            for (int k = 0; k <= s->Alcance[m]; ++k) {
                const double rho = k * kFator;
                erroK = std::max(erroK, std::abs(s->Instantanea(m, k) - s->Axial(m, k)));
                erroK = std::max(erroK, std::abs(s->Instantanea(m, k) - 337.5 / r));
                if (rho <= 4.0) erroElev = std::max(erroElev, std::abs(e.Micrometros(m, k)));
                erroParaxial = std::max(erroParaxial, std::abs(paraxial(m, k) - (kN - 1) * 1000 / r));
                if (k == 0) continue;
                const double phi = std::asin(rho / r), phiLinha = std::asin(rho / (r * kN));
                const double snell = 1000 * kN / (rho / std::tan(phi - phiLinha) + SagEsfera(r, rho));
                erroSnell = std::max(erroSnell, std::abs(marginal(m, k) - snell));
            }
        }
        std::printf("esfera R=%.1f: |Kt-Ka| max %.4f D, elevacao max %.3f um, Snell max %.4f D, "
                    "R esfera %.4f mm, Q %.4f\n",
                    r, erroK, erroElev, erroSnell, e.Ajuste.RaioEsfera, e.Ajuste.Q);
        EXPECT_LE(erroK, 0.10);
        EXPECT_LE(erroElev, 0.5);
        EXPECT_LE(erroSnell, 0.05);
        EXPECT_LE(erroParaxial, 0.05);
        EXPECT_NEAR(e.Ajuste.RaioEsfera, r, 0.005);
        EXPECT_NEAR(e.Ajuste.Q, 0.0, 0.05);
        EXPECT_NEAR(e.Ajuste.DiametroUsado, 8.0, 0.021);
        // A sphere's marginal rays focus nearer: positive spherical aberration.
        EXPECT_GT(marginal(0, 200), paraxial(0, 200) + 1.0);
    }
}

TEST(Superficie, ConicoideDaQECurvaturaTangencialEEsfericaDaFormulaDaConica)
{
    struct Caso {
        double r, q;
    };
    for (const Caso c : {Caso{7.8, -0.6}, Caso{7.8, -0.4}, Caso{7.6, -0.2}, Caso{7.8, 0.0}, Caso{8.0, 0.15},
                         Caso{7.8, 0.3}}) {
        SCOPED_TRACE(c.q);
        const auto exame = GeraExame(Conica(c.r, c.q));
        const auto s = Reconstroi(*exame);
        Elevacao e;
        ASSERT_FALSE(CalculaElevacao(*s, 8.0, e).has_value());
        // Tangential radius of a conic: r_t = r_s^3 / R^2, r_s^2 = R^2 - Q rho^2.
        // Over the whole zone the rings cover (the last ring at 4.83 mm),
        // where the stored powers' 0.01 D steps weigh most on the derivative.
        double erroK[3] = {0, 0, 0};  // up to 3.5 mm, 3.5 to 4.5 mm, beyond
        for (int m = 0; m < kMeridianos; ++m) {
            ASSERT_GE(s->Alcance[m], 241);
            for (int k = 0; k <= s->Alcance[m]; ++k) {
                const double rho = k * kFator;
                const double rs = std::sqrt(c.r * c.r - c.q * rho * rho);
                const double erro = std::abs(s->Instantanea(m, k) - 337.5 * c.r * c.r / (rs * rs * rs));
                double &faixa = erroK[rho <= 3.5 ? 0 : (rho <= 4.5 ? 1 : 2)];
                faixa = std::max(faixa, erro);
            }
        }
        const auto sag = [&](double p) { return SagConica(c.r, c.q, p); };
        const Esfera referencia = EsferaDeReferencia(sag, 4.0);
        double erroZ40[2];
        for (int i = 0; i < 2; ++i) {
            const double diametro = i == 0 ? 6.0 : 4.0;
            Aberracoes a;
            ASSERT_FALSE(CalculaAberracoes(*s, e, diametro, kN, a).has_value());
            erroZ40[i] = a.Esferica - EsfericaAnalitica(sag, referencia, diametro);
            EXPECT_NEAR(a.Esferica, EsfericaAnalitica(sag, referencia, diametro), 0.02) << diametro;
            // A conic has no coma, and little beyond spherical aberration.
            EXPECT_LT(a.Coma, 0.01);
        }
        std::printf("conica R=%.1f Q=%+.2f: Q medido %+.4f (erro %+.4f), |Kt - tangencial| max %.4f D ate 3.5 mm, "
                    "%.4f D de 3.5 a 4.5 mm, %.4f D de 4.5 a 4.82 mm, Z(4,0) erro %+.4f um (6 mm) %+.4f um (4 mm), R esfera %.4f (ref %.4f)\n",
                    c.r, c.q, e.Ajuste.Q, e.Ajuste.Q - c.q, erroK[0], erroK[1], erroK[2], erroZ40[0], erroZ40[1],
                    e.Ajuste.RaioEsfera, referencia.raio);
        EXPECT_NEAR(e.Ajuste.Q, c.q, 0.05);
        EXPECT_NEAR(e.Ajuste.RaioConica, c.r, 0.02);
        EXPECT_LE(std::max({erroK[0], erroK[1], erroK[2]}), 0.15);
        EXPECT_NEAR(e.Ajuste.RaioEsfera, referencia.raio, 0.02);
    }
}

// A meridional toric: every meridian a circle, of curvature c(theta) =
// cm + (dc / 2) cos 2 (theta - flat axis). Its elevation against any
// sphere is a saddle: the cos 2 theta part of -sag.
TEST(Superficie, ToricaMostraASelaNoEixoENaAmplitudeCertos)
{
    struct Caso {
        double rPlano, rCurvo, eixoPlanoGraus;
    };
    for (const Caso c : {Caso{7.9, 7.6, 0}, Caso{7.9, 7.6, 90}, Caso{8.0, 7.5, 30}, Caso{7.8, 7.3, 135}}) {
        SCOPED_TRACE(c.eixoPlanoGraus);
        const double eixo = c.eixoPlanoGraus * kPi / 180;
        const double cm = (1 / c.rPlano + 1 / c.rCurvo) / 2, dc = 1 / c.rCurvo - 1 / c.rPlano;
        const auto raio = [=](double theta) { return 1 / (cm - dc / 2 * std::cos(2 * (theta - eixo))); };
        SuperficieAnalitica toro{
            [=](double x, double y) { return SagEsfera(raio(std::atan2(y, x)), std::hypot(x, y)); },
            [=](double x, double y, double &gx, double &gy) {
                const double rho = std::hypot(x, y), r = raio(std::atan2(y, x));
                const double t = 1 / std::sqrt(r * r - rho * rho);
                gx = t * x;
                gy = t * y;
            }};
        const auto s = Reconstroi(*GeraExame(toro));
        Elevacao e;
        ASSERT_FALSE(CalculaElevacao(*s, 8.0, e).has_value());
        // cos 2 theta and sin 2 theta parts of the elevation at 4 mm.
        const int k = 200;
        double a = 0, b = 0, refA = 0, refB = 0;
        for (int m = 0; m < kMeridianos; ++m) {
            const double theta = (360.0 - (m + 1)) * kPi / 180;
            a += e.Micrometros(m, k) * std::cos(2 * theta) / 180;
            b += e.Micrometros(m, k) * std::sin(2 * theta) / 180;
            const double ref = -SagEsfera(raio(theta), k * kFator) * 1000;
            refA += ref * std::cos(2 * theta) / 180;
            refB += ref * std::sin(2 * theta) / 180;
        }
        const double amplitude = std::hypot(a, b), refAmplitude = std::hypot(refA, refB);
        // The elevation is highest along the flat meridian.
        double eixoMedido = std::atan2(b, a) / 2 * 180 / kPi;
        if (eixoMedido < 0) eixoMedido += 180;
        double erroEixo = std::abs(eixoMedido - c.eixoPlanoGraus);
        erroEixo = std::min(erroEixo, 180 - erroEixo);
        std::printf("torica %.1f/%.1f eixo %3.0f: amplitude %.3f um (analitica %.3f, erro %+.2f%%), eixo %.2f "
                    "(erro %.2f graus)\n",
                    c.rPlano, c.rCurvo, c.eixoPlanoGraus, amplitude, refAmplitude,
                    100 * (amplitude / refAmplitude - 1), eixoMedido, erroEixo);
        EXPECT_NEAR(amplitude, refAmplitude, 0.10 * refAmplitude);
        EXPECT_LE(erroEixo, 2.0);
    }
}

// A cone: a Gaussian protrusion 20 µm high and 0.8 mm wide, 1.2 mm below
// the vertex on a prolate base.
TEST(Superficie, ConeTemMaximoInstantaneoNoApiceAxialDeslocadoParaForaEComaParaOCone)
{
    struct Caso {
        double x0, y0;
    };
    for (const Caso c : {Caso{0.0, -1.2}, Caso{0.9, -0.9}, Caso{-1.5, 0.3}}) {
        SCOPED_TRACE(c.y0);
        constexpr double h = 0.020, sigma = 0.8, rBase = 7.6, qBase = -0.2;
        const auto bossa = [=](double x, double y) {
            return h * std::exp(-((x - c.x0) * (x - c.x0) + (y - c.y0) * (y - c.y0)) / (2 * sigma * sigma));
        };
        const SuperficieAnalitica base = Conica(rBase, qBase);
        // The instrument's axis meets the cornea where its normal lies along
        // the axis (the vertex): the cone's tilt there is taken out by a plane.
        const double inclX = -bossa(0, 0) * c.x0 / (sigma * sigma), inclY = -bossa(0, 0) * c.y0 / (sigma * sigma);
        SuperficieAnalitica cone{[=](double x, double y) {
                                     return base.sag(x, y) - bossa(x, y) - inclX * x - inclY * y;
                                 },
                                 [=](double x, double y, double &gx, double &gy) {
                                     base.gradiente(x, y, gx, gy);
                                     const double g = bossa(x, y) / (sigma * sigma);
                                     gx += g * (x - c.x0) - inclX;
                                     gy += g * (y - c.y0) - inclY;
                                 }};
        const auto s = Reconstroi(*GeraExame(cone));
        // Maximum of each map within 3.5 mm of the vertex.
        const auto maximo = [&](const TabelaPolar &t, double &x, double &y) {
            double melhor = -1e9;
            for (int m = 0; m < kMeridianos; ++m)
                for (int k = 1; k <= std::min(175, s->Alcance[m]); ++k)
                    if (t(m, k) > melhor) {
                        melhor = t(m, k);
                        const double a = (m + 1) * kPi / 180;
                        x = k * kFator * std::cos(a);
                        y = -k * kFator * std::sin(a);
                    }
        };
        double xi = 0, yi = 0, xa = 0, ya = 0;
        maximo(s->Instantanea, xi, yi);
        maximo(s->Axial, xa, ya);
        const double distanciaApice = std::hypot(xi - c.x0, yi - c.y0);
        const double raioApice = std::hypot(c.x0, c.y0);
        Elevacao e;
        ASSERT_FALSE(CalculaElevacao(*s, 8.0, e).has_value());
        Aberracoes a;
        ASSERT_FALSE(CalculaAberracoes(*s, e, 6.0, kN, a).has_value());
        double direcaoCone = std::atan2(c.y0, c.x0) * 180 / kPi;
        if (direcaoCone < 0) direcaoCone += 360;
        double erroComa = std::abs(a.EixoComa - direcaoCone);
        erroComa = std::min(erroComa, 360 - erroComa);
        std::printf("cone em (%.1f, %.1f): maximo instantaneo a %.3f mm do apice; maximo axial a %.2f mm do "
                    "centro (apice a %.2f); coma %.3f um eixo %.1f (cone %.1f, erro %.1f graus)\n",
                    c.x0, c.y0, distanciaApice, std::hypot(xa, ya), raioApice, a.Coma, a.EixoComa, direcaoCone,
                    erroComa);
        EXPECT_LE(distanciaApice, 0.3);
        EXPECT_GT(std::hypot(xa, ya), raioApice + 0.2);
        EXPECT_GT(a.Coma, 0.1);
        EXPECT_LE(erroComa, 20.0);
        // An inferior cone: negative vertical coma.
        if (c.x0 == 0) {
            EXPECT_LT(a.Coeficientes[kIndiceComaVertical], 0);
        }
    }
}

// The smoothing of the slope knots: the rounded knots of a conic move
// toward the true profile, each by about its own rounding (the weighted
// residual sum equals the number of rings), the exact apex not at all;
// knots that cannot be smoothed are refused.
TEST(Superficie, SuavizacaoDosNosFicaNoArredondamentoEAproximaOPerfilVerdadeiro)
{
    const double r = 7.8, q = 0.3;
    std::vector<double> x{0.0}, y{0.0}, verdadeiro{0.0}, desvio{0.0};
    for (int j = 0; j < VK_PONTOS_ANEL; ++j) {
        const double rho = AlturaAnel(j), t = InclinacaoConica(r, q, rho);
        const double seno = t / std::sqrt(1 + t * t);
        x.push_back(rho);
        verdadeiro.push_back(seno);
        y.push_back(DuasCasas(337.5 * seno / rho) * rho / 337.5);
        desvio.push_back(rho * 0.01 / std::sqrt(12.0) / 337.5);
    }
    std::vector<double> ajustados;
    ASSERT_TRUE(SplineMeridiano::Suaviza(x, y, desvio, ajustados));
    ASSERT_EQ(ajustados.size(), x.size());
    EXPECT_EQ(ajustados[0], 0.0);
    double qui2 = 0, erroAntes = 0, erroDepois = 0;
    for (size_t j = 1; j < x.size(); ++j) {
        qui2 += std::pow((ajustados[j] - y[j]) / desvio[j], 2);
        erroAntes += std::pow((y[j] - verdadeiro[j]) / desvio[j], 2);
        erroDepois += std::pow((ajustados[j] - verdadeiro[j]) / desvio[j], 2);
    }
    EXPECT_NEAR(qui2, VK_PONTOS_ANEL, 0.05 * VK_PONTOS_ANEL);
    EXPECT_LT(erroDepois, erroAntes);

    const auto recusa = [&](std::vector<double> xs, std::vector<double> ys, std::vector<double> ds) {
        std::vector<double> saida;
        return !SplineMeridiano::Suaviza(xs, ys, ds, saida);
    };
    EXPECT_TRUE(recusa({0, 1}, {0, 1}, {0, 0.1}));                          // two knots
    EXPECT_TRUE(recusa({0, 1, 1, 2}, {0, 1, 1, 2}, {0, 0.1, 0.1, 0.1}));   // not increasing
    EXPECT_TRUE(recusa({0, 1, 2}, {0, std::nan(""), 2}, {0, 0.1, 0.1}));  // not a number
    EXPECT_TRUE(recusa({0, 1, 2}, {0, 1, 2}, {0, -0.1, 0.1}));            // negative deviation
}

TEST(Superficie, ZernikeOrdemOSAENormalizacaoUnitaria)
{
    struct Caso {
        int j, n, m;
    };
    for (const Caso c : {Caso{0, 0, 0}, Caso{1, 1, -1}, Caso{2, 1, 1}, Caso{4, 2, 0}, Caso{7, 3, -1},
                         Caso{8, 3, 1}, Caso{12, 4, 0}, Caso{24, 6, 0}, Caso{27, 6, 6}}) {
        const OrdemFrequencia o = OrdemDoIndice(c.j);
        EXPECT_EQ(o.n, c.n) << c.j;
        EXPECT_EQ(o.m, c.m) << c.j;
    }
    // Orthonormal over the unit disk: (1/pi) integral Zi Zj dA = delta_ij.
    for (const auto &[i, j] : {std::pair{4, 4}, std::pair{12, 12}, std::pair{7, 7}, std::pair{4, 12},
                              std::pair{7, 8}, std::pair{24, 12}, std::pair{27, 27}}) {
        const double integral = Simpson(
            [&](double u) {
                return Simpson([&](double t) { return Zernike(i, u, t) * Zernike(j, u, t) * u; }, 0, 2 * kPi, 200);
            },
            0, 1, 200) / kPi;
        EXPECT_NEAR(integral, i == j ? 1.0 : 0.0, 1e-6) << i << " " << j;
    }
    EXPECT_NEAR(Zernike(12, 1.0, 0.3), std::sqrt(5.0), 1e-12);  // sqrt(5) (6 - 6 + 1) at the rim
    // A meridian's polynomial gives the same wavefront as the terms summed.
    Aberracoes a;
    a.Diametro = 6;
    for (int j = 0; j < kTermosZernike; ++j) a.Coeficientes[j] = 0.01 * (j % 7) - 0.02;
    for (const double theta : {0.0, 0.7, 2.5, 4.4}) {
        const auto p = FrenteDeOndaNoMeridiano(a, theta, true);
        for (const double u : {0.0, 0.3, 0.9}) {
            double w = 0;
            for (int i = 6; i >= 0; --i) w = w * u + p[i];
            EXPECT_NEAR(w, FrenteDeOnda(a, 3 * u * std::cos(theta), 3 * u * std::sin(theta), true), 1e-12);
        }
    }
}

TEST(Superficie, ExamesQueNaoDaoSuperficieDizemPorQue)
{
    const auto bom = GeraExame(Conica(7.8, -0.2));
    struct Caso {
        const char *nome;
        std::function<void(ExameAnalitico &, double &)> estraga;
        const char *trecho;
    };
    const Caso casos[] = {
        {"fator zero", [](ExameAnalitico &, double &f) { f = 0; }, "fator de correção"},
        {"fator NaN", [](ExameAnalitico &, double &f) { f = std::nan(""); }, "fator de correção"},
        {"sem anéis",
         [](ExameAnalitico &e, double &) { std::fill(std::begin(e.MatAng), std::end(e.MatAng), -1); },
         "anéis suficientes"},
        {"dois anéis",
         [](ExameAnalitico &e, double &) { std::fill(std::begin(e.MatAng), std::end(e.MatAng), 1); },
         "anéis suficientes"},
        {"potências NaN",
         [](ExameAnalitico &e, double &) {
             for (auto &linha : e.MatAnel1) linha[0] = std::nan("");
         },
         "anéis suficientes"},
        {"distâncias iguais",
         [](ExameAnalitico &e, double &) {
             for (auto &linha : e.MatAnel2) std::fill(std::begin(linha), std::end(linha), 50.0);
         },
         "anéis suficientes"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        ExameAnalitico e = *bom;
        double fator = kFator;
        c.estraga(e, fator);
        Superficie s;
        const auto erro = ReconstroiSuperficie(e.MatAnel1, e.MatAnel2, e.MatAng, fator, s);
        ASSERT_TRUE(erro.has_value());
        EXPECT_NE(erro->find(c.trecho), std::string::npos) << *erro;
    }
}

TEST(Superficie, ZonaMenorQue3mmNaoDaElevacaoEPupilaDescobertaNaoDaAberracoes)
{
    auto curto = GeraExame(Conica(7.8, 0));
    // Rings only up to 1.19 mm: four rings.
    std::fill(std::begin(curto->MatAng), std::end(curto->MatAng), 3);
    Superficie s;
    ASSERT_FALSE(ReconstroiSuperficie(curto->MatAnel1, curto->MatAnel2, curto->MatAng, kFator, s).has_value());
    Elevacao e;
    ASSERT_TRUE(CalculaElevacao(s, 8.0, e).has_value());

    auto medio = GeraExame(Conica(7.8, 0));
    std::fill(std::begin(medio->MatAng), std::end(medio->MatAng), 8);  // up to 2.59 mm
    ASSERT_FALSE(ReconstroiSuperficie(medio->MatAnel1, medio->MatAnel2, medio->MatAng, kFator, s).has_value());
    ASSERT_FALSE(CalculaElevacao(s, 8.0, e).has_value());
    EXPECT_NEAR(e.Ajuste.DiametroUsado, 5.18, 0.03);
    Aberracoes a;
    EXPECT_FALSE(CalculaAberracoes(s, e, 4.0, kN, a).has_value());
    const auto erro = CalculaAberracoes(s, e, 6.0, kN, a);
    ASSERT_TRUE(erro.has_value());
    EXPECT_NE(erro->find("6 mm"), std::string::npos);
}

}  // namespace
