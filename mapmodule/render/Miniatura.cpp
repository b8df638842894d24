/*
 * Renders the exam browser's preview and turns pictures into 32-bit Windows bitmaps.
 * DesenhaMiniatura paints the colour map at scale 1.0 centred on a 640 x 480 picture, then adds
 * its overlays. EscreveBitmap writes a 54-byte header and then the rows bottom-up through a
 * callback. BitmapWindows32 collects those bytes in a vector, and EscreveBitmapWindows32 sends
 * them to a stream.
 */
#include "Miniatura.h"

#include "Mapas.h"
#include "Sobreposicoes.h"

#include <array>
#include <cstring>

namespace vk::mapa {

QImage DesenhaMiniatura(const Sessao &sessao)
{
    const bool tangencial = sessao.ModuloMapa == Modulo::Tangencial;
    QImage imagem(kLarguraFrontal, kAlturaFrontal, QImage::Format_ARGB32);
    // The centre is (320, 240). At scale 1.0 one radial step is one pixel.
    const int cx = kLarguraFrontal / 2, cy = kAlturaFrontal / 2;
    DesenhaMapaCor(sessao, imagem, kLarguraFrontal, kAlturaFrontal, 1.0, cx, cy,
                   tangencial ? 0xFFFFFFFFu : 0xFF000000u);
    RotulosAngulo(imagem, tangencial ? 170 : 200, cx, cy, 7, Qt::black);
    CirculoPontilhado(imagem, cx, cy, tangencial ? 160 : 200, Qt::black);
    CruzCentro(imagem, cx, cy, 4);
    return imagem;
}

namespace {

// Little-endian byte by byte, whatever the host's byte order.
void Poe16(std::uint8_t *p, std::uint16_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}

void Poe32(std::uint8_t *p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

std::array<std::uint8_t, 54> CabecalhoBitmap(std::uint32_t w, std::uint32_t h)
{
    // A 14-byte file header plus a 40-byte info header. For 640 x 480 there are 1,228,800 pixel
    // bytes, so the file is 1,228,854 bytes. Four bytes per pixel keep every row a multiple of 4,
    // so rows need no padding.
    const std::uint32_t cabecalho = 14 + 40, dados = w * h * 4;
    std::array<std::uint8_t, 54> c{};
    std::uint8_t *p = c.data();
    p[0] = 'B';
    p[1] = 'M';
    Poe32(p + 2, cabecalho + dados);
    Poe32(p + 10, cabecalho);
    Poe32(p + 14, 40);
    Poe32(p + 18, w);
    Poe32(p + 22, h);  // positive: rows bottom-up
    Poe16(p + 26, 1);
    Poe16(p + 28, 32);
    Poe32(p + 30, 0);  // uncompressed
    Poe32(p + 34, dados);
    Poe32(p + 38, 3780);  // 96 dpi
    Poe32(p + 42, 3780);
    return c;
}

// Writes the bitmap through `escreve(bytes, n)` row by row, so that no copy
// of the whole picture is made.
template <typename Escreve>
bool EscreveBitmap(const QImage &imagem, Escreve &&escreve)
{
    const QImage origem = imagem.format() == QImage::Format_ARGB32 || imagem.format() == QImage::Format_RGB32
                              ? imagem
                              : imagem.convertToFormat(QImage::Format_ARGB32);
    const std::uint32_t w = origem.width(), h = origem.height();
    const auto cabecalho = CabecalhoBitmap(w, h);
    if (!escreve(cabecalho.data(), cabecalho.size())) return false;
    std::vector<std::uint8_t> linha(std::size_t(w) * 4);
    // Row y of the file is picture row h - 1 - y, which matches the positive height.
    for (std::uint32_t y = 0; y < h; ++y) {
        // ARGB32 words are stored B, G, R, A on a little-endian machine:
        // the bitmap's own order.
        const auto *pixels = reinterpret_cast<const QRgb *>(origem.constScanLine(int(h - 1 - y)));
        // Alpha is forced to 255, so transparent source pixels come out opaque.
        for (std::uint32_t x = 0; x < w; ++x) Poe32(linha.data() + 4 * x, pixels[x] | 0xFF000000u);
        if (!escreve(linha.data(), linha.size())) return false;
    }
    return true;
}

}  // namespace

std::vector<std::uint8_t> BitmapWindows32(const QImage &imagem)
{
    std::vector<std::uint8_t> bmp;
    bmp.reserve(54 + std::size_t(imagem.width()) * imagem.height() * 4);
    // This callback never fails, so EscreveBitmap's result is not needed.
    EscreveBitmap(imagem, [&](const std::uint8_t *dados, std::size_t n) {
        bmp.insert(bmp.end(), dados, dados + n);
        return true;
    });
    return bmp;
}

bool EscreveBitmapWindows32(const QImage &imagem, VKFluxo *saida)
{
    if (saida == nullptr) return false;
    // A write counts only when the stream reports exactly n bytes. The first short write stops the
    // bitmap and returns false.
    return EscreveBitmap(imagem, [&](const std::uint8_t *dados, std::size_t n) {
        return saida->Escreve(saida, dados, static_cast<std::int64_t>(n)) == static_cast<std::int64_t>(n);
    });
}

}  // namespace vk::mapa
