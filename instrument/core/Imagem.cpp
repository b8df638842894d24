/*
 * Converts between the grey-level Imagem and BMP bytes. CodificaBmp writes a 24-bit bottom-up file
 * with each grey copied into blue, green and red. DecodificaBmp checks the headers, palette and
 * pixel-data bounds against the byte count before it reads any pixel. It then turns 8-bit palette,
 * 24-bit or 32-bit pixels into grey, and every rejection goes through falha, which fills the
 * reason and returns nullopt.
 */
#include "Imagem.h"

#include <cstring>
#include <limits>

namespace vk::instrumento {

namespace {

// BMP fields are little-endian: low byte first.
void poe16(std::vector<std::uint8_t> &b, size_t pos, std::uint16_t v)
{
    b[pos] = v & 0xff;
    b[pos + 1] = (v >> 8) & 0xff;
}

void poe32(std::vector<std::uint8_t> &b, size_t pos, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[pos + i] = (v >> (8 * i)) & 0xff;
}

// p[3] is widened before the shift because the int it would otherwise promote to cannot hold a
// byte of 0x80 or more moved up 24 bits.
std::uint32_t le32(const std::uint8_t *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t le16(const std::uint8_t *p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

constexpr std::uint32_t kCabecalhoArquivo = 14;     // BITMAPFILEHEADER
constexpr std::uint32_t kCabecalhoInfoMinimo = 40;  // BITMAPINFOHEADER
constexpr std::int32_t kLadoMaximo = 8192;          // px

std::optional<Imagem> falha(std::string *motivo, const char *texto)
{
    if (motivo) *motivo = texto;
    return std::nullopt;
}

// Integer luma weights per thousand, plus 500 to round to nearest; white (255, 255, 255) gives
// (255000 + 500) / 1000 = 255, so the result always fits a byte.
std::uint8_t cinza(std::uint8_t b, std::uint8_t g, std::uint8_t r)
{
    return static_cast<std::uint8_t>((299 * r + 587 * g + 114 * b + 500) / 1000);
}

}  // namespace

std::vector<std::uint8_t> CodificaBmp(const Imagem &imagem)
{
    // Each row is padded to a multiple of 4 bytes: width 3 gives 9 bytes, rounded up to 12; width
    // 640 gives 1920, unchanged.
    const size_t linha = (static_cast<size_t>(imagem.largura) * 3 + 3) & ~size_t(3);
    const size_t dados = linha * imagem.altura;
    // 54 bytes is the 14-byte file header plus the 40-byte info header; the zero fill leaves
    // compression and palette count at 0.
    std::vector<std::uint8_t> b(54 + dados, 0);
    b[0] = 'B';
    b[1] = 'M';
    poe32(b, 2, static_cast<std::uint32_t>(b.size()));
    poe32(b, 10, 54);
    poe32(b, 14, 40);
    poe32(b, 18, static_cast<std::uint32_t>(imagem.largura));
    poe32(b, 22, static_cast<std::uint32_t>(imagem.altura));
    poe16(b, 26, 1);
    poe16(b, 28, 24);
    poe32(b, 34, static_cast<std::uint32_t>(dados));
    poe32(b, 38, 2835);  // 72 dpi
    poe32(b, 42, 2835);
    for (int y = 0; y < imagem.altura; ++y) {
        // Picture row 0 goes to the last stored row, as a bottom-up file requires.
        std::uint8_t *destino = b.data() + 54 + linha * (imagem.altura - 1 - y);
        for (int x = 0; x < imagem.largura; ++x) {
            const std::uint8_t v = imagem.at(x, y);
            destino[3 * x] = destino[3 * x + 1] = destino[3 * x + 2] = v;
        }
    }
    return b;
}

std::optional<Imagem> DecodificaBmp(const std::uint8_t *d, size_t n, std::string *motivo)
{
    if (d == nullptr || n < kCabecalhoArquivo + kCabecalhoInfoMinimo) return falha(motivo, "arquivo curto demais");
    if (d[0] != 'B' || d[1] != 'M') return falha(motivo, "assinatura BM ausente");
    const std::uint32_t tamanhoDeclarado = le32(d + 2);
    const std::uint32_t inicio = le32(d + 10);
    const std::uint32_t cabecalho = le32(d + 14);
    // The 64-bit sum keeps a huge declared header size from wrapping past the length check.
    if (cabecalho < kCabecalhoInfoMinimo || kCabecalhoArquivo + static_cast<std::uint64_t>(cabecalho) > n)
        return falha(motivo, "cabeçalho inválido");
    // A writer may leave the file size 0; any other value must not claim
    // more than the file holds.
    if (tamanhoDeclarado != 0 && tamanhoDeclarado > n) return falha(motivo, "tamanho declarado maior que o arquivo");
    const auto largura = static_cast<std::int32_t>(le32(d + 18));
    const auto alturaBruta = static_cast<std::int32_t>(le32(d + 22));
    const std::uint16_t bits = le16(d + 28);
    const std::uint32_t compressao = le32(d + 30);
    // INT32_MIN is refused because negating it for a top-down height would overflow.
    if (largura <= 0 || alturaBruta == 0 || alturaBruta == std::numeric_limits<std::int32_t>::min())
        return falha(motivo, "dimensões inválidas");
    const bool deCimaParaBaixo = alturaBruta < 0;
    const std::int32_t altura = deCimaParaBaixo ? -alturaBruta : alturaBruta;
    if (largura > kLadoMaximo || altura > kLadoMaximo) return falha(motivo, "dimensões absurdas");
    // BI_BITFIELDS with the usual masks is plain BGRA for 32 bits.
    if (!(compressao == 0 || (compressao == 3 && bits == 32))) return falha(motivo, "compressão não suportada");
    if (bits != 8 && bits != 24 && bits != 32) return falha(motivo, "profundidade não suportada");

    // The headers (and the palette, and the three masks of BI_BITFIELDS
    // after a 40-byte header) come before the pixels: pixel data that
    // starts inside them would read the headers as the picture's first rows.
    std::uint64_t fimCabecalhos = kCabecalhoArquivo + static_cast<std::uint64_t>(cabecalho);
    // Three 4-byte colour masks follow a 40-byte header under BI_BITFIELDS.
    if (compressao == 3 && cabecalho == kCabecalhoInfoMinimo) fimCabecalhos += 12;
    std::uint8_t paleta[256] = {};
    if (bits == 8) {
        // Offset 46 is the info header's colour count; each palette entry takes 4 bytes.
        std::uint32_t cores = le32(d + 46);
        if (cores == 0) cores = 256;
        if (cores > 256) return falha(motivo, "paleta inválida");
        const std::uint64_t inicioPaleta = fimCabecalhos;
        fimCabecalhos += 4ull * cores;
        if (fimCabecalhos > n) return falha(motivo, "paleta truncada");
        for (std::uint32_t i = 0; i < cores; ++i) {
            const std::uint8_t *c = d + inicioPaleta + 4 * i;
            paleta[i] = cinza(c[0], c[1], c[2]);
        }
    }
    if (inicio < fimCabecalhos) return falha(motivo, "início dos pixels dentro dos cabeçalhos");
    // Rows pad to 32 bits: width 5 at 24 bits is 120 bits, (120 + 31) / 32 = 4 words, so 16 bytes.
    const std::uint64_t linha = ((static_cast<std::uint64_t>(largura) * bits + 31) / 32) * 4;
    // Testing inicio > n first keeps n - inicio from wrapping around.
    if (inicio > n || linha * static_cast<std::uint64_t>(altura) > n - inicio)
        return falha(motivo, "dados de imagem truncados");
    // The header's image size, when given, must agree with the rows.
    const std::uint32_t tamanhoImagem = le32(d + 34);
    if (tamanhoImagem != 0 && tamanhoImagem < linha * static_cast<std::uint64_t>(altura))
        return falha(motivo, "tamanho da imagem inconsistente com as dimensões");

    Imagem img(largura, altura);
    for (int y = 0; y < altura; ++y) {
        // In a bottom-up file, picture row y is stored at row altura - 1 - y.
        const int origemY = deCimaParaBaixo ? y : altura - 1 - y;
        const std::uint8_t *p = d + inicio + linha * origemY;
        for (int x = 0; x < largura; ++x) {
            std::uint8_t v = 0;
            switch (bits) {
            case 8: v = paleta[p[x]]; break;
            case 24: v = cinza(p[3 * x], p[3 * x + 1], p[3 * x + 2]); break;
            // 32-bit pixels take blue, green and red and skip the fourth byte.
            default: v = cinza(p[4 * x], p[4 * x + 1], p[4 * x + 2]); break;
            }
            img.at(x, y) = v;
        }
    }
    return img;
}

}  // namespace vk::instrumento
