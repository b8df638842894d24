// One source for the small modules the loader tests build: each build
// switches entries on with compile definitions. Every call appends a line
// to the file named by VK_TESTE_REGISTRO, so that a test can see what the
// module received.
#include "vkfluxo.hpp"
#include "vkmodulo.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {
// Opens, appends to and closes the file on each call, so every line is on disk before the test
// reads the log. With VK_TESTE_REGISTRO unset, or a file that cannot open, nothing is recorded.
void registra(const std::string &linha)
{
    if (const char *arquivo = std::getenv("VK_TESTE_REGISTRO")) {
        if (FILE *f = std::fopen(arquivo, "a")) {
            std::fprintf(f, "%s\n", linha.c_str());
            std::fclose(f);
        }
    }
}
// Uses %g, so 0.0185 prints as "0.0185" and 241.0 as "241", keeping the expected log lines short.
std::string numero(double v)
{
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}
}  // namespace

extern "C" {

#ifdef COM_INFO
// Writes the name and version lines that LeInfoModulo returns for kind 2.
VK_EXPORTA int32_t Info(VKFluxo *saida)
{
    vk::escreveLinhas(saida, {"Modulo de teste", "9.8.7"});
    return 1;
}
#endif

#ifdef COM_INFOMAPA
// INFO_TIPO comes from the build, and for mapa_ok the lines read back are "Mapa de teste", "1",
// "1", "0.0.1".
VK_EXPORTA int32_t InfoMapa(VKFluxo *saida)
{
    vk::escreveLinhas(saida, {"Mapa de teste", INFO_TIPO, "1", "0.0.1"});
    return 1;
}
#endif

#ifdef VERSAO_CONTRATO
// Lets a build declare a contract version, which is how mapa_versao2 gets refused.
VK_EXPORTA int32_t VKVersaoContrato(void) { return VERSAO_CONTRATO; }
#endif

#ifdef CAPTURA_BYTES
// The call is recorded before anything else, so a build that throws still leaves its line in the
// log. CAPTURA_BYTES sets the size of the frontal image. The lateral stream always gets one byte.
VK_EXPORTA int32_t Digitalizar(VKHandle, VKFluxo *frontal, VKFluxo *lateral, int32_t olho, const char *titulo)
{
    registra("Digitalizar " + std::to_string(olho) + " " + (titulo ? titulo : "(sem titulo)"));
#ifdef LANCA
    throw std::runtime_error("falha de captura");
#endif
    const std::string imagem(CAPTURA_BYTES, 'B');
    vk::escreveBytes(frontal, imagem.data(), imagem.size());
    vk::escreveBytes(lateral, "L", 1);
    return 1;
}
#endif

#ifdef COM_PROCESSAMENTO
VK_EXPORTA int32_t ProcessaImagem(VKHandle, VKFluxo *frontal, double *cx, double *cy, TMatrizAngAnel *anel2,
                                  TMatrizAng *ang, TMatrizAngAnel *anel1, TPupila *pupila, double fator)
{
    // Records the frontal stream's size, the factor and the sum of the four pupil edges. A sum of
    // 0 shows that the caller zeroed the box before the call.
    registra("ProcessaImagem " + std::to_string(frontal->Tamanho(frontal)) + " " + numero(fator) + " pupila " +
             std::to_string(pupila->Esquerda + pupila->Topo + pupila->Direita + pupila->Base));
    *cx = 321.5;
    *cy = 239.25;
    (*anel1)[0][0] = 43.25;
    (*anel2)[0][0] = 11.5;
    (*ang)[0] = 16;
    *pupila = TPupila{300, 220, 340, 260};
    // PROCESSA_RETORNO is set per build, so one source gives both a detection that succeeds and
    // one that fails.
    return PROCESSA_RETORNO;
}
#ifdef COM_AVISO
// A reading that succeeded with a sector the instrument could not read.
VK_EXPORTA int32_t MotivoProcessamento(VKFluxo *saida)
{
    // Written only by builds with COM_AVISO, as the reason text that goes with a successful
    // result.
    vk::escreveLinhas(saida, {"parte da córnea não foi lida: meridianos 84° a 95° (12°, inferior) sem leitura"});
    return 1;
}
#endif
#ifndef SEM_ESFERA
// Records the radius text and the image size, then writes three lines. The caller returns them
// joined with CRLF.
VK_EXPORTA int32_t ProcessaEsfera(VKHandle, VKFluxo *imagem, const char *raio, VKFluxo *saida, double)
{
    registra(std::string("ProcessaEsfera ") + raio + " " + std::to_string(imagem->Tamanho(imagem)));
    vk::escreveLinhas(saida, {"43.66", "1", "2"});
    return PROCESSA_RETORNO;
}
#endif
#endif

#ifdef COM_MAPA
// Logs what arrived as numbers: the centre, the first patient line and the line count, one cell of
// each array, the left pupil edge, the factor, and whether each image stream was non-null. A build
// with LANCA throws first, so it logs nothing.
VK_EXPORTA int32_t ProcessaMapa(VKHandle, VKFluxo *frontal, VKFluxo *lateral, double cx, double cy, VKFluxo *dadosPac,
                                const TMatrizAngAnel *anel2, const TMatrizAng *ang, const TMatrizAngAnel *anel1,
                                const TPupila *pupila, const TParamMapa *param)
{
#ifdef LANCA
    throw std::runtime_error("falha do mapa");
#endif
    const auto linhas = vk::leLinhas(dadosPac);
    registra("ProcessaMapa " + numero(cx) + " " + numero(cy) + " " + (linhas.empty() ? "" : linhas[0]) + " " +
             std::to_string(linhas.size()) + " " + numero((*anel1)[0][0]) + " " + numero((*anel2)[0][0]) + " " +
             std::to_string((*ang)[0]) + " " + std::to_string(pupila->Esquerda) + " " + numero(param->FatorCorrecao) +
             " imagens " + std::to_string(frontal != nullptr) + std::to_string(lateral != nullptr));
    // AbreMapa treats this return of 2 as success.
    return 2;
}
#ifndef SEM_VISUALIZAR
VK_EXPORTA int32_t Visualizar(VKHandle, VKFluxo *saida, VKFluxo *frontal, double cx, double, const TMatrizAngAnel *,
                              const TMatrizAng *, const TMatrizAngAnel *anel1, const TPupila *,
                              TResultadoVisualizar *resultado, double fator)
{
    registra("Visualizar " + numero(cx) + " " + numero(fator) + " frontal " + std::to_string(frontal != nullptr));
    // Writes a 12-byte stream starting with "BM". Miniatura hands it back rewound to position 0.
    vk::escreveBytes(saida, "BMxxxxxxxxxx", 12);
    // MaiorDioptria echoes the first cell of anel1, so a test can see which exam the thumbnail was
    // drawn from.
    resultado->MaiorDioptria = (*anel1)[0][0];
    return 0;
}
#endif
#endif

#ifdef COM_MAPAS
// Echoes the list back as the chosen exams. A build with RESPOSTA_ORT adds a fourth line, ".ort",
// which switches the exam files' extension. WIZARD_RETORNO lets one build refuse.
VK_EXPORTA int32_t Wizard(VKHandle, VKFluxo *lista, VKFluxo *escolhidos, VKFluxo *resposta, int32_t tipo)
{
    const auto linhas = vk::leLinhas(lista);
    registra("Wizard " + std::to_string(linhas.size()) + " " + std::to_string(tipo));
    vk::escreveLinhas(escolhidos, linhas);
#ifdef RESPOSTA_ORT
    vk::escreveLinhas(resposta, {"a", "b", "c", ".ort"});
#else
    vk::escreveLinhas(resposta, {"a", "b", "c"});
#endif
    return WIZARD_RETORNO;
}
// The response stream is read back here to show how many lines the wizard's answer left in it.
// Each exam adds its first patient line and one cell of each array.
VK_EXPORTA int32_t ProcessaMapas(VKHandle, VKFluxo *const *dadosPac, const TMatrizAngAnel *anel2, const TMatrizAng *ang,
                                 const TMatrizAngAnel *anel1, const TPupila *, int32_t n, VKFluxo *resposta,
                                 const TParamMapa *)
{
    std::string linha = "ProcessaMapas " + std::to_string(n) + " resposta " + std::to_string(vk::leLinhas(resposta).size());
    for (int i = 0; i < n; ++i)
        linha += " [" + vk::leLinhas(dadosPac[i])[0] + " " + numero(anel1[i][0][0]) + " " + numero(anel2[i][0][0]) +
                 " " + std::to_string(ang[i][0]) + "]";
    registra(linha);
    return 1;
}
#endif

}  // extern "C"
