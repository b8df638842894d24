// What a clinician reads, against the exact answer from the model surface:
// every power the instrument delivers, and the map core's simulated
// keratometry over it, for spheres, torics, keratoconus and hard pictures
// (blur, decentration, noise, low contrast). A picture the instrument
// cannot read within the case's tolerance must be refused, with a reason.
#include "Cenas.h"
#include "Coeficientes.h"
#include "Processamento.h"
#include "Verdade.h"

#include "Ceratometria.h"
#include "Curvatura.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <tuple>
#include <unistd.h>
#include <vector>

using namespace vk::instrumento;
using vk::instrumento::teste::CalculaVerdade;
using vk::instrumento::teste::Verdade;

namespace {

constexpr double kFator = 0.024;

struct Simk {
    bool valido = false;
    double curvo = 0, plano = 0, cilindro = 0;
    int eixo = 0;
};

// The map core's simulated keratometry of one zone over the matrices.
Simk SimkDe(const double (&anel1)[360][kPontosAnel], const double (&anel2)[360][kPontosAnel], const int (&ang)[360],
            double raioZona)
{
    auto s = std::make_unique<vk::mapa::Sessao>();
    std::memcpy(s->MatAnel1, anel1, sizeof s->MatAnel1);
    std::memcpy(s->MatAnel2, anel2, sizeof s->MatAnel2);
    std::memcpy(s->MatAng, ang, sizeof s->MatAng);
    s->FatorCorrecao = kFator;
    vk::mapa::InterpolaMeridianos(*s, 1.0);
    const auto k = vk::mapa::CeratometriaSimulada(s->Tabela, raioZona, kFator);
    return {k.Valido, k.KCurvo, k.KPlano, k.DeltaDioptria, k.EixoCurvo};
}

struct Erros {
    int pontos = 0, semVerdade = 0;
    double maximo = 0, p99 = 0, dentro05 = 0, dentro10 = 0;
    double maximoCentro = 0, maximoPrimeiro = 0, maximoDemais = 0;  // point 0, ring 0, rings 1..15
};

Erros Compara(const Resultado &r, const Verdade &v)
{
    Erros e;
    std::vector<double> todos;
    for (int m = 0; m < kMeridianos; ++m)
        for (int j = 0; j <= r.matAng[m]; ++j) {
            if (j > v.matAng[m]) {
                ++e.semVerdade;
                continue;
            }
            const double d = std::abs(r.matAnel1[m][j] - v.matAnel1[m][j]);
            todos.push_back(d);
            (j == 0 ? e.maximoCentro : j == 1 ? e.maximoPrimeiro : e.maximoDemais) =
                std::max(d, j == 0 ? e.maximoCentro : j == 1 ? e.maximoPrimeiro : e.maximoDemais);
        }
    e.pontos = static_cast<int>(todos.size());
    if (todos.empty()) return e;
    std::sort(todos.begin(), todos.end());
    e.maximo = todos.back();
    e.p99 = todos[std::min(todos.size() - 1, todos.size() * 99 / 100)];
    e.dentro05 = static_cast<double>(std::upper_bound(todos.begin(), todos.end(), 0.05) - todos.begin()) / todos.size();
    e.dentro10 = static_cast<double>(std::upper_bound(todos.begin(), todos.end(), 0.10) - todos.begin()) / todos.size();
    return e;
}

int DiferencaEixo(int a, int b)
{
    const int d = std::abs(a - b) % 180;
    return std::min(d, 180 - d);
}

// What a case must show. Points: a share `fracao` of them within
// `tolerancia` D, none beyond `maximo`; the innermost ring and the centre
// have their own bounds. SimK (3 mm): each K within `simk` D, the cylinder
// within the larger of `cilindroRelativo` and `simk`, the axis within
// `eixo` degrees; 5 and 7 mm cylinders within `cilindroZonas`.
struct Criterio {
    double tolerancia = 0.10, fracao = 0.95, maximo = 0.25;
    double maximoPrimeiro = 0, maximoCentro = 0;  // 0: as `maximo`
    double simk = 0.10, cilindroRelativo = 0, cilindroZonas = 0;
    int eixo = 0;  // 0: not checked (no astigmatism to speak of)
    int eixoCurvo = 0;  // the model's steep axis (displayed degrees)
    // The bias of the innermost ring and of the centre: their error's mean
    // over the meridians within this (0: not checked).
    double mediaPrimeiro = 0;
};

enum class Leitura { Le, LeOuRecusa, Recusa };

struct Caso {
    std::string modelo;
    Criterio criterio;
    Leitura leitura = Leitura::Le;
    bool calibrada = true;
    const char *motivo = nullptr;  // part of the reason a refusal or a warning must give
    unsigned semente = 7;
    bool aviso = false;  // the reading must warn: a sector not read, or why it may be off
};

class Medidas : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        pasta_ = std::filesystem::temp_directory_path() / ("vk_medidas_" + std::to_string(::getpid()));
        std::filesystem::create_directories(pasta_);
        const char *raios[4] = {"7.73", "8.05", "8.34", "8.91"};
        for (int e = 0; e < 4; ++e) {
            const auto texto = TextoEsfera(teste::Renderizada(ModeloEsferaCalibracao(raios[e]), 100 + e),
                                           std::stod(raios[e]), kFator);
            ASSERT_TRUE(texto) << raios[e];
            std::ofstream(pasta_ / (std::to_string(e + 1) + ".txt"), std::ios::binary) << *texto;
        }
        ASSERT_FALSE(vk::CalculaCoeficientes(pasta_));
        auto c = LeCoeficientes(pasta_ / "Coef.txt");
        ASSERT_TRUE(c);
        coeficientes_ = *c;
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(pasta_); }

    static void Verifica(const Caso &c)
    {
        SCOPED_TRACE(c.modelo);
        auto cena = InterpretaSuperficie(c.modelo);
        ASSERT_TRUE(cena);
        cena->semente = c.semente;
        std::string motivo;
        const auto r =
            ProcessaFrontal(RenderizaFrontal(*cena), kFator, c.calibrada ? &coeficientes_ : nullptr, &motivo);
        if (!r) {
            std::printf("[ medida ] %-52s recusada: %s\n", c.modelo.c_str(), motivo.c_str());
            EXPECT_NE(c.leitura, Leitura::Le) << motivo;
            EXPECT_FALSE(motivo.empty());
            if (c.motivo) {
                EXPECT_NE(motivo.find(c.motivo), std::string::npos) << motivo;
            }
            return;
        }
        EXPECT_NE(c.leitura, Leitura::Recusa) << "read a picture it should refuse";
        if (!r->aviso.empty()) std::printf("[ medida ] %-52s aviso: %s\n", c.modelo.c_str(), r->aviso.c_str());
        EXPECT_EQ(r->aviso.empty(), !c.aviso) << r->aviso;
        if (c.aviso && c.motivo) {
            EXPECT_NE(r->aviso.find(c.motivo), std::string::npos) << r->aviso;
        }
        const auto v = std::make_unique<Verdade>(CalculaVerdade(*cena));
        const Erros e = Compara(*r, *v);
        const Simk medida = SimkDe(r->matAnel1, r->matAnel2, r->matAng, 1.5);
        const Simk exata = SimkDe(v->matAnel1, v->matAnel2, v->matAng, 1.5);
        std::printf("[ medida ] %-52s max %.3f p99 %.3f  <=0,05 %5.1f%%  <=0,10 %5.1f%%  centro %.3f anel0 %.3f demais %.3f  "
                    "SimK %.2f/%.2f @%d (exata %.2f/%.2f @%d)\n",
                    c.modelo.c_str(), e.maximo, e.p99, 100 * e.dentro05, 100 * e.dentro10, e.maximoCentro,
                    e.maximoPrimeiro, e.maximoDemais, medida.curvo, medida.plano, medida.eixo, exata.curvo, exata.plano, exata.eixo);
        double medias[kPontosAnel];
        for (int j = 0; j < kPontosAnel; ++j) {
            double soma = 0;
            int n = 0;
            for (int m = 0; m < kMeridianos; ++m)
                if (j <= r->matAng[m] && j <= v->matAng[m]) soma += r->matAnel1[m][j] - v->matAnel1[m][j], ++n;
            medias[j] = n ? soma / n : 0.0;
        }
        if (std::getenv("VK_MEDIDAS_ANEIS")) {
            std::printf("           %s", c.calibrada ? "calibrada:" : "física:   ");
            for (const double media : medias) std::printf(" %+.3f", media);
            std::printf("\n");
        }
        const Criterio &k = c.criterio;
        if (k.mediaPrimeiro > 0) {
            EXPECT_LE(std::abs(medias[0]), k.mediaPrimeiro) << "centre";
            EXPECT_LE(std::abs(medias[1]), k.mediaPrimeiro) << "innermost ring";
        }
        ASSERT_GT(e.pontos, 0);
        // A reading without a word covers the cornea the rings cover: a
        // picture read only near its centre says so.
        if (r->aviso.empty()) {
            int curtos = 0;
            for (int m = 0; m < kMeridianos; ++m)
                if (r->matAng[m] < v->matAng[m] - 1) ++curtos;
            EXPECT_LE(curtos, kMeridianos / 20) << "meridians read short of the rings, without a word";
        }
        EXPECT_LE(e.semVerdade, e.pontos / 100) << "points where the surface images no ring";
        const double fracao = k.tolerancia <= 0.05 ? e.dentro05 : k.tolerancia <= 0.10 ? e.dentro10 : 1.0;
        if (k.tolerancia <= 0.10) {
            EXPECT_GE(fracao, k.fracao);
        }
        EXPECT_LE(e.maximoDemais, k.maximo);
        EXPECT_LE(e.maximoPrimeiro, k.maximoPrimeiro > 0 ? k.maximoPrimeiro : k.maximo);
        EXPECT_LE(e.maximoCentro, k.maximoCentro > 0 ? k.maximoCentro : k.maximo);
        // Keratometry without data across its zone is the sector the warning
        // names.
        if (c.aviso && !medida.valido) return;
        ASSERT_TRUE(medida.valido);
        ASSERT_TRUE(exata.valido);
        EXPECT_NEAR(medida.curvo, exata.curvo, k.simk);
        EXPECT_NEAR(medida.plano, exata.plano, k.simk);
        if (k.cilindroRelativo > 0) {
            EXPECT_NEAR(medida.cilindro, exata.cilindro, std::max(k.simk, k.cilindroRelativo * exata.cilindro));
        }
        if (k.eixo > 0) {
            EXPECT_LE(DiferencaEixo(medida.eixo, k.eixoCurvo), k.eixo);
        }
        if (k.cilindroZonas > 0)
            for (const double zona : {2.5, 3.5}) {
                const Simk m = SimkDe(r->matAnel1, r->matAnel2, r->matAng, zona);
                const Simk x = SimkDe(v->matAnel1, v->matAnel2, v->matAng, zona);
                EXPECT_NEAR(m.cilindro, x.cilindro, k.cilindroZonas * x.cilindro) << "zone " << 2 * zona << " mm";
            }
    }

    static inline std::filesystem::path pasta_;
    static inline Coeficientes coeficientes_;
};

