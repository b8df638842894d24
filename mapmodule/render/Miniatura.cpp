#include "Miniatura.h"

#include "Mapas.h"
#include "Sobreposicoes.h"

#include <cstring>

namespace vk::mapa {

QImage DesenhaMiniatura(const Sessao &sessao)
{
    const bool tangencial = sessao.ModuloMapa == Modulo::Tangencial;
    QImage imagem(kLarguraFrontal, kAlturaFrontal, QImage::Format_ARGB32);
    const int cx = kLarguraFrontal / 2, cy = kAlturaFrontal / 2;
    DesenhaMapaCor(sessao, imagem, kLarguraFrontal, kAlturaFrontal, 1.0, cx, cy,
                   tangencial ? 0xFFFFFFFFu : 0xFF000000u);
    RotulosAngulo(imagem, tangencial ? 170 : 200, cx, cy, 7, Qt::black);
    CirculoPontilhado(imagem, cx, cy, tangencial ? 160 : 200, Qt::black);
    CruzCentro(imagem, cx, cy, 4);
    return imagem;
}

namespace {

void Poe16(std::uint8_t *p, std::uint16_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}

void Poe32(std::uint8_t *p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

}  // namespace

std::vector<std::uint8_t> BitmapWindows32(const QImage &imagem)
{
    const QImage origem = imagem.convertToFormat(QImage::Format_ARGB32);
    const std::uint32_t w = origem.width(), h = origem.height();
    const std::uint32_t cabecalho = 14 + 40, dados = w * h * 4;
    std::vector<std::uint8_t> bmp(cabecalho + dados, 0);
    std::uint8_t *p = bmp.data();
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
    std::uint8_t *pixels = p + cabecalho;
    for (std::uint32_t y = 0; y < h; ++y) {
        // Memory order of ARGB32 on a little-endian machine is B, G, R, A:
        // the bitmap's own order.
        const auto *linha = reinterpret_cast<const QRgb *>(origem.constScanLine(int(h - 1 - y)));
        std::uint8_t *destino = pixels + std::size_t(y) * w * 4;
        for (std::uint32_t x = 0; x < w; ++x) Poe32(destino + 4 * x, linha[x] | 0xFF000000u);
    }
    return bmp;
}

}  // namespace vk::mapa
