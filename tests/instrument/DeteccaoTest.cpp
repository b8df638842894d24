// What detection delivers beyond accuracy: one value at the vertex, and
// rings that break their course either end their meridian or refuse the
// picture, never read as other rings.
#include "Cenas.h"
#include "Deteccao.h"
#include "Processamento.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace vk::instrumento;
using vk::instrumento::teste::Renderizada;

namespace {

constexpr double kFator = 0.024;

}  // namespace

// At the vertex the power depends on the direction: along a toric's
// principal meridians it is the principal power right into the centre, so
// point 0 of every meridian carries the astigmatism of the innermost ring
// (its a + b cos 2t + c sin 2t), whatever the axis.
TEST(Vertice, CentroGuardaOAstigmatismoEmCadaDirecao)
{
    struct Caso {
        const char *modelo;
        double eixo;  // displayed axis of R1 (the flatter, 7.95 mm)
    };
    for (const Caso c : {Caso{"torica:7.95,7.5,30", 30}, Caso{"torica:7.95,7.5,120", 120}}) {
        const auto r = ProcessaFrontal(Renderizada(c.modelo), kFator, nullptr);
        ASSERT_TRUE(r) << c.modelo;
        for (int m = 0; m < kMeridianos; ++m) {
            if (r->matAng[m] < 1) continue;
            EXPECT_EQ(r->matAnel2[m][0], 0) << c.modelo;
            // Data meridian m + 1 runs clockwise on screen: displayed angle -(m + 1).
            // Uncalibrated: the physical reading alone.
            const double t = (-(m + 1) - c.eixo) * std::numbers::pi / 180;
            const double esperado = 337.5 / 7.95 * std::pow(std::cos(t), 2) + 337.5 / 7.5 * std::pow(std::sin(t), 2);
            EXPECT_NEAR(r->matAnel1[m][0], esperado, 0.2) << c.modelo << " meridiano " << m + 1;
        }
    }
}

// A band of the picture painted over the gap between two rings merges them;
// where it covers a sector the meridians there end before the merge, where
// it covers all of them the picture is refused.
TEST(Consistencia, AneisFundidosEncurtamOuRecusam)
{
    struct Caso {
        const char *nome;
        double de, ate;  // degrees on screen
        double raioInterno, raioExterno;  // px: the gap between rings 3 and 4
        bool lida;
    };
    const Caso casos[] = {
        {"setor de 60 graus", 30, 90, 45.5, 49, true},
        {"setor de 15 graus", 30, 45, 45.5, 49, true},
        {"volta inteira", 0, 360, 45.5, 49, false},
    };
    for (const Caso &c : casos) {
        Imagem olho = Renderizada("esfera:7.8");
        for (int y = 0; y < olho.altura; ++y)
            for (int x = 0; x < olho.largura; ++x) {
                const double r = std::hypot(x - 320.0, y - 240.0);
                double a = std::atan2(y - 240.0, x - 320.0) * 180 / std::numbers::pi;
                if (a < 0) a += 360;
                if (r >= c.raioInterno && r <= c.raioExterno && a >= c.de && a <= c.ate) olho.at(x, y) = 166;
            }
        std::string motivo;
        const auto r = ProcessaFrontal(olho, kFator, nullptr, &motivo);
        ASSERT_EQ(static_cast<bool>(r), c.lida) << c.nome << ": " << motivo;
        if (!r) {
            EXPECT_FALSE(motivo.empty()) << c.nome;
            continue;
        }
        for (int m = 0; m < kMeridianos; ++m)
            for (int j = 0; j <= r->matAng[m]; ++j)
                ASSERT_NEAR(r->matAnel1[m][j], 337.5 / 7.8, 0.25) << c.nome << ", meridiano " << m + 1 << ", ponto " << j;
    }
}

