// The capture module of the virtual instrument.
#include "DialogoCaptura.h"
#include "Imagem.h"
#include "Superficie.h"
#include "Tracador.h"

#include "vkfluxo.hpp"
#include "vkmodulo.h"

#include <QApplication>

using namespace vk::instrumento;

namespace {

bool EscreveImagens(const Cena &cena, const Imagem &frontal, VKFluxo *ImagemFrontal, VKFluxo *ImagemLateral)
{
    const auto bmpFrontal = CodificaBmp(frontal);
    if (!vk::escreveBytes(ImagemFrontal, bmpFrontal.data(), bmpFrontal.size())) return false;
    if (ImagemLateral != nullptr) {
        const auto bmpLateral = CodificaBmp(RenderizaLateral(cena));
        if (!vk::escreveBytes(ImagemLateral, bmpLateral.data(), bmpLateral.size())) return false;
    }
    return true;
}

}  // namespace

extern "C" {

VK_EXPORTA int32_t Digitalizar(VKHandle Handle, VKFluxo *ImagemFrontal, VKFluxo *ImagemLateral, int32_t,
                               const char *Titulo)
{
    try {
        // The dialog needs the caller's application object; a caller
        // without one gets nothing (an empty frontal stream).
        if (ImagemFrontal == nullptr || qobject_cast<QApplication *>(QCoreApplication::instance()) == nullptr)
            return 0;
        DialogoCaptura dialogo(reinterpret_cast<QWidget *>(Handle), Titulo ? QString::fromUtf8(Titulo) : QString());
        if (dialogo.exec() != QDialog::Accepted) return 0;
        return EscreveImagens(dialogo.cena(), dialogo.frontal(), ImagemFrontal, ImagemLateral) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// Not part of the program's contract: the same capture without a window,
// for tools and tests. Superficie as "esfera:7.8", "torica:7.6,7.9,90", ...
VK_EXPORTA int32_t DigitalizarModelo(const char *Superficie, VKFluxo *ImagemFrontal, VKFluxo *ImagemLateral,
                                     uint32_t Semente)
{
    try {
        if (Superficie == nullptr || ImagemFrontal == nullptr) return 0;
        auto cena = InterpretaSuperficie(Superficie);
        if (!cena) return 0;
        cena->semente = Semente;
        return EscreveImagens(*cena, RenderizaFrontal(*cena), ImagemFrontal, ImagemLateral) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

VK_EXPORTA int32_t Info(VKFluxo *Saida)
{
    try {
        return vk::escreveLinhas(Saida, {"Instrumento Placido virtual (captura)", "1.0"}) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

}  // extern "C"
