/*
 * Wraps the module entries for the tool's commands. Renderiza calls the capture module into memory
 * streams. Processa and ProcessaEsfera hand a picture to the processing module. Calibra chains
 * both over the four calibration spheres, then computes coefficients from the files it wrote.
 * Failures come back as Portuguese messages, null or nothing.
 */
#include "Operacoes.h"

#include "Arquivos.h"
#include "Coeficientes.h"
#include "Superficie.h"
#include "vkfluxo.hpp"


namespace vk::ferramenta {

std::optional<std::string> GravaArquivo(const std::filesystem::path &arquivo, const void *dados, size_t n)
{
    // SubstituiArquivo's failure is reduced to its reason text.
    if (auto falha = SubstituiArquivo(arquivo, std::string_view(static_cast<const char *>(dados), n)))
        return falha->motivo;
    return std::nullopt;
}

std::optional<Bytes> LeArquivo(const std::filesystem::path &arquivo, std::string *motivo)
{
    std::string bytes;
    // On failure motivo, when given, gets the reader's reason; the bytes are converted to Bytes
    // only on success.
    if (auto falha = vk::LeArquivo(arquivo, kLimiteImagem, bytes)) {
        if (motivo) *motivo = falha->motivo;
        return std::nullopt;
    }
    return Bytes(bytes.begin(), bytes.end());
}

std::optional<std::string> Renderiza(Captura &captura, const std::string &superficie, std::uint32_t semente,
                                     Bytes &frontal, Bytes *lateral)
{
    if (!captura.pronta()) return "módulo de captura indisponível: " + captura.biblioteca.erro();
    FluxoMemoria f, l;
    // The entry must return 1 and the frontal stream must hold at least 10 bytes; anything shorter
    // counts as a refusal.
    if (captura.digitalizarModelo(superficie.c_str(), f.fluxo(), l.fluxo(), semente) != 1 || f.tamanho() < 10)
        return "superfície recusada: " + superficie;
    frontal = f.dados();
    if (lateral) *lateral = l.dados();
    return std::nullopt;
}

std::unique_ptr<Aneis> Processa(Processamento &processamento, const Bytes &frontal, double fator,
                                std::string *motivo)
{
    // Cleared first so that a value left over from earlier never reads as the module's word when
    // it says nothing.
    if (motivo) motivo->clear();
    if (!processamento.pronto()) return nullptr;
    FluxoMemoria f(frontal);
    auto a = std::make_unique<Aneis>();
    const bool lida = processamento.processaImagem(nullptr, f.fluxo(), &a->CentroX, &a->CentroY, &a->MatAnel2,
                                                   &a->MatAng, &a->MatAnel1, &a->Pupila, fator) == 1;
    // The module's word is read before the result is checked, so a refused picture still yields
    // its reason; only the first line is kept.
    if (motivo && processamento.motivoProcessamento) {
        FluxoMemoria texto;
        if (processamento.motivoProcessamento(texto.fluxo()) == 1) {
            // Rewound so that leLinhas reads what the module just wrote from its start.
            texto.rebobina();
            const auto linhas = leLinhas(texto.fluxo());
            if (!linhas.empty()) *motivo = linhas.front();
        }
    }
    if (!lida) return nullptr;
    return a;
}

std::optional<std::string> ProcessaEsfera(Processamento &processamento, const Bytes &frontal,
                                          const std::string &raio, double fator)
{
    // A module that is not ready gives nothing here, the same as a refusal; Calibra and the esfera
    // command check pronto first to give a message.
    if (!processamento.pronto()) return std::nullopt;
    FluxoMemoria f(frontal), saida;
    // An empty result counts as a refusal.
    if (processamento.processaEsfera(nullptr, f.fluxo(), raio.c_str(), saida.fluxo(), fator) != 1 ||
        saida.tamanho() == 0)
        return std::nullopt;
    return std::string(saida.dados().begin(), saida.dados().end());
}

std::optional<std::string> Calibra(Captura &captura, Processamento &processamento,
                                   const std::filesystem::path &pastaDados, double fator)
{
    if (!processamento.pronto()) return "módulo de processamento indisponível: " + processamento.biblioteca.erro();
    const auto pasta = pastaDados / "Calibração";
    std::error_code erro;
    std::filesystem::create_directories(pasta, erro);
    if (erro) return "não foi possível criar " + pasta.string();
    for (int e = 0; e < 4; ++e) {
        // The radius goes to the processing module with its decimal comma; the model spec gets a
        // point instead, so "7,73" becomes "7.73".
        const std::string raio = kRaiosEsferas[e];
        std::string ponto = raio;
        ponto[ponto.find(',')] = '.';
        const std::string modelo = vk::instrumento::ModeloEsferaCalibracao(ponto);
        Bytes frontal;
        // Seeds run 100 to 103, one per sphere; sphere e is saved as file e + 1, so 1.txt holds
        // 7,73 and 4.txt holds 8,91.
        if (auto falha = Renderiza(captura, modelo, 100 + e, frontal, nullptr)) return falha;
        const auto texto = ProcessaEsfera(processamento, frontal, raio, fator);
        if (!texto) return "a esfera " + raio + " não foi processada";
        if (auto falha = GravaArquivo(pasta / (std::to_string(e + 1) + ".txt"), texto->data(), texto->size()))
            return "não foi possível gravar o resultado da esfera " + raio + ": " + *falha;
    }
    // Coefficients are computed only after all four result files are written.
    if (auto falha = CalculaCoeficientes(pasta)) return falha->mensagem();
    return std::nullopt;
}

}  // namespace vk::ferramenta
