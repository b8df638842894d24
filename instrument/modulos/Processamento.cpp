// The processing module: ring detection and calibration spheres.
#include "Processamento.h"

#include "vkfluxo.hpp"
#include "vkmodulo.h"

#include <cstring>
#include <string>

using namespace vk::instrumento;

namespace {
// What the last ProcessaImagem call has to say (MotivoProcessamento).
std::string gMotivo;
}  // namespace

extern "C" {

// Decodes the BMP from the stream and runs ProcessaFrontal with the installed calibration, if
// there is one. It then copies the centre, the three matrices and the pupil into the caller's
// outputs. It returns 1 on success and 0 otherwise.
VK_EXPORTA int32_t ProcessaImagem(VKHandle, VKFluxo *ImagemFrontal, double *CentroX, double *CentroY,
                                  TMatrizAngAnel *MatAnel2, TMatrizAng *MatAng, TMatrizAngAnel *MatAnel1,
                                  TPupila *Pupila, double FatorCorrecao)
{
    try {
        // Set before the checks, so that a null argument leaves this reason for
        // MotivoProcessamento.
        gMotivo = "argumentos inválidos";
        if (!ImagemFrontal || !CentroX || !CentroY || !MatAnel2 || !MatAng || !MatAnel1 || !Pupila) return 0;
        // Cleared so that ImagemDeBmp and ProcessaFrontal can write their own reason on failure.
        gMotivo.clear();
        const auto imagem = ImagemDeBmp(vk::leTudo(ImagemFrontal), &gMotivo);
        if (!imagem) return 0;
        const auto calibracao = CalibracaoInstalada();
        const auto r = ProcessaFrontal(*imagem, FatorCorrecao, calibracao ? &*calibracao : nullptr, &gMotivo);
        if (!r) return 0;
        // On success, the reason becomes the result's warning, which may be empty.
        gMotivo = r->aviso;
        *CentroX = r->centroX;
        *CentroY = r->centroY;
        // Whole matrices are copied using their types' sizes.
        std::memcpy(*MatAnel1, r->matAnel1, sizeof(TMatrizAngAnel));
        std::memcpy(*MatAnel2, r->matAnel2, sizeof(TMatrizAngAnel));
        std::memcpy(*MatAng, r->matAng, sizeof(TMatrizAng));
        *Pupila = TPupila{r->pupila[0], r->pupila[1], r->pupila[2], r->pupila[3]};
        return 1;
    } catch (...) {
        // Any exception becomes a 0 return with a generic reason.
        gMotivo = "erro interno no processamento da imagem";
        return 0;
    }
}

// Writes the reason from the latest ProcessaImagem call as a single line.
VK_EXPORTA int32_t MotivoProcessamento(VKFluxo *Saida)
{
    try {
        if (!Saida) return 0;
        return vk::escreveLinhas(Saida, {gMotivo}) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

VK_EXPORTA int32_t ProcessaEsfera(VKHandle, VKFluxo *Imagem, const char *Raio, VKFluxo *Saida,
                                  double FatorCorrecao)
{
    try {
        if (!Imagem || !Raio || !Saida) return 0;
        // The radius text must parse before the image is even read.
        const auto raio = InterpretaRaio(Raio);
        if (!raio) return 0;
        const auto imagem = ImagemDeBmp(vk::leTudo(Imagem));
        if (!imagem) return 0;
        const auto texto = TextoEsfera(*imagem, *raio, FatorCorrecao);
        if (!texto) return 0;
        // Rewinds the output so the text starts at offset 0; a failed seek returns 0.
        if (Saida->Posiciona(Saida, 0, VK_ORIGEM_INICIO) < 0) return 0;
        return vk::escreveBytes(Saida, texto->data(), texto->size()) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

VK_EXPORTA int32_t Info(VKFluxo *Saida)
{
    try {
        return vk::escreveLinhas(Saida, {"Processamento de imagens do instrumento Placido virtual", "1.0"}) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

}  // extern "C"
