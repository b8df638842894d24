// Accuracy of the whole chain against physics: ray-traced pictures of known
// surfaces, detection, the four-sphere calibration, and the map core's own
// keratometry and I-S on the result.
#include "Cenas.h"
#include "Tracador.h"
#include "Coeficientes.h"
#include "Processamento.h"

#include "Ceratometria.h"
#include "Curvatura.h"
#include "Indices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <cstring>
#include <unistd.h>

using namespace vk::instrumento;
using vk::instrumento::teste::Renderizada;

namespace {

constexpr double kFator = 0.024;

class Precisao : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        pasta_ = std::filesystem::temp_directory_path() / ("vk_precisao_" + std::to_string(::getpid()));
        std::filesystem::create_directories(pasta_);
        const double raios[4] = {7.73, 8.05, 8.34, 8.91};
        const char *nomes[4] = {"7.73", "8.05", "8.34", "8.91"};
        for (int e = 0; e < 4; ++e) {
            const auto texto = TextoEsfera(Renderizada(ModeloEsferaCalibracao(nomes[e]), 100 + e), raios[e], kFator);
            ASSERT_TRUE(texto) << nomes[e];
            std::ofstream(pasta_ / (std::to_string(e + 1) + ".txt"), std::ios::binary) << *texto;
        }
        ASSERT_FALSE(vk::CalculaCoeficientes(pasta_));
        auto c = LeCoeficientes(pasta_ / "Coef.txt");
        ASSERT_TRUE(c);
        coeficientes_ = *c;
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(pasta_); }

    static std::unique_ptr<Resultado> Mede(const std::string &modelo)
    {
        std::string motivo;
        auto r = ProcessaFrontal(Renderizada(modelo), kFator, &coeficientes_, &motivo);
        EXPECT_TRUE(r) << modelo << ": " << motivo;
        return r;
    }

    // The map core's power table over a measurement.
    static std::unique_ptr<vk::mapa::Sessao> Sessao(const Resultado &r)
    {
        auto s = std::make_unique<vk::mapa::Sessao>();
        std::memcpy(s->MatAnel1, r.matAnel1, sizeof s->MatAnel1);
        std::memcpy(s->MatAnel2, r.matAnel2, sizeof s->MatAnel2);
        std::memcpy(s->MatAng, r.matAng, sizeof s->MatAng);
        s->FatorCorrecao = kFator;
        vk::mapa::InterpolaMeridianos(*s, 1.0);
        return s;
    }

    static inline std::filesystem::path pasta_;
    static inline Coeficientes coeficientes_;
};

double FracaoDentro(const Resultado &r, double esperado, double tolerancia, int *pontos = nullptr)
{
    int n = 0, dentro = 0;
    for (int m = 0; m < kMeridianos; ++m)
        for (int j = 0; j <= r.matAng[m]; ++j) {
            ++n;
            if (std::abs(r.matAnel1[m][j] - esperado) <= tolerancia) ++dentro;
        }
    if (pontos) *pontos = n;
    return n ? static_cast<double>(dentro) / n : 0.0;
}

}  // namespace

TEST_F(Precisao, EsferasForaDaCalibracaoLeemSuaPotencia)
{
    for (const double raio : {7.0, 7.4, 8.6, 9.5}) {
        char modelo[32];
        std::snprintf(modelo, sizeof modelo, "esfera:%.2f", raio);
        const auto r = Mede(modelo);
        ASSERT_TRUE(r);
        int pontos = 0;
        const double fracao = FracaoDentro(*r, 337.5 / raio, 0.10, &pontos);
        EXPECT_GE(fracao, 0.95) << modelo;
        EXPECT_GE(pontos, 360 * 16) << modelo << ": rings lost on a clean sphere";
        std::printf("[ medida ] %s: %.1f %% de %d pontos a 0,10 D de %.2f D\n", modelo, 100 * fracao, pontos,
                    337.5 / raio);
    }
}

TEST_F(Precisao, EsferaDescentradaCentraNoReflexoDoVertice)
{
    const double dx = 0.3, dy = -0.2, raio = 7.8;
    const auto r = Mede("esfera:7.8+desc:0.3,-0.2");
    ASSERT_TRUE(r);
    // The reflex lies where the sphere's normal points at the pinhole.
    const double dc = 100.0, pc = std::sqrt(dx * dx + dy * dy + (dc + raio) * (dc + raio));
    const double sx = dx * (1 - raio / pc), sy = dy * (1 - raio / pc), sz = -raio + raio * (dc + raio) / pc;
    EXPECT_NEAR(r->centroX, 320 + sx * dc / (dc - sz) / kFator, 0.3);
    EXPECT_NEAR(r->centroY, 240 - sy * dc / (dc - sz) / kFator, 0.3);
    EXPECT_GE(FracaoDentro(*r, 337.5 / raio, 0.10), 0.95);
}

