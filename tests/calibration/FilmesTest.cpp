// The calibrator movies: GIFs that Qt plays once, frame by frame as drawn.
#include "FilmeGif.h"
#include "FilmesCalibrador.h"

#include <QBuffer>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns the largest red, green or blue difference over a's pixels. b must be at least as large
// as a.
int diferencaMaxima(const QImage &a, const QImage &b)
{
    int maximo = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            maximo = std::max({maximo, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                               std::abs(p.blue() - q.blue())});
        }
    return maximo;
}

TEST(FilmesCalibrador, EachMovieDecodesToItsFramesAndPlaysOnce)
{
    QTemporaryDir pasta;
    // GravaFilmesCalibrador returns a false value on success.
    ASSERT_FALSE(vk::GravaFilmesCalibrador(pasta.path().toStdString()));
    struct Caso {
        const char *nome;
        int de, para;
    };
    // Each movie is compared with the frames of the turn between the two spheres it names; the
    // third case is a backward turn.
    for (const Caso c : {Caso{"cbr_mov1.dat", 1, 2}, Caso{"cbr_mov3.dat", 3, 4}, Caso{"cbr_mov2_ant.dat", 3, 2}}) {
        SCOPED_TRACE(c.nome);
        QImageReader leitor(pasta.filePath(c.nome));
        // The .dat name gives no format, so the reader has to detect GIF from the bytes.
        leitor.setDecideFormatFromContent(true);
        EXPECT_EQ(leitor.format(), "gif");
        EXPECT_EQ(leitor.loopCount(), 0) << "no looping: the turn plays once";
        const auto esperados = vk::QuadrosMovimento(c.de, c.para);
        int n = 0;
        QImage quadro;
        while (leitor.read(&quadro)) {
            ASSERT_LT(n, static_cast<int>(esperados.size()));
            ASSERT_EQ(quadro.size(), QSize(vk::kLarguraCalibrador, vk::kAlturaCalibrador));
            // The palette holds every level within 26 of any colour.
            EXPECT_LE(diferencaMaxima(quadro, esperados[n]), 26) << "frame " << n;
            ++n;
        }
        // The movie must hold exactly as many frames as QuadrosMovimento gives.
        EXPECT_EQ(n, static_cast<int>(esperados.size()));
    }
}

TEST(FilmesCalibrador, LongFramesSurviveTheDictionaryReset)
{
    // Noise fills the 4096-code dictionary many times over.
    QImage ruido(300, 200, QImage::Format_RGB32);
    // A fixed seed makes the noise the same on every run.
    uint32_t semente = 12345;
    for (int y = 0; y < ruido.height(); ++y)
        for (int x = 0; x < ruido.width(); ++x) {
            semente = semente * 1103515245u + 12345u;
            // Red takes one of the six levels 0, 51, 102, 153, 204 or 255. Green steps through the
            // same six levels along x.
            const int v = (semente >> 16) % 6 * 51;
            ruido.setPixel(x, y, qRgb(v, (x * 51) % 306 % 256, 0));
        }
    QByteArray gif = vk::CodificaGif({ruido}, 10);
    QBuffer buffer(&gif);
    buffer.open(QIODevice::ReadOnly);
    QImageReader leitor(&buffer, "gif");
    // The single frame must decode whole after the dictionary has filled.
    const QImage lido = leitor.read();
    ASSERT_FALSE(lido.isNull());
    EXPECT_LE(diferencaMaxima(lido, ruido), 26);
}

}  // namespace
