// Writing and reading the exam file.
#include "Exame.h"

#include "vkfluxo.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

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

std::string_view apara(std::string_view t)
{
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    return t;
}

template <typename T>
bool converte(std::string_view texto, T &valor)
{
    texto = apara(texto);
    if (!texto.empty() && texto[0] == '+') texto.remove_prefix(1);
    if (texto.empty()) return false;
    const char *fim = texto.data() + texto.size();
    auto r = std::from_chars(texto.data(), fim, valor);
    if (r.ec != std::errc() || r.ptr != fim) return false;
    if constexpr (std::is_floating_point_v<T>) return std::isfinite(valor);
    return true;
}

// A decimal written with "." or ",": the comma form goes through
// NormalizaSeparador, the common form is parsed in place.
bool leDecimal(std::string_view texto, double &valor)
{
    if (texto.find(',') == std::string_view::npos) return converte(texto, valor);
    return converte(std::string_view(NormalizaSeparador(std::string(texto))), valor);
}

std::string citado(const std::string &texto)
{
    return "\"" + (texto.size() > 40 ? texto.substr(0, 40) + "..." : texto) + "\"";
}

// Writes the bytes to a temporary file beside the target, flushes it to
// disk and renames it over the target: a failure at any point leaves the
// old file as it was.
std::optional<std::string> gravaAtomico(const fs::path &arquivo, const std::string &bytes)
{
    std::error_code ec;
    const fs::path pasta = arquivo.has_parent_path() ? arquivo.parent_path() : fs::path(".");
    fs::create_directories(pasta, ec);
    if (ec) return "não foi possível criar a pasta " + pasta.string() + ": " + ec.message();

    std::random_device rd;
    const fs::path temporario = pasta / ("." + arquivo.filename().string() + "." + std::to_string(rd()) + ".tmp");
    const int fd = ::open(temporario.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return "não foi possível criar o arquivo temporário: " + std::string(std::strerror(errno));
    size_t escritos = 0;
    while (escritos < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + escritos, bytes.size() - escritos);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const std::string motivo = std::strerror(errno);
            ::close(fd);
            ::unlink(temporario.c_str());
            return "falha ao gravar: " + motivo;
        }
        escritos += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const std::string motivo = std::strerror(errno);
        ::unlink(temporario.c_str());
        return "falha ao gravar: " + motivo;
    }
    if (::rename(temporario.c_str(), arquivo.c_str()) != 0) {
        const std::string motivo = std::strerror(errno);
        ::unlink(temporario.c_str());
        return "não foi possível substituir o arquivo: " + motivo;
    }
    // Success means the file now holds exactly what was written.
    std::ifstream conferencia(arquivo, std::ios::binary);
    std::string lido((std::istreambuf_iterator<char>(conferencia)), std::istreambuf_iterator<char>());
    if (lido != bytes) return "o arquivo gravado não confere com o conteúdo";
    return std::nullopt;
}

}  // namespace

std::string ErroExame::mensagem() const
{
    std::string texto = "Não foi possível ler o exame \"" + arquivo + "\"";
    if (linha > 0) texto += ", linha " + std::to_string(linha);
    return texto + ": " + motivo + ".";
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
                             "o texto contém um caractere que o arquivo de exame não pode guardar (" + caractere + ")"};
        bytes.push_back(std::move(*convertida));
    }
    EmbaralhaLinhas(bytes);
    std::string conteudo;
    conteudo.reserve(bytes.size() * 108);
    for (const auto &b : bytes) {
        conteudo += b;
        conteudo += "\r\n";
    }
    if (auto falha = gravaAtomico(arquivo, conteudo)) return ErroExame{nome, 0, *falha};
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
        return ErroExame{arquivo.string(), 0, "o exame contém um valor que não é um número finito"};
    LinhasExame linhas = LinhasDoExame(exame);
    // A matrix line longer than a file line can hold would be cut on the
    // way out and the file could not be read again: refuse it instead.
    for (size_t i = kPrimeiraLinhaAnel1; i < static_cast<size_t>(kSeparadorCentro); ++i)
        if (linhas[i].size() > kMaxLinha)
            return ErroExame{arquivo.string(), static_cast<int>(i) + 1,
                             "um valor da matriz de anéis é grande demais para o arquivo de exame"};
    return GravaLinhasExame(arquivo, linhas);
}

LinhasExame DecodificaLinhasExame(const std::string &bytes)
{
    std::vector<std::string> brutas = divideLinhas(bytes);
    EmbaralhaLinhas(brutas);
    LinhasExame linhas;
    linhas.reserve(brutas.size());
    for (const auto &b : brutas) linhas.push_back(DeWindows1252(b));
    return linhas;
}

std::optional<ErroExame> LeCabecalhoExame(const fs::path &arquivo, LinhasExame &linhas)
{
    const std::string nome = arquivo.string();
    linhas.clear();
    std::error_code ec;
    if (!fs::is_regular_file(arquivo, ec)) {
        if (fs::exists(arquivo, ec)) return erro(nome, 0, "não é um arquivo de exame");
        return erro(nome, 0, "o arquivo não existe");
    }
    std::string bytes;
    try {
        std::ifstream entrada(arquivo, std::ios::binary);
        if (!entrada) return erro(nome, 0, "o arquivo não pôde ser aberto");
        bytes.assign(std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>());
        if (entrada.bad()) return erro(nome, 0, "falha de leitura");
    } catch (const std::exception &) {
        return erro(nome, 0, "falha de leitura");
    }

    linhas = DecodificaLinhasExame(bytes);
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
