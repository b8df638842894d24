/*
 * Writes frames as a GIF89a byte stream. It writes a header and a fixed 256-entry global palette,
 * then for each frame a graphic control extension, an image descriptor and LZW data, then the
 * trailer. Each pixel is mapped to a palette index by indicePaleta. comprime turns a frame's
 * indices into variable-width LZW codes, and Bits packs those codes into length-prefixed
 * sub-blocks.
 */
#include "FilmeGif.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace vk {

namespace {

constexpr int kCubo = 216;  // 6 x 6 x 6 colours, then greys

QRgb corPaleta(int i)
{
    if (i < kCubo) {
        // Indices 0 to 215 give each channel a level from 0 to 5 times 51. For example, 43 gives
        // (51, 51, 51).
        const int r = i / 36, g = (i / 6) % 6, b = i % 6;
        return qRgb(r * 51, g * 51, b * 51);
    }
    // Indices 216 to 255 are 40 greys running from 0 to 255.
    const int v = (i - kCubo) * 255 / 39;
    return qRgb(v, v, v);
}

uint8_t indicePaleta(QRgb c)
{
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    // Near-greys, whose channels differ by less than 12, go to the grey ramp: (40,40,40) gives 216
    // + 40·39/255 = 222. Other colours round each channel to the nearest level, so 200 gives (200
    // + 25)/51 = 4.
    if (std::max({r, g, b}) - std::min({r, g, b}) < 12) return static_cast<uint8_t>(kCubo + (r + g + b) / 3 * 39 / 255);
    auto nivel = [](int v) { return (v + 25) / 51; };
    return static_cast<uint8_t>(nivel(r) * 36 + nivel(g) * 6 + nivel(b));
}

// GIF numbers are 16-bit little-endian.
void anexa16(QByteArray &saida, int v)
{
    saida.append(static_cast<char>(v & 0xFF));
    saida.append(static_cast<char>((v >> 8) & 0xFF));
}

// LZW codes packed least significant bit first, in sub-blocks of 255 bytes.
class Bits {
public:
    explicit Bits(QByteArray &saida) : saida_(saida) {}
    void escreve(int codigo, int tamanho)
    {
        // Fewer than 8 bits are left over between calls and codes are at most 12 bits wide, so the
        // 32-bit accumulator does not overflow.
        acumulado_ |= static_cast<uint32_t>(codigo) << nBits_;
        nBits_ += tamanho;
        while (nBits_ >= 8) {
            byte(static_cast<char>(acumulado_ & 0xFF));
            acumulado_ >>= 8;
            nBits_ -= 8;
        }
    }
    void termina()
    {
        // The partial last byte is padded with zero bits. The trailing zero-length block ends the
        // image data.
        if (nBits_ > 0) byte(static_cast<char>(acumulado_ & 0xFF));
        if (!bloco_.isEmpty()) despeja();
        saida_.append('\0');
    }

private:
    void byte(char b)
    {
        bloco_.append(b);
        // A GIF sub-block holds at most 255 bytes and starts with its length.
        if (bloco_.size() == 255) despeja();
    }
    void despeja()
    {
        saida_.append(static_cast<char>(bloco_.size()));
        saida_.append(bloco_);
        bloco_.clear();
    }
    QByteArray &saida_;
    QByteArray bloco_;
    uint32_t acumulado_ = 0;
    int nBits_ = 0;
};

void comprime(QByteArray &saida, const std::vector<uint8_t> &indices)
{
    // With a minimum code size of 8, codes 0 to 255 are the pixels, 256 is clear, and 257 is end.
    // GIF codes stop at 12 bits, which is 4095.
    constexpr int kLimpa = 256, kFim = 257, kMaximo = 4095;
    saida.append(static_cast<char>(8));  // minimum code size
    Bits bits(saida);
    std::unordered_map<uint32_t, int> dicionario;
    int tamanho = 9;
    int ultimo = kFim;  // the last code in the dictionary
    bits.escreve(kLimpa, tamanho);
    int prefixo = indices.front();
    for (size_t i = 1; i < indices.size(); ++i) {
        // The key joins the prefix code, up to 12 bits, with the next pixel, so it fits in 20
        // bits.
        const uint32_t chave = (static_cast<uint32_t>(prefixo) << 8) | indices[i];
        if (const auto achado = dicionario.find(chave); achado != dicionario.end()) {
            prefixo = achado->second;
            continue;
        }
        bits.escreve(prefixo, tamanho);
        dicionario[chave] = ++ultimo;
        // The reader widens its codes one entry later than it adds them.
        if (ultimo >= (1 << tamanho)) ++tamanho;
        // A full table is cleared and restarted at 9 bits, and the decoder does the same when it
        // reads the clear code.
        if (ultimo == kMaximo) {
            bits.escreve(kLimpa, tamanho);
            dicionario.clear();
            tamanho = 9;
            ultimo = kFim;
        }
        prefixo = indices[i];
    }
    // The pending prefix is written before the end code.
    bits.escreve(prefixo, tamanho);
    bits.escreve(kFim, tamanho);
    bits.termina();
}

}  // namespace

QByteArray CodificaGif(const std::vector<QImage> &quadros, int centesimos)
{
    QByteArray gif("GIF89a");
    // No frames gives an empty array, not a bare header.
    if (quadros.empty()) return {};
    const QSize tamanho = quadros.front().size();
    anexa16(gif, tamanho.width());
    anexa16(gif, tamanho.height());
    // Flags mean a global table is present, at 8-bit colour resolution, with 2^(7+1) = 256
    // entries. They are followed by background index 0 and no aspect ratio.
    gif.append(static_cast<char>(0xF7));  // global table of 256 colours
    gif.append('\0');
    gif.append('\0');
    for (int i = 0; i < 256; ++i) {
        const QRgb c = corPaleta(i);
        gif.append(static_cast<char>(qRed(c)));
        gif.append(static_cast<char>(qGreen(c)));
        gif.append(static_cast<char>(qBlue(c)));
    }
    // No looping extension: the movie plays once.
    for (const QImage &quadro : quadros) {
        // Each frame is read as 32-bit RGB at the first frame's size, so it yields width × height
        // indices.
        const QImage q = quadro.convertToFormat(QImage::Format_RGB32).copy(QRect(QPoint(0, 0), tamanho));
        // Disposal method 1 leaves the frame in place under the next one, then come the delay, an
        // unused transparent index, and the block terminator.
        gif.append("\x21\xF9\x04\x04", 4);  // graphic control: keep the frame
        anexa16(gif, centesimos);
        gif.append('\0');
        gif.append('\0');
        // The image descriptor covers the whole screen from (0,0) and has no local table or
        // interlace.
        gif.append(static_cast<char>(0x2C));
        anexa16(gif, 0);
        anexa16(gif, 0);
        anexa16(gif, tamanho.width());
        anexa16(gif, tamanho.height());
        gif.append('\0');
        std::vector<uint8_t> indices;
        indices.reserve(static_cast<size_t>(tamanho.width()) * tamanho.height());
        for (int y = 0; y < tamanho.height(); ++y) {
            const auto *linha = reinterpret_cast<const QRgb *>(q.constScanLine(y));
            for (int x = 0; x < tamanho.width(); ++x) indices.push_back(indicePaleta(linha[x]));
        }
        comprime(gif, indices);
    }
    // The GIF trailer.
    gif.append(static_cast<char>(0x3B));
    return gif;
}

}  // namespace vk
