// BMP streams: what the capture writes reads back, and damaged or foreign
// streams are refused without reading past their end.
#include "Imagem.h"
#include "Processamento.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vk::instrumento;

namespace {

// Each pixel is (x*7 + y*3) mod 256, so neighbouring pixels differ and a shifted or flipped row
// shows up in the comparison; for example, (2, 1) holds 17.
Imagem Degrade(int l, int a)
{
    Imagem img(l, a);
    for (int y = 0; y < a; ++y)
        for (int x = 0; x < l; ++x) img.at(x, y) = static_cast<std::uint8_t>((x * 7 + y * 3) % 256);
    return img;
}

// Writes v little-endian, as BMP headers store their fields. at() throws when pos + 3 is past the
// end.
void Poe32(std::vector<std::uint8_t> &b, size_t pos, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.at(pos + i) = (v >> (8 * i)) & 0xff;
}

// A top-down 8-bit BMP with a grey palette, as other programs write them.
std::vector<std::uint8_t> Bmp8(const Imagem &img)
{
    // Rows are padded to a multiple of 4 bytes: width 13 gives 16.
    const size_t linha = (img.largura + 3) & ~3u;
    // The 14-byte file header and the 40-byte info header make 54, followed by 256 four-byte
    // palette entries (1024 bytes).
    std::vector<std::uint8_t> b(54 + 1024 + linha * img.altura, 0);
    b[0] = 'B', b[1] = 'M';
    Poe32(b, 10, 54 + 1024);
    Poe32(b, 14, 40);
    Poe32(b, 18, img.largura);
    // A negative height marks rows stored top to bottom, so row y of the picture is copied to row
    // y of the stream with no flip.
    Poe32(b, 22, static_cast<std::uint32_t>(-img.altura));
    b[26] = 1, b[28] = 8;
    for (int i = 0; i < 256; ++i) b[54 + 4 * i] = b[55 + 4 * i] = b[56 + 4 * i] = static_cast<std::uint8_t>(i);
    for (int y = 0; y < img.altura; ++y) std::memcpy(&b[54 + 1024 + linha * y], &img.pixels[y * img.largura], img.largura);
    return b;
}

}  // namespace

TEST(Bmp, LeOQueGravaEmQualquerLargura)
{
    // Widths 1 to 5 cover every row padding from 0 to 3 bytes; 639 and 640 sit at the camera's
    // width.
    for (int largura : {1, 2, 3, 4, 5, 639, 640}) {
        const Imagem img = Degrade(largura, 7);
        const auto bmp = CodificaBmp(img);
        const auto lida = DecodificaBmp(bmp.data(), bmp.size());
        ASSERT_TRUE(lida) << largura;
        EXPECT_EQ(lida->pixels, img.pixels) << largura;
    }
}

TEST(Bmp, LeOitoBitsDeCimaParaBaixo)
{
    const Imagem img = Degrade(13, 5);
    const auto bmp = Bmp8(img);
    const auto lida = DecodificaBmp(bmp.data(), bmp.size());
    ASSERT_TRUE(lida);
    EXPECT_EQ(lida->pixels, img.pixels);
}

TEST(Bmp, RecusaFluxosDanificados)
{
    const auto bom = CodificaBmp(Degrade(640, 480));
    struct Caso {
        const char *nome;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Caso> casos;
    // Cuts at: nothing, the signature alone, one byte short of the 54 header bytes, the headers
    // with no pixels, half the stream and one byte short of the whole.
    for (size_t corte : {size_t(0), size_t(2), size_t(53), size_t(54), bom.size() / 2, bom.size() - 1})
        casos.push_back({"truncado", std::vector<std::uint8_t>(bom.begin(), bom.begin() + corte)});
    auto assinatura = bom;
    assinatura[0] = 'P';
    casos.push_back({"assinatura", assinatura});
    auto largura = bom;
    Poe32(largura, 18, 0);
    casos.push_back({"largura zero", largura});
    auto enorme = bom;
    Poe32(enorme, 18, 0x7fffffff);
    casos.push_back({"largura enorme", enorme});
    auto alturaMinima = bom;
    // A height of INT_MIN cannot be negated as an int to obtain the row count.
    Poe32(alturaMinima, 22, 0x80000000u);
    casos.push_back({"altura INT_MIN", alturaMinima});
    auto comprimido = bom;
    // Byte 30 is the compression field; 1 asks for run-length encoding.
    comprimido[30] = 1;
    casos.push_back({"RLE", comprimido});
    auto bits = bom;
    bits[28] = 16;
    casos.push_back({"16 bits", bits});
    auto inicio = bom;
    Poe32(inicio, 10, 0xfffffff0u);
    casos.push_back({"início além do fim", inicio});
    auto cabecalho = bom;
    Poe32(cabecalho, 14, 0xffffff00u);
    casos.push_back({"cabeçalho enorme", cabecalho});
    // Pixel data offset 0, as a broken writer left it: read, the picture
    // would start with the headers and sit 18 px off.
    for (std::uint32_t dentro : {0u, 14u, 53u}) {
        auto sobreposto = bom;
        Poe32(sobreposto, 10, dentro);
        casos.push_back({"pixels dentro dos cabeçalhos", sobreposto});
    }
    auto paleta = Bmp8(Degrade(640, 480));
    // The pixel offset points halfway into the 1024-byte palette.
    Poe32(paleta, 10, 54 + 512);
    casos.push_back({"pixels dentro da paleta", paleta});
    auto declarado = bom;
    Poe32(declarado, 2, static_cast<std::uint32_t>(bom.size() + 1));
    casos.push_back({"tamanho declarado além do arquivo", declarado});
    auto tamanhoImagem = bom;
    // Byte 34 holds the declared image size, here far below 480 padded rows of 640 bytes.
    Poe32(tamanhoImagem, 34, 1000);
    casos.push_back({"tamanho da imagem menor que as linhas", tamanhoImagem});
    for (const auto &c : casos) {
        std::string motivo;
        // Each refusal must also fill in the reason.
        EXPECT_FALSE(DecodificaBmp(c.bytes.data(), c.bytes.size(), &motivo)) << c.nome;
        EXPECT_FALSE(motivo.empty()) << c.nome;
    }
}

TEST(Bmp, SoAceitaOTamanhoDaCamera)
{
    // One size at half scale, one row short and one column too many: ImagemDeBmp must refuse each
    // one and name the 640 x 480 it wants.
    for (auto [l, a] : {std::pair{320, 240}, {640, 479}, {641, 480}}) {
        std::string motivo;
        EXPECT_FALSE(ImagemDeBmp(CodificaBmp(Degrade(l, a)), &motivo)) << l << "x" << a;
        EXPECT_NE(motivo.find("640 x 480"), std::string::npos);
    }
    EXPECT_TRUE(ImagemDeBmp(CodificaBmp(Degrade(640, 480))));
}
