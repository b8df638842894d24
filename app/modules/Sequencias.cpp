/*
 * Runs each step that talks to a loadable module as one short sequence: load the family's slot,
 * set a LiberaAoSair guard so the slot is unloaded on every later return, call the module's
 * entries through chamaProtegido so a throw becomes a plain failure, then read what the module
 * wrote into in-memory streams. Streams handed to a module are written first and rewound, so the
 * module reads from their start. Results reach the caller only through output parameters and
 * return values. Where two guards or a guard and an offer live together, their reverse destruction
 * order decides what runs while the module is still loaded.
 */
#include "Sequencias.h"

#include "Carregadores.h"

#include <cstring>
#include <memory>

namespace vk {

namespace fs = std::filesystem;

namespace {

// Runs a module entry; anything it throws counts as a failure.
template <typename F>
bool chamaProtegido(F &&f)
{
    // True only when f returns normally; any value f computes leaves through references it
    // captured, as the callers do with retorno.
    try {
        f();
        return true;
    } catch (...) {
        return false;
    }
}

// Unloads a family's slot when the sequence leaves, whatever path it takes.
struct LiberaAoSair {
    // Must point at a Libera… function; every sequence builds the guard only after its Carrega…
    // call succeeded, so a failed load never reaches an unload.
    void (*libera)();
    ~LiberaAoSair() { libera(); }
};

}  // namespace

std::optional<std::vector<std::string>> LeInfoModulo(const fs::path &modulo, int tipo)
{
    // Any tipo other than 1 takes the Info branch below.
    if (!CarregaInfo(modulo, tipo)) return std::nullopt;
    LiberaAoSair libera{&LiberaInfo};
    FluxoMemoria saida;
    const bool ok = chamaProtegido([&] {
        if (tipo == 1)
            Info().InfoMapa(saida.fluxo());
        else
            Info().Info(saida.fluxo());
    });
    // A throw gives no value at all, as opposed to the lines the module wrote.
    if (!ok) return std::nullopt;
    return leLinhas(saida.fluxo());
}

bool CapturaOlho(const fs::path &modulo, VKHandle janela, int olho, const char *titulo, FluxoMemoria &frontal,
                 FluxoMemoria &lateral)
{
    // Emptied before loading, so a failed load or a throw leaves both streams empty.
    frontal.limpa();
    lateral.limpa();
    if (!CarregaCaptura(modulo)) return false;
    LiberaAoSair libera{&LiberaCaptura};
    if (!chamaProtegido([&] { Captura().Digitalizar(janela, frontal.fluxo(), lateral.fluxo(), olho, titulo); }))
        return false;
    // Rewound so the caller reads both images from their start.
    frontal.rebobina();
    lateral.rebobina();
    // A module that returns normally but writes, say, 9 frontal bytes still counts as a failed
    // capture.
    return frontal.tamanho() >= kMinimoImagemFrontal;
}

bool DetectaAneis(const fs::path &modulo, VKHandle janela, FluxoMemoria &frontal, double fatorCorrecao, TExame &exame,
                  std::string *motivo)
{
    // Cleared first, so an earlier reason never survives into this call.
    if (motivo) motivo->clear();
    if (!CarregaProcessamento(modulo)) return false;
    LiberaAoSair libera{&LiberaProcessamento};
    // The module writes into a scratch record: a failure leaves the exam as it was.
    auto resultado = std::make_unique<TExame>();
    // Reset so a module that never writes the pupil box leaves a value-initialised one.
    resultado->Pupila = TPupila{};
    int32_t retorno = 0;
    // The image may already have been read, so it is rewound for the module to read from its
    // start.
    frontal.rebobina();
    const bool ok = chamaProtegido([&] {
        retorno = Processamento().ProcessaImagem(janela, frontal.fluxo(), &resultado->CentroX, &resultado->CentroY,
                                                 &resultado->MatAnel2, &resultado->MatAng, &resultado->MatAnel1,
                                                 &resultado->Pupila, fatorCorrecao);
    });
    // The reason is asked for whenever ProcessaImagem did not throw, whatever it returned, so both
    // a failure's reason and a warning on a successful reading arrive; only the first line is
    // kept.
    if (ok && motivo && Processamento().MotivoProcessamento) {
        FluxoMemoria texto;
        if (chamaProtegido([&] { Processamento().MotivoProcessamento(texto.fluxo()); })) {
            texto.rebobina();
            const auto linhas = leLinhas(texto.fluxo());
            if (!linhas.empty()) *motivo = linhas.front();
        }
    }
    // Only a return of exactly 1 succeeds; 0 or 2 both leave exame untouched.
    if (!ok || retorno != 1) return false;
    // Copied field by field, so the header and every other field of exame keep their values.
    exame.CentroX = resultado->CentroX;
    exame.CentroY = resultado->CentroY;
    std::memcpy(exame.MatAnel1, resultado->MatAnel1, sizeof(TMatrizAngAnel));
    std::memcpy(exame.MatAnel2, resultado->MatAnel2, sizeof(TMatrizAngAnel));
    std::memcpy(exame.MatAng, resultado->MatAng, sizeof(TMatrizAng));
    exame.Pupila = resultado->Pupila;
    return true;
}

bool AbreMapa(const fs::path &modulo, VKHandle janela, VKFluxo *frontal, VKFluxo *lateral, const TExame &exame,
              const TParamMapa &param, const AcaoExame &acaoExame)
{
    if (!CarregaMapa(modulo)) return false;
    LiberaAoSair libera{&LiberaMapa};
    // The action is offered for this call only: taken back before the
    // module is unloaded, whichever way ProcessaMapa ends.
    struct OfereceAcao {
        TDefineAcaoExame define = nullptr;
        ~OfereceAcao()
        {
            if (define) chamaProtegido([this] { define(nullptr, nullptr); });
        }
    } oferta;
    if (acaoExame && Mapa().DefineAcaoExame) {
        // A lambda without captures converts to the plain function pointer the module takes; the
        // std::function travels through the context pointer, and any exception from the host's
        // action turns into 0 instead of passing into the module.
        const TAcaoExame chamada = [](void *contexto, VKHandle janelaMapa, int32_t acao) -> int32_t {
            try {
                return (*static_cast<const AcaoExame *>(contexto))(janelaMapa, acao) ? 1 : 0;
            } catch (...) {
                return 0;
            }
        };
        oferta.define = Mapa().DefineAcaoExame;
        // The module's entry takes a non-const context; the callback only reads it through a const
        // pointer. If the offer throws, the map is not opened.
        if (!chamaProtegido([&] { oferta.define(chamada, const_cast<AcaoExame *>(&acaoExame)); })) return false;
    }
    LinhasExame cabecalho(exame.Cabecalho.begin(), exame.Cabecalho.end());
    FluxoMemoria dadosPac;
    const std::string texto = MontaDadosPac(cabecalho);
    // Written and rewound so the module reads the patient data from its start.
    escreveBytes(dadosPac.fluxo(), texto.data(), texto.size());
    dadosPac.rebobina();
    // What ProcessaMapa reports is not looked at; only a throw makes this false.
    return chamaProtegido([&] {
        Mapa().ProcessaMapa(janela, frontal, lateral, exame.CentroX, exame.CentroY, dadosPac.fluxo(), &exame.MatAnel2,
                            &exame.MatAng, &exame.MatAnel1, &exame.Pupila, &param);
    });
}

bool Miniatura(const fs::path &modulo, VKHandle janela, const TExame &exame, double fatorCorrecao,
               FluxoMemoria &saida, TResultadoVisualizar &resultado)
{
    saida.limpa();
    if (!CarregaMapa(modulo)) return false;
    LiberaAoSair libera{&LiberaMapa};
    // A missing optional entry fails after the load; the guard still unloads the module.
    if (Mapa().Visualizar == nullptr) return false;
    // The tangential module's preview takes no correction factor: it is
    // called through its own declared signature, never through the axial one.
    const bool tangencial = modulo.stem() == "Tangencial";
    const bool ok = chamaProtegido([&] {
        if (tangencial) {
            // The stored entry is reinterpreted as TVisualizarTangencial, whose signature has no
            // fatorCorrecao.
            const auto visualizar = reinterpret_cast<TVisualizarTangencial>(Mapa().Visualizar);
            visualizar(janela, saida.fluxo(), nullptr, exame.CentroX, exame.CentroY, &exame.MatAnel2, &exame.MatAng,
                       &exame.MatAnel1, &exame.Pupila, &resultado);
        } else {
            Mapa().Visualizar(janela, saida.fluxo(), nullptr, exame.CentroX, exame.CentroY, &exame.MatAnel2,
                              &exame.MatAng, &exame.MatAnel1, &exame.Pupila, &resultado, fatorCorrecao);
        }
    });
    saida.rebobina();
    // A normal return that writes nothing still fails.
    return ok && saida.tamanho() > 0;
}

ResultadoEsfera ProcessaEsferaCalibracao(const fs::path &moduloCaptura, const fs::path &moduloProcessamento,
                                         VKHandle janela, const std::string &titulo, const std::string &raio,
                                         double fatorCorrecao, std::string &saida,
                                         const std::function<void()> &processaEventos)
{
    saida.clear();
    if (!CarregaCaptura(moduloCaptura)) return ResultadoEsfera::ErroCaptura;
    LiberaAoSair liberaCaptura{&LiberaCaptura};
    // Capture is loaded first; when processing cannot load, the capture guard already exists and
    // unloads it.
    if (!CarregaProcessamento(moduloProcessamento)) return ResultadoEsfera::ErroProcessamento;
    LiberaAoSair liberaProcessamento{&LiberaProcessamento};

    FluxoMemoria frontal, lateral, resultado;
    // Eye 1 is fixed for calibration. A throw and a capture shorter than kMinimoImagemFrontal both
    // report CapturaVazia.
    if (!chamaProtegido([&] { Captura().Digitalizar(janela, frontal.fluxo(), lateral.fluxo(), 1, titulo.c_str()); }))
        return ResultadoEsfera::CapturaVazia;
    if (frontal.tamanho() < kMinimoImagemFrontal) return ResultadoEsfera::CapturaVazia;
    // The caller's hook runs between capture and processing, while both modules stay loaded.
    if (processaEventos) processaEventos();
    frontal.rebobina();
    int32_t retorno = 0;
    const bool ok = chamaProtegido([&] {
        retorno = Processamento().ProcessaEsfera(janela, frontal.fluxo(), raio.c_str(), resultado.fluxo(), fatorCorrecao);
    });
    if (!ok || retorno != 1) return ResultadoEsfera::FalhaProcessamento;
    // The whole buffer of the result stream is taken as the text, through dados() rather than by
    // reading the stream.
    saida.assign(resultado.dados().begin(), resultado.dados().end());
    return ResultadoEsfera::Processada;
}

std::string ExtensaoDaResposta(const std::vector<std::string> &resposta)
{
    // Index 3 is the fourth line: {"a","b","c",".ort"} gives ".ort", {"a","b","c",".bmp"} or a
    // three-line answer gives ".tpx".
    if (resposta.size() > 3 && (resposta[3] == ".ort" || resposta[3] == ".tpx")) return resposta[3];
    return ".tpx";
}

std::optional<std::vector<std::string>> ListaMultiExame(const std::string &modulo,
                                                        const std::vector<ExameListado> &exames, bool paginaExemplos)
{
    std::vector<std::string> lista;
    const bool quiral = modulo == "Quiral";
    if (quiral || modulo == "Bivant") {
        for (const auto &e : exames)
            if (paginaExemplos || e.tipo == "T") lista.push_back(e.nome);
        // Quiral needs 3 names and Bivant 2: Quiral with two eligible exams gives no value, Bivant
        // with two gives the list.
        if (lista.size() < (quiral ? 3u : 2u)) return std::nullopt;
        return lista;
    }
    // Other modules never get "no value", even for an empty list: an exam "ex1" of kind "O"
    // becomes "Oex1" on the patients page and "Tex1" on the examples page.
    for (const auto &e : exames) lista.push_back((paginaExemplos ? std::string("T") : e.tipo) + e.nome);
    return lista;
}

std::string ExamesNecessarios(const std::string &modulo)
{
    if (modulo == "Quiral") return "São necessários pelo menos três exames do mesmo olho.";
    if (modulo == "Bivant") return "São necessários pelo menos dois exames do mesmo olho.";
    // Empty for every module but Quiral and Bivant.
    return {};
}

RespostaMultiExame ExecutaMultiExame(const PedidoMultiExame &pedido, VKHandle janela)
{
    RespostaMultiExame resposta;
    // resposta starts as NaoCarregou, so this early return reports it without setting anything.
    if (!CarregaMapas(pedido.modulo)) return resposta;
    LiberaAoSair libera{&LiberaMapas};

    FluxoMemoria lista, escolhidos, respostaWizard;
    escreveLinhas(lista.fluxo(), pedido.listaExames);
    lista.rebobina();
    int32_t retorno = 0;
    const bool ok = chamaProtegido([&] {
        retorno = Mapas().Wizard(janela, lista.fluxo(), escolhidos.fluxo(), respostaWizard.fluxo(), pedido.tipo);
    });
    if (!ok || retorno != 1) {
        resposta.resultado = ResultadoMultiExame::Recusado;
        return resposta;
    }
    // The answer is read here and rewound again before ProcessaMapas gets the same stream.
    const std::string extensao = ExtensaoDaResposta(leLinhas(respostaWizard.fluxo()));
    // Every line is one chosen exam, empty or not: the module pairs the
    // arrays with its own list by position.
    const std::vector<std::string> nomes = leLinhas(escolhidos.fluxo());

    // Exams are checked in the order chosen; the first missing or unreadable file ends the
    // sequence, and ProcessaMapas is not called.
    const size_t n = nomes.size();
    std::vector<TExame> exames(n);
    // Held through unique_ptr so each stream stays at one address while the vector grows; the
    // pointers gathered for the module stay valid.
    std::vector<std::unique_ptr<FluxoMemoria>> dadosPac;
    for (size_t i = 0; i < n; ++i) {
        const fs::path arquivo = pedido.arquivoDoExame(nomes[i], extensao);
        if (!fs::exists(arquivo)) {
            resposta.resultado = ResultadoMultiExame::ExameFaltando;
            resposta.arquivo = arquivo.string();
            return resposta;
        }
        LinhasExame linhas;
        // A truthy result of LeExame is the failure; it is kept in resposta.erro along with the
        // file.
        if (auto falha = LeExame(arquivo, exames[i], &linhas)) {
            resposta.resultado = ResultadoMultiExame::ExameInvalido;
            resposta.arquivo = arquivo.string();
            resposta.erro = falha;
            return resposta;
        }
        auto fluxo = std::make_unique<FluxoMemoria>();
        const std::string texto = MontaDadosPac(linhas);
        escreveBytes(fluxo->fluxo(), texto.data(), texto.size());
        fluxo->rebobina();
        dadosPac.push_back(std::move(fluxo));
    }
    // The module takes one array per field, one element per chosen exam.
    struct Matriz {
        TMatrizAngAnel valores;
    };
    struct Angulos {
        TMatrizAng valores;
    };
    // No padding around each array, so the elements of a wrapper vector lie back to back like a
    // plain array of matrices, which the module walks by position.
    static_assert(sizeof(Matriz) == sizeof(TMatrizAngAnel) && sizeof(Angulos) == sizeof(TMatrizAng));
    std::vector<Matriz> anel1(n), anel2(n);
    std::vector<Angulos> ang(n);
    std::vector<TPupila> pupilas(n);
    std::vector<VKFluxo *> fluxos(n);
    for (size_t i = 0; i < n; ++i) {
        std::memcpy(anel1[i].valores, exames[i].MatAnel1, sizeof(TMatrizAngAnel));
        std::memcpy(anel2[i].valores, exames[i].MatAnel2, sizeof(TMatrizAngAnel));
        std::memcpy(ang[i].valores, exames[i].MatAng, sizeof(TMatrizAng));
        pupilas[i] = exames[i].Pupila;
        fluxos[i] = dadosPac[i]->fluxo();
    }
    respostaWizard.rebobina();
    chamaProtegido([&] {
        // With no chosen exams the module still gets called, with null arrays and a count of 0.
        Mapas().ProcessaMapas(janela, fluxos.data(), n ? &anel2[0].valores : nullptr, n ? &ang[0].valores : nullptr,
                              n ? &anel1[0].valores : nullptr, pupilas.data(), static_cast<int32_t>(n),
                              respostaWizard.fluxo(), &pedido.param);
    });
    // Concluido only says ProcessaMapas was reached; its result and any throw are ignored.
    resposta.resultado = ResultadoMultiExame::Concluido;
    return resposta;
}

}  // namespace vk
