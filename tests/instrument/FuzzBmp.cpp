// The picture reader under libFuzzer: any byte string is either refused or
// read within its bounds. A picture of the camera's size (longer inputs
// than CTest's run allows) goes on to the ring detection.
#include "Deteccao.h"
#include "Imagem.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dados, std::size_t tamanho)
{
    const auto imagem = vk::instrumento::DecodificaBmp(dados, tamanho);
    if (imagem && imagem->largura == vk::instrumento::kLargura && imagem->altura == vk::instrumento::kAltura)
        (void)vk::instrumento::DetectaAneis(*imagem);
    return 0;
}
