// What detection delivers beyond accuracy: one value at the vertex, and
// rings that break their course either end their meridian or refuse the
// picture, never read as other rings.
#include "Cenas.h"
#include "Processamento.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

using namespace vk::instrumento;
using vk::instrumento::teste::Renderizada;

namespace {

constexpr double kFator = 0.024;

}  // namespace

TEST(Vertice, UmSoValorCentralQualquerQueSejaOEixo)
{
    double centrais[2] = {};
    const char *modelos[2] = {"torica:7.5,7.95,30", "torica:7.5,7.95,120"};
    for (int i = 0; i < 2; ++i) {
        const auto r = ProcessaFrontal(Renderizada(modelos[i]), kFator, nullptr);
        ASSERT_TRUE(r) << modelos[i];
        std::set<double> valores;
        double primeiroAnel = 0;
        int n = 0;
        for (int m = 0; m < kMeridianos; ++m) {
            if (r->matAng[m] < 1) continue;
            valores.insert(r->matAnel1[m][0]);
            EXPECT_EQ(r->matAnel2[m][0], 0) << modelos[i];
            primeiroAnel += r->matAnel1[m][1];
            ++n;
        }
        ASSERT_EQ(valores.size(), 1u) << modelos[i] << ": the vertex is one spot";
        centrais[i] = *valores.begin();
        // Between the two principal powers, at the innermost ring's mean.
        EXPECT_NEAR(centrais[i], primeiroAnel / n, 0.05) << modelos[i];
        EXPECT_GT(centrais[i], 337.5 / 7.95) << modelos[i];
        EXPECT_LT(centrais[i], 337.5 / 7.5) << modelos[i];
    }
    EXPECT_NEAR(centrais[0], centrais[1], 0.05);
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