// Camera noise and defocus on a sphere: every power read is within 0.25 D
// of the sphere's (the step in which keratometry is read; the clean
// pictures read within 0.10 D), or the picture is refused with a reason.
// Rings plainly visible (noise up to 10 grey levels, defocus 1.5 px) must
// be read.
TEST_F(Precisao, RuidoEDesfoqueLeemAPotenciaOuRecusam)
{
    struct Caso {
        double raio, ruido, desfoque;
        unsigned semente;
        bool deveLer;
    };
    const Caso casos[] = {
        {7.8, 5, 0.7, 1, true},   {7.8, 5, 0.7, 4, true},   {7.8, 10, 0.7, 1, true}, {7.8, 10, 0.7, 3, true},
        {7.8, 10, 0.7, 4, true},  {7.8, 15, 0.7, 2, false}, {7.8, 15, 0.7, 4, false}, {7.8, 15, 0.7, 6, false},
        {7.0, 15, 0.7, 2, false}, {9.5, 15, 0.7, 3, false}, {7.8, 2, 1.5, 1, true},   {8.6, 10, 1.5, 2, true},
    };
    for (const Caso &c : casos) {
        Cena cena;
        cena.superficie.raio1 = cena.superficie.raio2 = c.raio;
        cena.ruido = c.ruido;
        cena.desfoque = c.desfoque;
        cena.semente = c.semente;
        const std::string nome = "R " + std::to_string(c.raio) + ", ruído " + std::to_string(c.ruido) + ", desfoque " +
                                 std::to_string(c.desfoque) + ", semente " + std::to_string(c.semente);
        std::string motivo;
        const auto r = ProcessaFrontal(RenderizaFrontal(cena), kFator, &coeficientes_, &motivo);
        if (!r) {
            EXPECT_FALSE(c.deveLer) << nome << ": " << motivo;
            EXPECT_FALSE(motivo.empty()) << nome;
            continue;
        }
        int pontos = 0;
        EXPECT_EQ(FracaoDentro(*r, 337.5 / c.raio, 0.25, &pontos), 1.0) << nome;
        EXPECT_GE(pontos, 360 * 15) << nome;
    }
}

TEST_F(Precisao, PupilaCentradaComSeuDiametro)
{
    const auto r = Mede("esfera:7.8");
    ASSERT_TRUE(r);
    const double meiaLargura = 1.75 / kFator;
    EXPECT_NEAR((r->pupila[0] + r->pupila[2]) / 2.0, 320, 2);
    EXPECT_NEAR((r->pupila[1] + r->pupila[3]) / 2.0, 240, 2);
    EXPECT_NEAR((r->pupila[2] - r->pupila[0]) / 2.0, meiaLargura, 5);
    EXPECT_NEAR((r->pupila[3] - r->pupila[1]) / 2.0, meiaLargura, 5);
}

// The pupil box holds a pupil the gaps between rings show, and none where
// no gap lies over it: no pupil (where blur brightened the narrow gaps
// against the dark centre, a pupil of 0.3 mm was made up), or one wider
// than the rings read on a steep cornea (a 6.5 mm pupil came out 0.4 mm
// wide). Blur spills the rings' light into the gaps: under 1.5 px of added
// defocus pupils came out 0.3 to 0.4 mm narrow (a cone's up to 1.6 mm)
// until that light was taken off. The maps draw the box.
TEST_F(Precisao, PupilaSoOndeOsIntervalosAMostram)
{
    struct Caso {
        const char *modelo;
        double diametro;  // mm; 0: no box
    };
    for (const Caso c : {Caso{"esfera:7.8+pupila:1.5", 1.5}, Caso{"esfera:7.8+pupila:5", 5},
                         Caso{"esfera:7.8+pupila:3+desfoque:1.5", 3},
                         Caso{"ceratocone:7.7,0.03,0.8,0,-1+pupila:5+desfoque:1.5", 5},
                         Caso{"esfera:7.8+pupila:0+desfoque:1.5", 0}, Caso{"esfera:7.8+pupila:0+desfoque:1.5+ruido:4", 0},
                         Caso{"esfera:6.5+pupila:6.5", 0}}) {
        SCOPED_TRACE(c.modelo);
        const auto r = Mede(c.modelo);
        ASSERT_TRUE(r);
        if (c.diametro == 0) {
            for (const int lado : r->pupila) EXPECT_EQ(lado, 0);
            continue;
        }
        const double meiaLargura = c.diametro / 2 / kFator;
        EXPECT_NEAR((r->pupila[2] - r->pupila[0]) / 2.0, meiaLargura, 5);
        EXPECT_NEAR((r->pupila[3] - r->pupila[1]) / 2.0, meiaLargura, 5);
    }
}