std::string Texto(const char *formato, double a, double b = 0, double c = 0)
{
    char texto[96];
    std::snprintf(texto, sizeof texto, formato, a, b, c);
    return texto;
}

std::vector<Caso> Casos()
{
    std::vector<Caso> casos;
    // Torics: R1 flat along the displayed axis, R2 the steep meridian.
    // The axis against the model's: the power table keeps 0.01 D, so even
    // the exact powers tie over a few degrees about the steep meridian (+-6
    // degrees for 0.5 D).
    for (const double cilindro : {0.5, 2.0, 4.0, 6.0})
        for (const double eixo : {0.0, 30.0, 90.0, 135.0}) {
            const double r1 = 7.9, r2 = 337.5 / (337.5 / r1 + cilindro);
            const int curvo = static_cast<int>(eixo + 90) % 180;
            const Criterio torica{0.10, 0.95, 0.25, 0, 0, 0.06, 0.03, 0.04, cilindro < 1 ? 3 : 1, curvo};
            casos.push_back({Texto("torica:%.4f,%.4f,%.0f", r1, r2, eixo), torica});
        }
    // A strong astigmatism (13.5 D): its outermost ring swings in and out
    // from meridian to meridian, and where a neighbour's ring ended short
    // of a point the slope across the meridians was not taken out there
    // (0.34 D off, without a word). Beyond 15 D the rings' course turns
    // too fast near the steep meridian (16 D: 0.26 D off): the reading
    // says so.
    for (const double eixo : {0.0, 75.0}) {
        const int curvo = static_cast<int>(eixo + 90) % 180;
        casos.push_back({Texto("torica:7.9000,6.0030,%.0f", eixo), {0.10, 0.95, 0.25, 0, 0, 0.06, 0.03, 0.04, 1, curvo}});
    }
    {
        Caso c{"torica:7.9000,5.7475,0", {0.10, 0.95, 0.30}};
        c.aviso = true;
        casos.push_back(c);
    }
    // Spheres with and without a pupil, before and after the calibration:
    // the rings crossing the pupil border read as the others (the edge
    // model keeps the background's step apart from the ring), and the
    // innermost ring reads the same over a pupil (flat) and over an iris
    // (its slope is measured). Uncalibrated every point within 0.10 D and
    // the innermost ring's mean within 0.03 D; calibrated (on the
    // calibrator's balls, with no pupil border to tilt the per-ring lines
    // that 6.5 mm reads far beyond their range), 99 % of the points within
    // 0.05 D.
    // Over an iris the slope measured inside the innermost ring carries
    // about 0.1 grey levels per px of misfit and of the few central pixels'
    // noise: 6.5 mm without a pupil reads that ring 0.035 D low, and its
    // row guards 0.04 D. These pictures put the pattern's centre exactly
    // on a pixel's centre; the same steep spheres a quarter and half a
    // pixel off the grid (decentred 0.006 and 0.012 mm) read to the same
    // bounds.
    Criterio fisica{0.10, 1.0, 0.10, 0, 0, 0.03};
    const Criterio calibrada{0.05, 0.99, 0.10, 0, 0, 0.05};
    for (const double raio : {6.5, 6.8, 7.2, 7.6, 8.0, 8.5, 9.0, 9.5, 10.0})
        for (const double pupila : {0.0, 2.5, 3.5, 5.0}) {
            Criterio semPupila = fisica;
            if (raio == 6.5 && pupila == 0) semPupila.mediaPrimeiro = 0.04;
            casos.push_back({Texto("esfera:%.2f+pupila:%.1f", raio, pupila), semPupila, Leitura::Le, false});
            if (pupila > 0) casos.push_back({Texto("esfera:%.2f+pupila:%.1f", raio, pupila), calibrada});
        }
    for (const double raio : {6.5, 7.2})
        for (const double fora : {0.006, 0.012}) {
            const std::string modelo = Texto("esfera:%.2f+pupila:3.5+desc:%.3f,%.3f", raio, fora, fora == 0.012 ? fora : 0);
            casos.push_back({modelo, fisica, Leitura::Le, false});
            casos.push_back({modelo, calibrada});
        }
    // Blur: the picture's own blur, measured on the innermost ring, sets how
    // far the rings' curvature moved their edges: up to 1.5 px within
    // 0.05 D at 99 % of the points; 2 px every point within 0.10 D (94 %
    // within 0.05 D); 2.5 px and more are refused for their contrast.
    casos.push_back({"esfera:7.8+desfoque:1.0", {0.05, 0.99, 0.10, 0, 0, 0.05}});
    casos.push_back({"esfera:7.8+desfoque:1.5", {0.05, 0.99, 0.10, 0, 0, 0.05}});
    casos.push_back({"esfera:7.8+desfoque:2.0", {0.10, 1.0, 0.10, 0, 0, 0.05}});
    for (const double desfoque : {2.5, 3.0})
        casos.push_back({Texto("esfera:7.8+desfoque:%.1f", desfoque), {}, Leitura::Recusa, true, "contraste"});
    // The narrow innermost rings of a steeper cornea merge sooner: blurred
    // by more than about a quarter of their spacing, a 7.0 mm sphere and a
    // 6 D toric read their innermost ring 0.37 and 0.44 D off, without a
    // word. The reading says the picture is too blurred.
    for (const char *m : {"esfera:7.0+desfoque:2.1", "torica:7.9000,6.9271,90+desfoque:2.1"}) {
        Caso c{m, {0.25, 1.0, 0.25, 0.5, 0.5, 0.25}};
        c.aviso = true;
        c.motivo = "desfocada demais para uma leitura";
        casos.push_back(c);
    }
    // Camera noise makes the measured blur uncertain, and the innermost
    // ring's edges are moved out by it: these pictures, each within the
    // blur's limit and the noise's alone, read that ring 0.27 to 0.6 D off
    // with no more than an unread sector's warning. The seeds are those
    // whose noise drew the blur low.
    for (const auto &[modelo, semente, motivo, anel] :
         {std::tuple{"conica:6.8,-0.6+desfoque:1.5", 3u, "desfocada demais", 0.5},
          std::tuple{"esfera:7.0+desfoque:2.0+ruido:4", 2u, "desfocada demais", 0.6},
          std::tuple{"esfera:7.0+desfoque:1.8+ruido:4", 2u, "desfocada e tem ruído demais", 0.45},
          std::tuple{"torica:7.0,6.3,0+desfoque:1.8+ruido:4", 2u, "desfocada", 0.65}}) {
        Caso c{modelo, {0.25, 1.0, 0.30, anel, anel, 0.25}, Leitura::Le, true, motivo, semente};
        c.aviso = true;
        casos.push_back(c);
    }
    // Decentration: the table is corrected for the reflex's offset from the
    // camera axis, so an eye up to 2.5 mm off reads within 0.10 D; further
    // off it is refused.
    for (const char *m : {"esfera:7.8+desc:0.4,0", "esfera:7.0+desc:0,0.5", "esfera:9.0+desc:-0.35,0.35",
                          "esfera:7.8+desc:0,-0.8", "esfera:7.8+desc:0.57,0.57", "esfera:7.0+desc:-0.8,0",
                          "esfera:9.0+desc:0,0.8", "esfera:7.8+desc:1.2,0", "esfera:7.8+desc:0,-1.5",
                          "esfera:7.8+desc:1.06,1.06", "esfera:7.8+desc:2.5,0", "esfera:7.0+desc:-2.0,1.3",
                          "esfera:7.8+desc:1.5,1.5", "torica:7.9000,7.3861,30+desc:0.6,-0.5"})
        casos.push_back({m, {0.10, 0.95, 0.25}});
    // Off the axis a surface leaning across the meridian (a toric off its
    // principal meridians, a cone's flank) reflects into a ring from a slope
    // that the table's correction, a sphere's, does not cover: a 6 D toric
    // 1.5 mm off read its innermost ring up to 0.19 D off, 98 % of its points
    // within 0.10 D.
    for (const char *m : {"torica:7.9000,6.9271,30+desc:0,-1.5", "torica:7.9000,6.9271,0+desc:0,-1.5",
                          "torica:7.9000,7.1500,60+desc:0,-1.5"})
        casos.push_back({m, {0.10, 0.99, 0.13}});
    for (const char *m : {"esfera:9.0+desc:0,-3", "esfera:7.8+desc:-2.5,-2.5"})
        casos.push_back({m, {}, Leitura::Recusa, true, "o olho não está centrado"});
    // Noise: never a success with a point more than 0.25 D off. Up to 5
    // grey levels every cornea reads within 0.25 D without a word; from 6
    // the reading warns (25 put a sphere's innermost ring 0.44 D off), and
    // from some 30 the picture is refused. A 6 D toric read its innermost
    // ring 0.13 to 0.21 D off under 5 and 0.18 to 0.22 D under 8, in four
    // lobes: the noise kept out the cos 4t terms of that ring's ellipse,
    // which the ellipse's own course now keeps.
    for (const char *m : {"torica:7.9000,6.9271,30+ruido:5", "torica:7.9000,6.9271,90+ruido:5"})
        for (const unsigned semente : {1u, 2u, 3u})
            casos.push_back({m, {0.10, 0.95, 0.10}, Leitura::Le, true, nullptr, semente});
    for (const unsigned semente : {1u, 2u, 3u})
        casos.push_back({"esfera:6.5+ruido:5", {0.25, 1.0, 0.25}, Leitura::Le, true, nullptr, semente});
    for (const unsigned semente : {1u, 2u, 3u}) {
        Caso c{"torica:7.9000,6.9271,30+ruido:8", {0.10, 0.95, 0.10}, Leitura::Le, true, "ruído", semente};
        c.aviso = true;
        casos.push_back(c);
    }
    for (const char *m : {"esfera:7.8+ruido:20", "esfera:7.8+ruido:25", "esfera:7.8+ruido:35", "esfera:7.8+ruido:50"})
        for (const unsigned semente : {1u, 2u, 3u}) {
            Caso c{m, {0.25, 1.0, 0.30}, Leitura::LeOuRecusa, true, "ruído", semente};
            c.aviso = true;
            casos.push_back(c);
        }
    // Low contrast: plainly visible rings are read, all of them (rings of 60
    // grey levels were read only inside the pupil, five rings, without a
    // word: a cone's 3 mm keratometry 0.58 D off); fainter ones are refused
    // for their contrast.
    casos.push_back({"esfera:7.8+contraste:60", {0.10, 1.0, 0.10}});
    // Steep corneas lost their rings at the pupil border on whole sectors
    // (a 6.5 mm sphere 27 short runs; a 6 D toric, beside them, 0.33 D off):
    // they are read all round, the sphere's innermost ring, under the
    // camera's noise counted against those faint rings, within 0.11 D.
    casos.push_back({"esfera:6.5+contraste:60", {0.10, 0.99, 0.10, 0.12}});
    casos.push_back({"torica:7.9000,6.9271,30+contraste:55", {0.10, 0.90, 0.25, 0, 0, 0.10}});
    // Rings of 50 to 61 grey levels on steep corneas and cones, blurred
    // narrow, stood under the edges' bound on most rays of the centre
    // search and were refused as if there were no ring pattern at all. The
    // camera's noise counted against such faint rings is about 5.5 grey
    // levels: within 0.25 D, as any picture under that noise.
    casos.push_back({"esfera:6.5+contraste:55", {0.10, 0.99, 0.25}});
    {
        Caso c{"torica:7.9000,6.9271,30+contraste:50", {0.10, 0.90, 0.25, 0, 0, 0.10}};
        c.aviso = true;  // the camera's noise counted against such faint rings
        casos.push_back(c);
    }
    casos.push_back({"ceratocone:7.7,0.04,1.2,0.7,-0.7+contraste:60", {0.25, 1.0, 0.25, 0.5, 0.5, 0.25}});
    casos.push_back({"esfera:7.8+contraste:45", {}, Leitura::Recusa, true, "contraste"});

    // Keratoconus: heights 0.01 to 0.05 mm, widths 0.6 to 1.2 mm, at the
    // centre and up to 1.5 mm from it, against the exact axial power about
    // the vertex reflex. Ring 0 and the centre (carried from the two
    // innermost rings) within 0.5 D, the other rings within 0.25 D, the
    // 3 mm simulated keratometry within 0.25 D.
    const Criterio cone{0.25, 1.0, 0.25, 0.5, 0.5, 0.25};
    // Off the centre a cone also tilts the surface across the meridians
    // beside it; read as a sphere's tilt, that put its flanks 0.3 D high.
    // Near a narrow cone's apex the power changes fast along the meridian,
    // and a ring's midpoint is not where its edges' mean tilt lies (0.2 D
    // low at 66 D). The innermost ring of a steep cone is drawn to a point
    // toward it, which a plain average over the arc cut off.
    // A small, narrow cone far out tilts the vertex a little and spreads
    // the rings' centres by a tenth of a pixel: taken for a regular
    // cornea's, they put its innermost ring 0.7 D off.
    for (const char *m : {"ceratocone:7.7,0.01,0.8,0,0", "ceratocone:7.7,0.02,1.2,0,0", "ceratocone:7.7,0.05,1.0,0,-1",
                          "ceratocone:7.7,0.01,1.2,1.5,0", "ceratocone:7.7,0.04,1.2,0.7,-0.7",
                          "ceratocone:7.7,0.03,0.8,0,-1", "ceratocone:7.7,0.03,0.8,1,0",
                          "ceratocone:7.7,0.01,0.6,0,-1.5", "ceratocone:7.7,0.01,0.6,1.5,0"})
        casos.push_back({m, cone});
    // A steep, narrow cone changes the power's step from ring to ring by
    // more than 1 D over rings 0-3, and the reading warns that its central
    // powers may be 0.5 D off. The centred ones are read within the bounds
    // all the same, and so is the 0.05 x 0.9 mm cone off the centre; the
    // others are not, and their bounds guard today's level: each was a
    // success without a word before the warning. The pictures are sharp,
    // and the reason given is the cone: the steepest one's narrow innermost
    // rings once read as a blurred picture's, and the operator was told to
    // focus.
    {
        // The two steepest centred ones have innermost rings some 3 px wide
        // and as close: fitted one at a time, each beside its neighbour's
        // fixed tail, they read the picture's blur at 1.49 and 1.61 px
        // where it is 1.32, and their rings beyond the innermost 0.34 and
        // 0.37 D off (the 0.05 mm one's centre 2.3 D, its 3 mm SimK 0.32 D
        // low). The two rings fitted together read the blur.
        for (const char *m :
             {"ceratocone:7.7,0.03,0.6,0,0", "ceratocone:7.7,0.04,0.6,0,0", "ceratocone:7.7,0.05,0.6,0,0"}) {
            Caso c{m, cone};
            c.aviso = true;
            c.motivo = "cone acentuado";
            casos.push_back(c);
        }
        Caso c;
        struct Guarda {
            const char *modelo;
            double demais, primeiro, centro, simk = 0.25;
        };
        // The two 0.02 mm cones' innermost rings read 0.48 and 0.36 D off
        // while a parabola over +-20 degrees of that ring smoothed their
        // flanks; 0.35 and 0.34 D with the quartic.
        for (const Guarda &g : {Guarda{"ceratocone:7.7,0.02,0.6,0,-1", 0.30, 0.37, 0.5},
                                Guarda{"ceratocone:7.7,0.02,0.6,1,0", 0.30, 0.36, 0.5},
                                Guarda{"ceratocone:7.7,0.04,0.8,0,-1", 0.31, 0.5, 0.5},
                                Guarda{"ceratocone:7.7,0.05,0.9,0.7,-0.7", 0.25, 0.5, 0.5}}) {
            c = {g.modelo, {0.25, 1.0, g.demais, g.primeiro, g.centro, g.simk}};
            c.aviso = true;
            c.motivo = "cone acentuado";
            casos.push_back(c);
        }
    }
    // The steepest cone 1.5 mm below the centre stretches its innermost ring
    // beyond the tolerance about the first edges' circle: followed from the
    // neighbouring meridians it is read all round. Its centre reads 0.24 D
    // off (0.63 D while the blur of the ring's pointed side was taken out as
    // a circle's and the centre was carried along r^2 alone), its flank
    // 0.14 D (0.25 D while the slope across the meridians came from +-5 of
    // them), its innermost ring 0.36 D (0.43 D under the parabola alone).
    casos.push_back({"ceratocone:7.7,0.05,0.8,0,-1.5", cone});
    // A cone on an eye off the axis: its flanks lean across the meridians,
    // and read as a sphere's off the axis they were up to 0.32 D off (its
    // innermost ring 0.6 D), without a word.
    for (const char *m : {"ceratocone:7.7,0.03,0.8,1,0+desc:0.8,0", "ceratocone:7.7,0.05,0.8,0,-1.5+desc:0.8,0",
                          "ceratocone:7.7,0.05,1.0,0,-1+desc:-0.6,0.6", "ceratocone:7.7,0.03,0.8,0,-1+desc:0.6,-0.6"})
        casos.push_back({m, cone});
    // Cones 0.6 mm wide near the centre bend the rings' centres beyond the
    // r^2, r^3 growth of the reflex fit, which then takes an r^4 term too:
    // the 0.02 mm cone's reflex is found within 0.035 px (0.18 px with the
    // two terms) and it reads within the bounds (ring 0 0.47 D, 0.25 D
    // beyond), yet it still warns. The 0.05 mm cone's reflex is within
    // 0.04 px (1.1 px before), but even about the exact reflex it reads its
    // innermost ring and its flank about 1 D off: it warns, and these
    // bounds guard today's level.
    {
        Caso c{"ceratocone:7.7,0.02,0.6,-0.5,-0.5", {0.25, 1.0, 0.25, 0.5, 0.5, 0.25}};
        c.aviso = true;
        casos.push_back(c);
        c = {"ceratocone:7.7,0.05,0.6,0,-1.5", {0.25, 1.0, 0.92, 1.2, 1.1, 0.25}};
        c.aviso = true;
        casos.push_back(c);
    }
    // A blurred picture of a cone: the milder ones read within the bounds
    // under 1.5 px of added defocus; steeper ones read their flanks up to
    // 0.37 D off (0.254 D under 1.2 px, whose picture blur of 1.69 px the
    // warning once let through), and the reading says the picture is too
    // blurred for them.
    casos.push_back({"ceratocone:7.7,0.01,1.2,1.5,0+desfoque:1.5", cone});
    // Blurred further, a steep cone's narrow rings merge and too few are
    // read: the picture is refused for its blur (it was "anéis
    // insuficientes na imagem", which sent the operator to the eye's place).
    casos.push_back({"ceratocone:7.7,0.04,0.8,0.27,-0.03+pupila:3.5+desfoque:1.7", {}, Leitura::Recusa, true,
                     "a imagem está desfocada demais"});
    casos.push_back({"ceratocone:7.7,0.04,1.2,0.7,-0.7+desfoque:1.5", cone});
    for (const char *m : {"ceratocone:7.7,0.03,0.8,1,0+desfoque:1.5", "ceratocone:7.7,0.05,1.0,0,-1+desfoque:1.5",
                          "ceratocone:7.7,0.05,1.0,0,-1+desfoque:1.2"}) {
        Caso c{m, {0.25, 1.0, 0.45, 0.5, 0.5, 0.25}};
        c.aviso = true;
        casos.push_back(c);
    }
    // Camera noise on a cone off the centre: the reflex fit carries the
    // rings' noise to the vertex (without the r^4 term a narrow cone's
    // bend calls for: with it, 1.6 D), and the central points read up to
    // 0.7 D off where a sphere reads within 0.22 D. The reading says so;
    // these bounds guard today's level.
    for (const auto &[modelo, semente] : {std::pair{"ceratocone:7.7,0.05,1.0,0,-1+ruido:25", 1u},
                                          std::pair{"ceratocone:7.7,0.05,1.0,0,-1+ruido:25", 2u},
                                          std::pair{"ceratocone:7.7,0.03,0.8,0,-1+ruido:20", 1u}}) {
        Caso c{modelo, {0.25, 1.0, 0.52, 0.9, 0.7, 0.25}, Leitura::Le, true, nullptr, semente};
        c.aviso = true;
        casos.push_back(c);
    }
    // Milder noise, that the rings' scatter cannot tell from a cone's own
    // bends: a mild cone reads within the bounds under 5 grey levels (and
    // up to 12), a steep one goes beyond them from 4 (6 here: rings 1 and
    // beyond 0.37 D off, and the cone 1.5 mm below the centre its innermost
    // ring 0.59 D), and the reading warns of the noise it measured on the
    // picture.
    casos.push_back({"ceratocone:7.7,0.04,1.2,0.7,-0.7+ruido:5", cone});
    for (const auto &[modelo, demais, primeiro] : {std::tuple{"ceratocone:7.7,0.05,1.0,0,-1+ruido:6", 0.37, 0.5},
                                                   std::tuple{"ceratocone:7.7,0.05,0.8,0,-1.5+ruido:6", 0.30, 0.60},
                                                   // Fainter rings carry the camera's own noise as
                                                   // brighter ones carry more: rings of 80 grey
                                                   // levels put a steep cone's flank 0.27 D off.
                                                   std::tuple{"ceratocone:7.7,0.05,1.0,0,-1+contraste:80", 0.28, 0.5}}) {
        Caso c{modelo, {0.25, 1.0, demais, primeiro, 0.5, 0.25}};
        c.aviso = true;
        casos.push_back(c);
    }
    return casos;
}

}  // namespace

