// Writing and reading the exam file.
#include "Exame.h"

#include "Arquivos.h"
#include "Numeros.h"
#include "vkfluxo.hpp"
#include "vkplausibilidade.hpp"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <tuple>

namespace vk {

namespace fs = std::filesystem;

namespace {

// The scrambling key. Every byte that can stand in a line (printable
// Windows-1252 from 0x20, tab, CR and LF) lies outside 0x10..0x1F, and
// XOR with a key inside that range can only yield a byte outside
// {NUL, CR, LF}: the loader never sees a line break that was not written.
constexpr unsigned char kChave = 0x17;
constexpr size_t kMaxLinha = 255;

// Plain layout positions (from 0).
constexpr int kSeparadorAnel1 = 9;
constexpr int kPrimeiraLinhaAnel1 = 10;
constexpr int kSeparadorAnel2 = 370;
constexpr int kPrimeiraLinhaAnel2 = 371;
constexpr int kSeparadorCentro = 731;
constexpr int kLinhaCentroX = 732;
constexpr int kLinhaCentroY = 733;
constexpr int kLinhaMarcaPupila = 734;

ErroExame erro(const std::string &arquivo, int linha, std::string motivo)
{
    return ErroExame{arquivo, linha, std::move(motivo)};
}

bool converte(std::string_view texto, int32_t &valor)
{
    const auto lido = LeInteiro(texto);
    if (lido) valor = *lido;
    return lido.has_value();
}

// A decimal written with "." or "," (files written under a decimal comma).
bool leDecimal(std::string_view texto, double &valor)
{
    const auto lido = LeReal(texto, Separador::PontoOuVirgula);
    if (lido) valor = *lido;
    return lido.has_value();
}

std::string citado(const std::string &texto)
{
    return "\"" + (texto.size() > 40 ? texto.substr(0, 40) + "..." : texto) + "\"";
}

}  // namespace

std::string ErroExame::mensagem() const
{
    // Names and values come from outside: no control character reaches a
    // terminal or a message box.
    std::string texto = std::string(gravacao ? "Não foi possível gravar o exame \"" : "Não foi possível ler o exame \"") +
                        arquivo + "\"";
    if (linha > 0) texto += ", linha " + std::to_string(linha);
    return TextoParaMensagem(texto + ": " + motivo + ".");
}

void EmbaralhaLinhas(std::vector<std::string> &linhas)
{
    for (auto &linha : linhas) {
        if (linha.size() > kMaxLinha) linha.resize(kMaxLinha);
        for (char &c : linha) c = static_cast<char>(static_cast<unsigned char>(c) ^ kChave);
    }
}

LinhasExame LinhasDoExame(const TExame &exame)
{
    LinhasExame linhas;
    linhas.reserve(kLinhasExame);
    for (const auto &c : exame.Cabecalho) linhas.push_back(c);
    linhas[kLinhaVazia].clear();
    auto matriz = [&](const TMatrizAngAnel &m) {
        linhas.emplace_back("#");
        for (int linha = 0; linha < VK_MERIDIANOS; ++linha) {
            std::string texto;
            texto.reserve(110);
            for (int j = 0; j < VK_PONTOS_ANEL; ++j) AnexaValorMatriz(texto, m[linha][j]);
            linhas.push_back(std::move(texto));
        }
    };
    matriz(exame.MatAnel1);
    matriz(exame.MatAnel2);
    linhas.emplace_back("#");
    linhas.push_back(FormataGeral(exame.CentroX));
    linhas.push_back(FormataGeral(exame.CentroY));
    linhas.emplace_back("@");
    for (int32_t v : {exame.Pupila.Esquerda, exame.Pupila.Topo, exame.Pupila.Direita, exame.Pupila.Base})
        linhas.push_back(std::to_string(v));
    for (int32_t v : exame.MatAng) linhas.push_back(std::to_string(v));
    return linhas;
}

std::optional<ErroExame> GravaLinhasExame(const fs::path &arquivo, const LinhasExame &linhas)
{
    const std::string nome = arquivo.string();
    std::vector<std::string> bytes;
    bytes.reserve(linhas.size());
    for (size_t i = 0; i < linhas.size(); ++i) {
        std::string caractere;
        auto convertida = ParaWindows1252(linhas[i], &caractere);
        if (!convertida)
            return ErroExame{nome, static_cast<int>(i) + 1,
                             "o texto contém um caractere que o arquivo de exame não pode guardar (" + caractere + ")",
                             true};
        bytes.push_back(std::move(*convertida));
    }
    EmbaralhaLinhas(bytes);
    std::string conteudo;
    conteudo.reserve(bytes.size() * 108);
    for (const auto &b : bytes) {
        conteudo += b;
        conteudo += "\r\n";
    }
    if (auto falha = SubstituiArquivo(arquivo, conteudo)) return ErroExame{nome, 0, falha->motivo, true};
    return std::nullopt;
}

std::optional<ErroExame> GravaExame(const fs::path &arquivo, const TExame &exame)
{
    auto finito = [](const TMatrizAngAnel &m) {
        for (const auto &linha : m)
            for (double v : linha)
                if (!std::isfinite(v)) return false;
        return true;
    };
    if (!finito(exame.MatAnel1) || !finito(exame.MatAnel2) || !std::isfinite(exame.CentroX) ||
        !std::isfinite(exame.CentroY))
        return ErroExame{arquivo.string(), 0, "o exame contém um valor que não é um número finito", true};
    LinhasExame linhas = LinhasDoExame(exame);
    // A matrix line longer than a file line can hold would be cut on the
    // way out and the file could not be read again: refuse it instead.
    for (size_t i = kPrimeiraLinhaAnel1; i < static_cast<size_t>(kSeparadorCentro); ++i)
        if (linhas[i].size() > kMaxLinha)
            return ErroExame{arquivo.string(), static_cast<int>(i) + 1,
                             "um valor da matriz de anéis é grande demais para o arquivo de exame", true};
    return GravaLinhasExame(arquivo, linhas);
}

namespace {

LinhasExame decodifica(std::vector<std::string> brutas)
{
    EmbaralhaLinhas(brutas);
    LinhasExame linhas;
    linhas.reserve(brutas.size());
    for (const auto &b : brutas) linhas.push_back(DeWindows1252(b));
    return linhas;
}

// What the writer could not have written in a scrambled line: more bytes
// than a line holds (they would be cut on reading and a number lose its
// digits), or a control character other than tab and the line breaks
// (refused by the writer, so the notes of such an exam could never be saved).
std::optional<std::string> linhaQueOGravadorNaoEscreve(const std::string &bruta)
{
    if (bruta.size() > kMaxLinha)
        return "a linha tem " + std::to_string(bruta.size()) + " caracteres, e uma linha de exame tem no máximo " +
               std::to_string(kMaxLinha);
    for (const char c : bruta) {
        const auto b = static_cast<unsigned char>(static_cast<unsigned char>(c) ^ kChave);
        if (b < 0x20 && b != '\t' && b != '\r' && b != '\n')
            return "a linha contém um caractere de controle (código " + std::to_string(b) +
                   "), que um exame não guarda";
    }
    return std::nullopt;
}

}  // namespace

LinhasExame DecodificaLinhasExame(const std::string &bytes) { return decodifica(divideLinhas(bytes)); }

std::optional<ErroExame> LeCabecalhoExame(const fs::path &arquivo, LinhasExame &linhas)
{
    const std::string nome = arquivo.string();
    linhas.clear();
    std::string bytes;
    if (auto falha = LeArquivo(arquivo, kLimiteArquivoExame, bytes)) {
        if (falha->tipo == FalhaArquivo::Tipo::NaoRegular) return erro(nome, 0, "não é um arquivo de exame");
        return erro(nome, 0, falha->motivo);
    }

    std::vector<std::string> brutas = divideLinhas(bytes);
    // Every line written ends with CR LF: a file whose last line has none
    // was cut while it was copied or saved, and that line may have lost
    // digits ("16" read as "1"). Lines past those an exam uses may be
    // anything the writer could write too, as they are saved with the notes.
    const bool terminaLinha = !bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r');
    if (!bytes.empty() && !terminaLinha && brutas.size() <= static_cast<size_t>(kLinhasExame))
        return erro(nome, static_cast<int>(brutas.size()),
                    "o arquivo termina no meio desta linha (sem o fim de linha): está incompleto");
    for (size_t i = 0; i < brutas.size(); ++i)
        if (auto motivo = linhaQueOGravadorNaoEscreve(brutas[i])) return erro(nome, static_cast<int>(i) + 1, *motivo);
    linhas = decodifica(std::move(brutas));
    if (linhas.size() < static_cast<size_t>(kLinhasCabecalho))
        return erro(nome, static_cast<int>(linhas.size()) + 1,
                    "o arquivo termina antes do fim do cabeçalho (esperadas 9 linhas de cabeçalho)");
    return std::nullopt;
}

std::optional<ErroExame> LeCorpoExame(const LinhasExame &linhas, TExame &exame, const std::string &arquivo)
{
    const int total = static_cast<int>(linhas.size());
    auto linha = [&](int i, const char *esperado, std::optional<ErroExame> &falha) -> const std::string * {
        if (i >= total) {
            falha = erro(arquivo, i + 1, std::string("o arquivo termina antes; esperado ") + esperado);
            return nullptr;
        }
        return &linhas[static_cast<size_t>(i)];
    };
    std::optional<ErroExame> falha;
    TExame lido = exame;

    auto separador = [&](int i, const char *marca) {
        const std::string *t = linha(i, (std::string("a linha \"") + marca + "\"").c_str(), falha);
        if (t && *t != marca) falha = erro(arquivo, i + 1, std::string("esperada a linha \"") + marca + "\", encontrado " + citado(*t));
        return !falha;
    };
    auto matriz = [&](int primeira, TMatrizAngAnel &m) {
        for (int r = 0; r < VK_MERIDIANOS; ++r) {
            const int i = primeira + r;
            const std::string *t = linha(i, "uma linha de 17 valores da matriz de anéis", falha);
            if (!t) return false;
            // Values are separated by single spaces; the last may end the
            // line without one.
            int k = 0;
            size_t inicio = 0;
            while (inicio < t->size()) {
                size_t fim = t->find(' ', inicio);
                if (fim == std::string::npos) fim = t->size();
                const std::string_view valor = std::string_view(*t).substr(inicio, fim - inicio);
                if (k >= VK_PONTOS_ANEL) {
                    falha = erro(arquivo, i + 1, "mais de 17 valores na linha da matriz de anéis");
                    return false;
                }
                if (!leDecimal(valor, m[r][k])) {
                    falha = erro(arquivo, i + 1, "o valor " + std::to_string(k + 1) + " não é um número: " + citado(std::string(valor)));
                    return false;
                }
                ++k;
                inicio = fim + 1;
            }
            if (k != VK_PONTOS_ANEL) {
                falha = erro(arquivo, i + 1, "esperados 17 valores na linha da matriz de anéis, encontrados " + std::to_string(k));
                return false;
            }
        }
        return true;
    };
    auto decimal = [&](int i, const char *oque, double &v) {
        const std::string *t = linha(i, oque, falha);
        if (t && !leDecimal(*t, v)) falha = erro(arquivo, i + 1, std::string("esperado ") + oque + ", encontrado " + citado(*t));
        return !falha;
    };
    auto inteiro = [&](int i, const char *oque, int32_t &v) {
        const std::string *t = linha(i, oque, falha);
        if (t && !converte(*t, v)) falha = erro(arquivo, i + 1, std::string("esperado ") + oque + ", encontrado " + citado(*t));
        return !falha;
    };

    if (!separador(kSeparadorAnel1, "#") || !matriz(kPrimeiraLinhaAnel1, lido.MatAnel1) ||
        !separador(kSeparadorAnel2, "#") || !matriz(kPrimeiraLinhaAnel2, lido.MatAnel2) ||
        !separador(kSeparadorCentro, "#"))
        return falha;
    lido.Pupila = TPupila{};
    if (!decimal(kLinhaCentroX, "o centro X (um número)", lido.CentroX) ||
        !decimal(kLinhaCentroY, "o centro Y (um número)", lido.CentroY))
        return falha;
    // Nor is a centre far outside any frontal image.
    for (const auto &[linhaCentro, eixo, valor] :
         {std::tuple{kLinhaCentroX, "X", lido.CentroX}, std::tuple{kLinhaCentroY, "Y", lido.CentroY}}) {
        if (CentroPlausivel(valor)) continue;
        char texto[32];
        std::snprintf(texto, sizeof texto, "%g", valor);
        return erro(arquivo, linhaCentro + 1,
                    std::string("o centro ") + eixo + " (" + texto + ") não é um ponto da imagem: o centro fica entre -" +
                        std::to_string(static_cast<int>(kCentroMaximo)) + " e " +
                        std::to_string(static_cast<int>(kCentroMaximo)) + " pixels");
    }
    const std::string *marca = linha(kLinhaMarcaPupila, "\"@\" ou o primeiro valor por meridiano", falha);
    if (!marca) return falha;
    int posicao = kLinhaMarcaPupila;
    if (*marca == "@") {
        int32_t *caixa[] = {&lido.Pupila.Esquerda, &lido.Pupila.Topo, &lido.Pupila.Direita, &lido.Pupila.Base};
        for (int32_t *v : caixa)
            if (!inteiro(++posicao, "um inteiro da caixa da pupila", *v)) return falha;
        ++posicao;
    }
    for (int r = 0; r < VK_MERIDIANOS; ++r)
        if (!inteiro(posicao + r, "um inteiro por meridiano", lido.MatAng[r])) return falha;

    // A ring power no cornea can have is not a measurement: the map modules
    // refuse to compute such an exam, and the reader refuses to open it.
    if (const auto ponto = PrimeiraPotenciaImplausivel(lido.MatAnel1, lido.MatAng)) {
        char potencia[32];
        std::snprintf(potencia, sizeof potencia, "%g", lido.MatAnel1[ponto->linha][ponto->ponto]);
        return erro(arquivo, kPrimeiraLinhaAnel1 + ponto->linha + 1,
                    "o valor " + std::to_string(ponto->ponto + 1) + " (" + potencia +
                        " D) não é uma potência de córnea: uma potência de anel fica entre -" +
                        std::to_string(static_cast<int>(kPotenciaAnelMaxima)) + " e " +
                        std::to_string(static_cast<int>(kPotenciaAnelMaxima)) + " D");
    }
    lido.Cabecalho = exame.Cabecalho;
    for (int i = 0; i < kLinhasCabecalho && i < total; ++i) lido.Cabecalho[static_cast<size_t>(i)] = linhas[static_cast<size_t>(i)];
    exame = lido;
    return std::nullopt;
}

std::optional<ErroExame> LeExame(const fs::path &arquivo, TExame &exame, LinhasExame *linhas)
{
    LinhasExame locais;
    LinhasExame &destino = linhas ? *linhas : locais;
    if (auto falha = LeCabecalhoExame(arquivo, destino)) return falha;
    return LeCorpoExame(destino, exame, arquivo.string());
}

std::string MontaDadosPac(const LinhasExame &linhas)
{
    std::string texto;
    for (size_t i = 0; i < static_cast<size_t>(kLinhasDadosPac); ++i) {
        if (i < linhas.size()) texto += linhas[i];
        texto += "\r\n";
    }
    return texto;
}

}  // namespace vk