TEST_F(Precisao, ToricaDaCilindroEEixoNaCeratometriaSimulada)
{
    struct Caso {
        double r1, r2, eixo;
    };
    for (const Caso c : {Caso{7.6, 7.9, 90}, Caso{7.5, 7.95, 30}, Caso{7.8, 8.1, 165}}) {
        char modelo[64];
        std::snprintf(modelo, sizeof modelo, "torica:%.2f,%.2f,%.0f", c.r1, c.r2, c.eixo);
        const auto r = Mede(modelo);
        ASSERT_TRUE(r);
        const auto s = Sessao(*r);
        const auto k = vk::mapa::CeratometriaSimulada(s->Tabela, 1.5, kFator);
        ASSERT_TRUE(k.Valido) << modelo;
        // The vertex keeps the astigmatism in every direction: the zone
        // reads the whole cylinder.
        const double cilindro = 337.5 / c.r1 - 337.5 / c.r2;
        EXPECT_NEAR(k.DeltaDioptria, cilindro, 0.06) << modelo;
        const int diferenca = std::abs(k.EixoCurvo - static_cast<int>(c.eixo)) % 180;
        EXPECT_LE(std::min(diferenca, 180 - diferenca), 2) << modelo << ": eixo " << k.EixoCurvo;
        std::printf("[ medida ] %s: cilindro %.2f D (esperado %.2f), eixo %d\n", modelo, k.DeltaDioptria, cilindro,
                    k.EixoCurvo);
    }
}

TEST_F(Precisao, CeratoconeInferiorEncurvaOInferior)
{
    struct Caso {
        const char *modelo;
        double sinal;  // +1: inferior steeper than superior
    };
    for (const Caso c : {Caso{"ceratocone:7.7,0.03,0.8,0,-1.0", +1}, Caso{"ceratocone:7.7,0.03,0.8,0,1.0", -1}}) {
        const auto r = Mede(c.modelo);
        ASSERT_TRUE(r);
        const auto s = Sessao(*r);
        const auto [primeiro, segundo] = vk::mapa::MeridianosMaisCurvos(s->Tabela);
        vk::mapa::TBIndexes indices;
        indices.Calcula(s->Tabela, primeiro, 1.5, s->Tabela.Dioptria[0][0], segundo);
        EXPECT_GT(indices.LeIS().IS, 1.4) << c.modelo;
        EXPECT_EQ(indices.LeIS().CONF, 100) << c.modelo;
        // Data meridians 30..150 lie below the centre on screen.
        double inferior = 0, superior = 0;
        for (int m : {30, 60, 90, 120, 150}) inferior += s->Tabela.Dioptria[m - 1][62] / 5;
        for (int m : {210, 240, 270, 300, 330}) superior += s->Tabela.Dioptria[m - 1][62] / 5;
        EXPECT_GT(c.sinal * (inferior - superior), 1.4) << c.modelo;
        std::printf("[ medida ] %s: I-S %.2f (inferior %.2f, superior %.2f)\n", c.modelo, indices.LeIS().IS, inferior,
                    superior);
    }
}

TEST_F(Precisao, PalpebraEncurtaMeridianosSemInventarAneis)
{
    Imagem olho = Renderizada("esfera:7.8");
    const int borda = 130;  // an upper eyelid down to 110 px above the centre
    for (int y = 0; y < borda; ++y)
        for (int x = 0; x < olho.largura; ++x) olho.at(x, y) = 35;
    const auto r = ProcessaFrontal(olho, kFator, &coeficientes_);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->matAng[89], 16) << "the lower half is untouched";
    ASSERT_GE(r->matAng[269], 3);
    EXPECT_LT(r->matAnel2[269][r->matAng[269]], 240 - borda);
    EXPECT_EQ(FracaoDentro(*r, 337.5 / 7.8, 0.10), 1.0);
}

TEST_F(Precisao, ConicoideLeOAxialDeCadaAltura)
{
    // The axial (sagittal) radius of a conicoid at height h is
    // sqrt(R^2 - Q h^2): prolate corneas flatten towards the periphery.
    struct Caso {
        double raio, q;
    };
    for (const Caso c : {Caso{7.8, -0.3}, Caso{7.6, -0.6}, Caso{8.0, 0.2}}) {
        char modelo[48];
        std::snprintf(modelo, sizeof modelo, "conica:%.2f,%.2f", c.raio, c.q);
        const auto r = Mede(modelo);
        ASSERT_TRUE(r);
        int n = 0, dentro = 0;
        for (int m = 0; m < kMeridianos; ++m)
            for (int j = 1; j <= r->matAng[m]; ++j) {
                const double h = r->matAnel2[m][j] * kFator;
                const double axial = 337.5 / std::sqrt(c.raio * c.raio - c.q * h * h);
                ++n;
                if (std::abs(r->matAnel1[m][j] - axial) <= 0.10) ++dentro;
            }
        EXPECT_GE(static_cast<double>(dentro) / n, 0.95) << modelo;
        EXPECT_GT(n, 360 * 15) << modelo;
    }
}
