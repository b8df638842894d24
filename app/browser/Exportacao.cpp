/*
 * Builds the exam export file. It takes the exam's lines with the exam file's own scrambling
 * removed, then the four numbered calibration files and Coef.txt, each block opened by a "#" line.
 * Every line is then cut to 255 bytes and XORed with a one-byte key, and the result is written
 * with CRLF endings. The caller runs LeChaveExportacao, MontaExportacao, EmbaralhaExportacao and
 * GravaExportacao in that order.
 */
#include "Exportacao.h"

#include "Arquivos.h"
#include "Exame.h"

namespace vk {

namespace fs = std::filesystem;

namespace {
constexpr std::size_t kMaxLinha = 255;
const char *const kPastaCalibracao = "Calibração";

// A key is refused when XOR with some byte that can appear in a line (tab, CR, LF or 0x20 and
// above) gives 0, CR or LF, which would break the line apart. For example, key 0x20 turns '-'
// (0x2D) into CR.
bool chaveSegura(unsigned char chave)
{
    const auto quebra = [](unsigned char c) { return c == 0 || c == '\r' || c == '\n'; };
    for (int c = 0; c < 256; ++c) {
        const bool ocorre = c == '\t' || c == '\r' || c == '\n' || c >= 0x20;
        if (ocorre && quebra(static_cast<unsigned char>(c ^ chave))) return false;
    }
    return true;
}

std::optional<QString> anexaArquivo(const fs::path &arquivo, std::vector<std::string> &linhas)
{
    std::string bytes;
    if (auto falha = LeArquivo(arquivo, kLimiteArquivoTexto, bytes))
        return QString::fromStdString(NomeParaMensagem(arquivo) + ": " + falha->motivo);
    for (auto &l : DivideLinhas(bytes)) linhas.push_back(std::move(l));
    return std::nullopt;
}
}  // namespace

// Blank or absent text gives the default key. Text that is not an integer, lies outside 1..255 or
// fails chaveSegura gives nothing, and the export is refused.
std::optional<unsigned char> LeChaveExportacao(const std::optional<std::string> &texto)
{
    const QString valorTexto = texto ? QString::fromStdString(*texto).trimmed() : QString();
    if (valorTexto.isEmpty()) return kChaveExportacaoPadrao;
    bool ok = false;
    const int valor = valorTexto.toInt(&ok);
    if (!ok || valor < 1 || valor > 255 || !chaveSegura(static_cast<unsigned char>(valor))) return std::nullopt;
    return static_cast<unsigned char>(valor);
}

// CR, LF and CRLF each end a line, so "a\r\nb\n" gives {"a","b"}. A final line without a break is
// kept, and empty input gives no lines.
std::vector<std::string> DivideLinhas(const std::string &bytes)
{
    std::vector<std::string> linhas;
    std::string atual;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            linhas.push_back(std::move(atual));
            atual.clear();
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            atual += c;
        }
    }
    if (!atual.empty()) linhas.push_back(std::move(atual));
    return linhas;
}

std::variant<std::vector<std::string>, QString> MontaExportacao(const fs::path &arquivoExame, const fs::path &pastaDados)
{
    std::vector<std::string> linhas;
    if (auto erro = anexaArquivo(arquivoExame, linhas)) return *erro;
    EmbaralhaLinhas(linhas);  // the exam file's own scrambling removed
    const fs::path calibracao = pastaDados / kPastaCalibracao;
    for (int n = 1; n <= 4; ++n) {
        linhas.emplace_back("#");
        if (auto erro = anexaArquivo(calibracao / (std::to_string(n) + ".txt"), linhas)) return *erro;
    }
    linhas.emplace_back("#");
    if (auto erro = anexaArquivo(calibracao / "Coef.txt", linhas)) return *erro;
    return linhas;
}

void EmbaralhaExportacao(std::vector<std::string> &linhas, unsigned char chave)
{
    for (auto &linha : linhas) {
        if (linha.size() > kMaxLinha) linha.resize(kMaxLinha);
        for (char &c : linha) c = static_cast<char>(static_cast<unsigned char>(c) ^ chave);
    }
}

// Every line, the last included, ends in CRLF.
std::optional<QString> GravaExportacao(const fs::path &arquivo, const std::vector<std::string> &linhas)
{
    std::string conteudo;
    for (const auto &l : linhas) {
        conteudo += l;
        conteudo += "\r\n";
    }
    if (auto falha = SubstituiArquivo(arquivo, conteudo))
        return QString::fromStdString(NomeParaMensagem(arquivo) + ": " + falha->motivo);
    return std::nullopt;
}

}  // namespace vk
