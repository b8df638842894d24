// libFuzzer target: the exam reader on arbitrary bytes, and the
// Windows-1252 conversion both ways.
#include "Exame.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    const std::string bytes(reinterpret_cast<const char *>(dados), tamanho);
    const vk::LinhasExame linhas = vk::DecodificaLinhasExame(bytes);
    auto exame = std::make_unique<vk::TExame>();
    exame->CentroX = 1234;
    if (vk::LeCorpoExame(linhas, *exame, "fuzz")) {
        if (exame->CentroX != 1234) std::abort();  // a failed read must leave the record alone
    } else {
        // What was read completely must write and read back.
        for (auto &l : exame->Cabecalho)
            if (!vk::ParaWindows1252(l)) l.clear();
        const vk::LinhasExame novas = vk::LinhasDoExame(*exame);
        auto relido = std::make_unique<vk::TExame>();
        if (vk::LeCorpoExame(novas, *relido, "fuzz")) std::abort();
    }
    // Any byte text comes back unchanged through UTF-8.
    const std::string utf8 = vk::DeWindows1252(bytes);
    const auto volta = vk::ParaWindows1252(utf8);
    bool controle = false;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        controle |= b < 0x20 && b != '\t' && b != '\r' && b != '\n';
    }
    if (!controle && (!volta || *volta != bytes)) std::abort();
    return 0;
}