// Detection shares a picture's profiles between threads, and a program may
// detect several pictures at once: pictures read side by side from several
// threads give exactly the rings (or the refusal) each gives alone.
TEST(Concorrencia, DeteccoesSimultaneasDaoOMesmoQueUmaSo)
{
    const char *modelos[] = {"esfera:7.8", "torica:7.9000,6.9271,30", "ceratocone:7.7,0.03,0.8,0,-1",
                             "esfera:7.8+desc:0.8,0", "esfera:7.8+contraste:45"};
    struct Leitura {
        std::optional<Deteccao> deteccao;
        std::string motivo;
    };
    std::vector<const Imagem *> imagens;
    std::vector<Leitura> sozinhas;
    for (const char *m : modelos) {
        imagens.push_back(&Renderizada(m));
        Leitura l;
        l.deteccao = DetectaAneis(*imagens.back(), &l.motivo);
        sozinhas.push_back(std::move(l));
    }
    ASSERT_TRUE(sozinhas.front().deteccao);
    ASSERT_FALSE(sozinhas.back().deteccao);

    constexpr int kThreads = 3, kVoltas = 2;
    const size_t n = imagens.size();
    std::vector<std::vector<Leitura>> juntas(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread starts from another picture.
            for (size_t i = 0; i < kVoltas * n; ++i) {
                Leitura l;
                l.deteccao = DetectaAneis(*imagens[(i + t) % n], &l.motivo);
                juntas[t].push_back(std::move(l));
            }
        });
    for (auto &th : threads) th.join();

    for (int t = 0; t < kThreads; ++t)
        for (size_t i = 0; i < kVoltas * n; ++i) {
            const size_t k = (i + t) % n;
            const Leitura &sozinha = sozinhas[k], &junta = juntas[t][i];
            SCOPED_TRACE(std::string(modelos[k]) + ", thread " + std::to_string(t));
            ASSERT_EQ(static_cast<bool>(junta.deteccao), static_cast<bool>(sozinha.deteccao)) << junta.motivo;
            EXPECT_EQ(junta.motivo, sozinha.motivo);
            if (!sozinha.deteccao) continue;
            const Deteccao &a = *sozinha.deteccao, &b = *junta.deteccao;
            EXPECT_EQ(b.centroX, a.centroX);
            EXPECT_EQ(b.centroY, a.centroY);
            EXPECT_EQ(b.ultimo, a.ultimo);
            EXPECT_EQ(b.distancia, a.distancia);
            EXPECT_EQ(b.pupila, a.pupila);
        }
}

// The camera's noise is read off the picture itself, whatever the cornea
// draws: the rings, a toric's or a cone's bends and the iris' texture do
// not count as noise. The renderer adds its noise in grey levels per pixel
// before rounding.
TEST(Ruido, ARuidoDaCameraEOQueORenderizadorAcrescentou)
{
    for (const char *base : {"esfera:7.8", "torica:7.9000,6.9271,30", "ceratocone:7.7,0.05,1.0,0,-1"})
        for (const double sigma : {0.0, 2.0, 6.0, 12.0}) {
            const std::string modelo = std::string(base) + "+ruido:" + std::to_string(sigma);
            SCOPED_TRACE(modelo);
            const auto d = DetectaAneis(Renderizada(modelo));
            ASSERT_TRUE(d);
            // Rounding to whole grey levels alone leaves about 0.3.
            EXPECT_NEAR(d->ruidoCamera, std::max(sigma, 0.3), 0.35);
        }
}

// The noise counts against the rings' contrast: fainter rings count it up.
// The contrast is the grey levels the renderer's rings add, whatever the
// blur and the cornea; the noise counts as it is from the reference up.
TEST(Ruido, ContaContraOContrasteDosAneis)
{
    for (const char *base : {"esfera:7.8", "torica:7.9000,6.9271,30", "ceratocone:7.7,0.05,1.0,0,-1",
                             "esfera:7.8+desfoque:1.0"})
        for (const double contraste : {70.0, 100.0, 150.0}) {
            const std::string modelo = std::string(base) + "+contraste:" + std::to_string(contraste);
            SCOPED_TRACE(modelo);
            const auto d = DetectaAneis(Renderizada(modelo));
            ASSERT_TRUE(d);
            EXPECT_NEAR(d->contrasteAneis, contraste, 0.07 * contraste);
            EXPECT_NEAR(d->ruidoEfetivo(), d->ruidoCamera * std::max(1.0, 150 / d->contrasteAneis), 1e-9);
        }
}

// The picture's blur is the camera's, whatever the cornea draws: a regular
// cornea's innermost ring reads it, and so must the narrow, close innermost
// rings of a steep centred cone or a 5.2 mm sphere (about 3 px each, which
// fitted one at a time read it 0.05 to 0.17 px high, and moved every edge
// by the blur's curvature term), the calibrator's ball over its dark
// background and a 6 D toric. The 7.8 mm sphere under the same defocus is
// the reference.
TEST(Desfoque, ODaImagemQualquerQueSejaACornea)
{
    for (const char *defocagem : {"", "+desfoque:1.0"}) {
        const auto referencia = DetectaAneis(Renderizada(std::string("esfera:7.8") + defocagem));
        ASSERT_TRUE(referencia);
        for (const char *base :
             {"esfera:5.2", "ceratocone:7.7,0.04,0.6,0,0", "esfera:7.73+pupila:0", "torica:7.9000,6.9271,30"}) {
            const std::string modelo = std::string(base) + defocagem;
            SCOPED_TRACE(modelo);
            const auto d = DetectaAneis(Renderizada(modelo));
            ASSERT_TRUE(d);
            EXPECT_NEAR(d->desfoque[0], referencia->desfoque[0], 0.03);
        }
    }
}
