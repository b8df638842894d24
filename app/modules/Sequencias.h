// The call sequences of the program that need no window: each loads its
// module, calls it, and unloads it. A module that is missing, lacks an
// entry or throws makes the sequence fail quietly (no crash, no message);
// the caller decides what the user sees.
#pragma once

#include "Exame.h"
#include "vkfluxo.hpp"
#include "vkmodulo.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vk {

// A captured frontal image shorter than this is a failed capture.
inline constexpr std::int64_t kMinimoImagemFrontal = 10;

// Module information: kind 1 calls InfoMapa, kind 2 calls Info. The lines
// the module wrote, or nothing when it could not be loaded or called.
std::optional<std::vector<std::string>> LeInfoModulo(const std::filesystem::path &modulo, int tipo);

// Capture of one eye (Olho 1 right, 0 left). The streams are emptied first;
// true when the frontal image holds at least kMinimoImagemFrontal bytes.
bool CapturaOlho(const std::filesystem::path &modulo, VKHandle janela, int olho, const char *titulo,
                 FluxoMemoria &frontal, FluxoMemoria &lateral);

// Ring detection of one eye: fills centre, matrices, MatAng and pupil box of
// `exame` (the header is left alone). True when the module returned 1;
// on failure `exame` is unchanged. `motivo`, when given, receives the
// module's own word on the call (why it failed, or a warning about the
// reading), empty when the module has none.
bool DetectaAneis(const std::filesystem::path &modulo, VKHandle janela, FluxoMemoria &frontal,
                  double fatorCorrecao, TExame &exame, std::string *motivo = nullptr);

// Opens a map of one exam in a single-exam map module (the wizard's map
// preview with images, the browser's map without). False only when the
// module could not be loaded or threw.
// `acaoExame`, when given, is what the map window may ask of the host for
// this exam (VK_ACAO_EXPORTAR_DICOM, VK_ACAO_ENVIAR_PACS), called with the
// map window's handle; it is offered only to modules with DefineAcaoExame.
using AcaoExame = std::function<bool(VKHandle janela, int acao)>;
bool AbreMapa(const std::filesystem::path &modulo, VKHandle janela, VKFluxo *frontal, VKFluxo *lateral,
              const TExame &exame, const TParamMapa &param, const AcaoExame &acaoExame = {});

// The browser's preview picture through the module's Visualizar. False when
// the module could not be loaded, has no Visualizar, threw, or wrote nothing.
bool Miniatura(const std::filesystem::path &modulo, VKHandle janela, const TExame &exame, double fatorCorrecao,
               FluxoMemoria &saida, TResultadoVisualizar &resultado);

// One calibration sphere: capture with eye 1 and the title, then sphere
// processing. Codes 300 and 301 are shown to the user by the calibration.
enum class ResultadoEsfera {
    Processada,          // ProcessaEsfera returned 1; `saida` holds its text
    ErroCaptura,         // capture module could not be loaded (300)
    ErroProcessamento,   // processing module could not be loaded (301)
    CapturaVazia,        // nothing captured (cancelled)
    FalhaProcessamento,  // ProcessaEsfera did not return 1, or threw
};
ResultadoEsfera ProcessaEsferaCalibracao(const std::filesystem::path &moduloCaptura,
                                         const std::filesystem::path &moduloProcessamento, VKHandle janela,
                                         const std::string &titulo, const std::string &raio, double fatorCorrecao,
                                         std::string &saida, const std::function<void()> &processaEventos = {});

// Multi-exam modules.

// One exam the browser lists: its name and its kind mark ("T" for ".tpx").
struct ExameListado {
    std::string nome;
    std::string tipo;
};
inline constexpr const char *kExamesInsuficientes = "Não há número de exames suficiente para gerar o mapa desejado.";
// What the multi-exam module needs, said after the message above: the
// comparison takes two exams of one eye, the progression three.
std::string ExamesNecessarios(const std::string &modulo);

// The exam list handed to the module named `modulo` (its file name without
// the extension). "Quiral" and "Bivant" get bare names (on the patients
// page only the exams of kind "T") and need at least 3 and 2 of them; any
// other module gets every exam as its kind mark followed by its name ("T"
// for all on the examples page). No value when there are too few exams:
// the caller shows kExamesInsuficientes and loads nothing.
std::optional<std::vector<std::string>> ListaMultiExame(const std::string &modulo,
                                                        const std::vector<ExameListado> &exames, bool paginaExemplos);

struct PedidoMultiExame {
    std::filesystem::path modulo;               // module folder + file name
    std::vector<std::string> listaExames;       // lines of the exam list given to Wizard
    int tipo = 0;                               // instrument type
    TParamMapa param{};
    // The file of a chosen exam, from its name and the extension the answer chose.
    std::function<std::filesystem::path(const std::string &nome, const std::string &extensao)> arquivoDoExame;
};
enum class ResultadoMultiExame {
    Concluido,       // ProcessaMapas was called
    NaoCarregou,     // the module could not be loaded
    Recusado,        // Wizard did not return 1 (or threw)
    ExameFaltando,   // a chosen exam's file does not exist
    ExameInvalido,   // a chosen exam's file could not be read
};
struct RespostaMultiExame {
    ResultadoMultiExame resultado = ResultadoMultiExame::NaoCarregou;
    std::string arquivo;          // the missing or unreadable file
    std::optional<ErroExame> erro;
};
RespostaMultiExame ExecutaMultiExame(const PedidoMultiExame &pedido, VKHandle janela);

// The extension for the chosen exams: the answer's line 3 when it is ".ort"
// or ".tpx" and the answer has more than 3 lines, otherwise ".tpx".
std::string ExtensaoDaResposta(const std::vector<std::string> &resposta);

}  // namespace vk
