// Rendered pictures shared by the tests: each model is rendered once per
// run (rendering is the slow part under the sanitizers).
#pragma once

#include "Superficie.h"
#include "Tracador.h"

#include <map>
#include <stdexcept>
#include <string>

namespace vk::instrumento::teste {

inline const Imagem &Renderizada(const std::string &modelo, unsigned semente = 7)
{
    static std::map<std::pair<std::string, unsigned>, Imagem> cache;
    auto &img = cache[{modelo, semente}];
    if (img.pixels.empty()) {
        auto cena = InterpretaSuperficie(modelo);
        if (!cena) throw std::runtime_error("modelo inválido: " + modelo);
        cena->semente = semente;
        img = RenderizaFrontal(*cena);
    }
    return img;
}

}  // namespace vk::instrumento::teste
