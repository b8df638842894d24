// The test pictures themselves: a ring edge must lie in the picture where
// the ray tracer puts it, to a few thousandths of a pixel, or every
// reading of the innermost rings inherits the picture's error.
#include "Geometria.h"
#include "Superficie.h"
#include "Tracador.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using namespace vk::instrumento;

// Within 30 px of the centre, over a flat pupil, with no blur and no noise,
// each pixel's grey level is the background plus the contrast times the
// bright share of the pixel. Against that share from 16 x 16 rays traced
// through the pixel, the pixels a rising edge crosses must not be brighter
// on average, nor those a falling edge crosses darker: interpolating the
// band coordinate linearly between the pixel corners draws every edge
// 1 / (12 r) px too close to the centre (0.007 px on the innermost ring of
// a 6.5 mm sphere, 0.03 D).
TEST(Renderizacao, BordasDosAneisOndeORaioAsPoe)
{
    for (const char *modelo : {"esfera:6.5+pupila:3.5+desfoque:0+ruido:0", "esfera:8.0+pupila:3.5+desfoque:0+ruido:0"}) {
        SCOPED_TRACE(modelo);
        const auto cena = InterpretaSuperficie(modelo);
        ASSERT_TRUE(cena);
        const Imagem img = RenderizaFrontal(*cena);
        double soma[2] = {0, 0};
        int n[2] = {0, 0};
        constexpr int kSub = 16;
        for (int y = static_cast<int>(kEixoY) - 30; y <= static_cast<int>(kEixoY) + 30; ++y)
            for (int x = static_cast<int>(kEixoX) - 30; x <= static_cast<int>(kEixoX) + 30; ++x) {
                if (std::hypot(x - kEixoX, y - kEixoY) > 30) continue;
                int claros = 0;
                double qMin = 1e9, qMax = -1e9;
                for (int j = 0; j < kSub; ++j)
                    for (int i = 0; i < kSub; ++i) {
                        const Raio r = TracaRaio(cena->superficie, 0, 0, x - 0.5 + (i + 0.5) / kSub,
                                                 y - 0.5 + (j + 0.5) / kSub);
                        if (!r.cornea || !std::isfinite(r.banda)) continue;
                        qMin = std::min(qMin, r.banda), qMax = std::max(qMax, r.banda);
                        if (BandaClara(r.banda)) ++claros;
                    }
                if (!(qMax > qMin) || std::floor(qMin) == std::floor(qMax)) continue;  // no edge
                const double exata = static_cast<double>(claros) / (kSub * kSub);
                const double desenhada = (img.at(x, y) - 16.0) / cena->contraste;
                // Bright band k (even) rises at k, falls at k + 1.
                const int borda = static_cast<int>(std::floor(qMax));
                soma[borda % 2] += desenhada - exata;
                ++n[borda % 2];
            }
        ASSERT_GT(n[0], 100);
        ASSERT_GT(n[1], 100);
        std::printf("[ traçado ] %s: subida %+.4f, descida %+.4f (%d, %d pixels)\n", modelo, soma[0] / n[0],
                    soma[1] / n[1], n[0], n[1]);
        EXPECT_LT(std::abs(soma[0] / n[0]), 0.002) << "rising edges";
        EXPECT_LT(std::abs(soma[1] / n[1]), 0.002) << "falling edges";
    }
}