// Concentric stripes with no eye behind them: rings, but spaced as no
// cornea reflecting the target spaces them. Sharp stripes also scatter
// between meridians like noise; the spacing is the reason that counts.
TEST(Recusa, ListrasConcentricasSemOlho)
{
    for (const double periodo : {10.0, 14.0, 20.0}) {
        Imagem img(kLargura, kAltura);
        for (int y = 0; y < kAltura; ++y)
            for (int x = 0; x < kLargura; ++x) {
                const double r = std::hypot(x - 320.0, y - 240.0);
                img.at(x, y) = std::fmod(r / periodo, 1.0) > 0.5 ? 190 : 40;
            }
        std::string motivo;
        EXPECT_FALSE(ProcessaFrontal(img, kFator, nullptr, &motivo)) << "period " << periodo;
        EXPECT_EQ(motivo, "o espaçamento dos anéis não é o de uma córnea") << "period " << periodo;
        std::printf("[ medida ] listras de %.0f px: recusadas: %s\n", periodo, motivo.c_str());
    }
}

// What the operator reads of the sectors left unread: where, how wide and
// how far; a faint picture leaving dozens of short runs named them all, a
// message of 2 500 characters in the wizard's box.
TEST(Aviso, SetoresNaoLidosDizemOndeEQuantos)
{
    struct Caso {
        std::vector<std::pair<int, int>> curtos;  // first row, width
        const char *esperado;
    };
    const Caso casos[] = {
        {{}, ""},
        {{{83, 12}, {200, 2}},
         "parte da córnea não foi lida: meridianos 84° a 95° (12°, inferior) lidos só até 1,3 mm do centro (os "
         "demais até 3,1 mm)"},
        {{{358, 4}}, "parte da córnea não foi lida: meridianos 359° a 2° (4°) lidos só até 1,3 mm do centro (os "
                     "demais até 3,1 mm)"},
        {{{10, 4}, {40, 9}, {100, 3}, {150, 12}, {250, 6}, {300, 2}},
         "parte da córnea não foi lida: meridianos 41° a 49° (9°) lidos só até 1,3 mm do centro; meridianos 151° a "
         "162° (12°) lidos só até 1,3 mm do centro; meridianos 251° a 256° (6°, superior) lidos só até 1,3 mm do "
         "centro; e mais 2 setores, 7° ao todo (os demais até 3,1 mm)"},
    };
    for (const Caso &c : casos) {
        auto r = std::make_unique<Resultado>();
        for (int m = 0; m < kMeridianos; ++m) {
            r->matAng[m] = kAneisEntregues;
            for (int j = 1; j <= kAneisEntregues; ++j) r->matAnel2[m][j] = 10.0 + 7.5 * j;
        }
        for (const auto &[inicio, largura] : c.curtos)
            for (int k = 0; k < largura; ++k) r->matAng[(inicio + k) % kMeridianos] = 6;
        EXPECT_EQ(SetoresNaoLidos(*r, kFator), c.esperado);
    }
}

TEST_F(Medidas, CadaLeituraConfereComASuperficieOuARecusaDizPorque)
{
    const char *so = std::getenv("VK_MEDIDAS");  // while tuning: only the models containing it
    for (const Caso &c : Casos())
        if (!so || c.modelo.find(so) != std::string::npos) Verifica(c);
}
