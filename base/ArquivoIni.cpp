#include "ArquivoIni.h"

#include "Arquivos.h"
#include "Numeros.h"

#include <cctype>
#include <system_error>
#include <vector>

namespace vk {

namespace fs = std::filesystem;

// The file's text as it is on disk. Every write changes the one line it
// must and leaves every other byte alone: comments anywhere (the last lines
// of the file included), lines that are not settings and the line ends.
struct ArquivoIni::Dados {
    std::string texto;
    std::optional<fs::file_time_type> versao;
    std::uintmax_t tamanho = 0;
    // Why the file on disk could not be read (a missing file is no fault:
    // it reads as empty). A write never replaces a file it could not read.
    std::optional<FalhaArquivo> falha;
    // `texto` is always UTF-8; this is what the file holds.
    Codificacao codificacao = Codificacao::Utf8;
};

namespace {

std::string_view apara(std::string_view t)
{
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    return t;
}

bool mesmoNome(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

struct Linha {
    size_t inicio;   // first byte of the text
    size_t fim;      // one past the text, before the line end
    size_t proxima;  // first byte of the next line
};

std::vector<Linha> divide(const std::string &texto)
{
    std::vector<Linha> linhas;
    size_t inicio = texto.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    while (inicio < texto.size()) {
        size_t fim = texto.find_first_of("\r\n", inicio);
        if (fim == std::string::npos) {
            linhas.push_back({inicio, texto.size(), texto.size()});
            break;
        }
        size_t proxima = fim + 1;
        if (texto[fim] == '\r' && proxima < texto.size() && texto[proxima] == '\n') ++proxima;
        linhas.push_back({inicio, fim, proxima});
        inicio = proxima;
    }
    return linhas;
}

std::optional<std::string_view> secaoDa(std::string_view linha)
{
    linha = apara(linha);
    if (linha.empty() || linha.front() != '[') return std::nullopt;
    const size_t fecha = linha.find(']');
    if (fecha == std::string_view::npos) return std::nullopt;
    return apara(linha.substr(1, fecha - 1));
}

bool comentario(std::string_view linha)
{
    linha = apara(linha);
    return !linha.empty() && linha.front() == ';';
}

// As Windows finds a setting: the first section of that name, and in it the
// first line of that key; later repetitions are never read.
struct Busca {
    bool secao = false;
    size_t insercao = 0;  // where a new key of the section goes: after its last setting
    std::optional<Linha> chave;
    size_t igual = 0;  // position of the "=" in the key's line
};

Busca busca(const std::string &texto, std::string_view secao, std::string_view chave)
{
    Busca b;
    for (const Linha &l : divide(texto)) {
        const std::string_view linha(texto.data() + l.inicio, l.fim - l.inicio);
        if (const auto nome = secaoDa(linha)) {
            if (b.secao) break;
            if (mesmoNome(*nome, secao)) {
                b.secao = true;
                b.insercao = l.proxima;
            }
            continue;
        }
        if (!b.secao || comentario(linha)) continue;
        const size_t igual = linha.find('=');
        if (igual == std::string_view::npos) continue;
        b.insercao = l.proxima;
        if (mesmoNome(apara(linha.substr(0, igual)), chave)) {
            b.chave = l;
            b.igual = l.inicio + igual;
            return b;
        }
    }
    return b;
}

std::string fimDeLinha(const std::string &texto)
{
    const size_t n = texto.find('\n');
    return n == std::string::npos || (n > 0 && texto[n - 1] == '\r') ? "\r\n" : "\n";
}

}  // namespace

ArquivoIni::ArquivoIni(fs::path arquivo) : arquivo_(std::move(arquivo)), dados_(std::make_unique<Dados>()) {}

ArquivoIni::~ArquivoIni() = default;

bool ArquivoIni::existe() const { return !VerificaArquivoRegular(arquivo_); }

std::optional<FalhaArquivo> ArquivoIni::falha() const
{
    recarrega();
    return dados_->falha;
}

Codificacao ArquivoIni::codificacao() const
{
    recarrega();
    return dados_->codificacao;
}

// Another part of the program (or the operator in an editor) may have
// changed the file since it was read: reading follows the file on disk.
void ArquivoIni::recarrega() const
{
    std::error_code erro;
    const auto versao = fs::last_write_time(arquivo_, erro);
    if (erro) {
        dados_->texto.clear();
        dados_->codificacao = Codificacao::Utf8;
        dados_->versao.reset();
        dados_->falha.reset();
        if (fs::exists(fs::symlink_status(arquivo_, erro)))
            dados_->falha = FalhaArquivo{FalhaArquivo::Tipo::Leitura, "o arquivo não pôde ser lido"};
        return;
    }
    const auto tamanho = fs::file_size(arquivo_, erro);
    if (dados_->versao == versao && dados_->tamanho == tamanho) return;
    dados_->falha = LeArquivo(arquivo_, kLimiteArquivoTexto, dados_->texto);
    if (dados_->falha && dados_->falha->tipo == FalhaArquivo::Tipo::Inexistente) dados_->falha.reset();
    dados_->codificacao = DetectaCodificacao(dados_->texto);
    dados_->texto = ParaUtf8(dados_->texto, dados_->codificacao);
    dados_->versao = versao;
    dados_->tamanho = tamanho;
}

std::optional<std::string> ArquivoIni::le(const std::string &secao, const std::string &chave) const
{
    recarrega();
    const Busca b = busca(dados_->texto, secao, chave);
    if (!b.chave) return std::nullopt;
    const std::string_view linha(dados_->texto.data() + b.igual + 1, b.chave->fim - b.igual - 1);
    return std::string(apara(linha));
}

std::string ArquivoIni::leTexto(const std::string &secao, const std::string &chave, const std::string &padrao) const
{
    return le(secao, chave).value_or(padrao);
}

int ArquivoIni::leInteiro(const std::string &secao, const std::string &chave, int padrao) const
{
    const auto texto = le(secao, chave);
    if (!texto) return padrao;
    return LeInteiro(*texto).value_or(padrao);
}

double ArquivoIni::leReal(const std::string &secao, const std::string &chave, double padrao) const
{
    const auto texto = le(secao, chave);
    if (!texto) return padrao;
    return LeReal(*texto).value_or(padrao);
}

std::optional<FalhaArquivo> ArquivoIni::escreveValor(const std::string &secao, const std::string &chave,
                                                     const std::string &valor)
{
    // A line break inside a value would add lines of its own to the file.
    if (valor.find_first_of("\r\n") != std::string::npos)
        return FalhaArquivo{FalhaArquivo::Tipo::Gravacao, "o valor de " + chave + " tem uma quebra de linha"};
    dados_->versao.reset();  // always start from what is on disk now
    recarrega();
    if (dados_->falha) return dados_->falha;
    std::string texto = dados_->texto;
    const std::string fim = fimDeLinha(texto);
    const Busca b = busca(texto, secao, chave);
    if (b.chave) {
        // The key keeps its spelling and whatever surrounds the "=".
        size_t inicioValor = b.igual + 1;
        while (inicioValor < b.chave->fim && (texto[inicioValor] == ' ' || texto[inicioValor] == '\t')) ++inicioValor;
        texto.replace(inicioValor, b.chave->fim - inicioValor, valor);
    } else if (b.secao) {
        const bool semFim = b.insercao > 0 && texto[b.insercao - 1] != '\n' && texto[b.insercao - 1] != '\r';
        texto.insert(b.insercao, (semFim ? fim : std::string()) + chave + "=" + valor + fim);
    } else {
        if (!texto.empty() && texto.back() != '\n' && texto.back() != '\r') texto += fim;
        if (!texto.empty()) texto += fim;
        texto += "[" + secao + "]" + fim + chave + "=" + valor + fim;
    }

    const auto bytes = DeUtf8(texto, dados_->codificacao);
    if (!bytes)
        return FalhaArquivo{FalhaArquivo::Tipo::Gravacao,
                            "o valor de " + chave + " tem caracteres que a codificação do arquivo não tem"};
    auto falha = SubstituiArquivo(arquivo_, *bytes);
    dados_->versao.reset();
    return falha;
}

bool ArquivoIni::escreveInteiro(const std::string &secao, const std::string &chave, int valor)
{
    return escreve(secao, chave, std::to_string(valor));
}

}  // namespace vk
