/*
 * Reads and writes one INI file through SimpleIni, keeping the parsed contents in the private
 * Dados block. Every read first calls recarrega, which reparses the file only when its
 * modification time or size differs from the last load and empties the contents when the file
 * cannot be examined. A write reloads from disk, sets the one key, serialises the whole file and
 * replaces it through QSaveFile. converteInteiro and converteReal give the strict number parsing
 * the typed readers use, falling back to the caller's default on any failure.
 */
#include "ArquivoIni.h"

#include <QSaveFile>
#include <QString>

// Our text is UTF-8 throughout: no wide-character conversion is needed.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <charconv>
#include <cmath>
#include <system_error>

namespace vk {

namespace fs = std::filesystem;

struct ArquivoIni::Dados {
    // With multi-key off, SetValue replaces an existing value for the key instead of adding a
    // second one.
    CSimpleIniA ini{true, false, false};  // UTF-8, one value per key, no multi-line values
    // Modification time and size of the file as last loaded; an empty versao forces the next
    // recarrega to reparse.
    std::optional<fs::file_time_type> versao;
    std::uintmax_t tamanho = 0;
};

ArquivoIni::ArquivoIni(fs::path arquivo) : arquivo_(std::move(arquivo)), dados_(std::make_unique<Dados>())
{
    // Keys are written as key=value with no spaces around "=", and quotes around values are not
    // removed on loading.
    dados_->ini.SetSpaces(false);
    dados_->ini.SetQuotes(false);
}

ArquivoIni::~ArquivoIni() = default;

bool ArquivoIni::existe() const
{
    std::error_code erro;
    return fs::is_regular_file(arquivo_, erro);
}

// Another part of the program (or the operator in an editor) may have
// changed the file since it was read: reading follows the file on disk.
void ArquivoIni::recarrega() const
{
    std::error_code erro;
    const auto versao = fs::last_write_time(arquivo_, erro);
    // A missing or unreadable file reads as empty, so every typed read returns its default; the
    // next successful check reloads.
    if (erro) {
        dados_->ini.Reset();
        dados_->versao.reset();
        return;
    }
    const auto tamanho = fs::file_size(arquivo_, erro);
    // Both time and size must match the last load for the cached contents to be kept.
    if (dados_->versao == versao && dados_->tamanho == tamanho) return;
    dados_->ini.Reset();
    // A file that fails to parse reads as empty; its time and size are still recorded, so it is
    // not parsed again until it changes.
    if (dados_->ini.LoadFile(arquivo_.c_str()) < 0) dados_->ini.Reset();
    dados_->versao = versao;
    dados_->tamanho = tamanho;
}

std::optional<std::string> ArquivoIni::le(const std::string &secao, const std::string &chave) const
{
    recarrega();
    const char *valor = dados_->ini.GetValue(secao.c_str(), chave.c_str(), nullptr);
    if (valor == nullptr) return std::nullopt;
    return std::string(valor);
}

std::string ArquivoIni::leTexto(const std::string &secao, const std::string &chave, const std::string &padrao) const
{
    return le(secao, chave).value_or(padrao);
}

int ArquivoIni::leInteiro(const std::string &secao, const std::string &chave, int padrao) const
{
    const auto texto = le(secao, chave);
    if (!texto) return padrao;
    return converteInteiro(*texto).value_or(padrao);
}

double ArquivoIni::leReal(const std::string &secao, const std::string &chave, double padrao) const
{
    const auto texto = le(secao, chave);
    if (!texto) return padrao;
    return converteReal(*texto).value_or(padrao);
}

bool ArquivoIni::escreve(const std::string &secao, const std::string &chave, const std::string &valor)
{
    // Clearing the version forces a reparse so the one key is merged into what is on disk now, not
    // into an older copy.
    dados_->versao.reset();  // always start from what is on disk now
    recarrega();
    if (dados_->ini.SetValue(secao.c_str(), chave.c_str(), valor.c_str()) < 0) return false;
    std::string texto;
    if (dados_->ini.Save(texto) < 0) return false;

    // QSaveFile writes a temporary file and replaces the target only on commit, so a failed or
    // cancelled write leaves the old file as it was.
    QSaveFile arquivo(QString::fromStdString(arquivo_.string()));
    if (!arquivo.open(QIODevice::WriteOnly)) return false;
    if (arquivo.write(texto.data(), static_cast<qint64>(texto.size())) != static_cast<qint64>(texto.size())) {
        arquivo.cancelWriting();
        return false;
    }
    const bool gravou = arquivo.commit();
    // Reset again so the next read reparses the file just written, whose time and size have
    // changed.
    dados_->versao.reset();
    return gravou;
}

bool ArquivoIni::escreveInteiro(const std::string &secao, const std::string &chave, int valor)
{
    return escreve(secao, chave, std::to_string(valor));
}

namespace {
std::string_view semEspacos(std::string_view t)
{
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    return t;
}
}  // namespace

std::optional<int> converteInteiro(const std::string &texto)
{
    auto t = semEspacos(texto);
    // std::from_chars does not accept a leading "+", so one is removed first; " 12 " gives 12,
    // "12a" and "" give nullopt, and a value outside int's range fails with an error code.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    int valor = 0;
    const auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), valor);
    if (t.empty() || erro != std::errc() || fim != t.data() + t.size()) return std::nullopt;
    return valor;
}

std::optional<double> converteReal(const std::string &texto)
{
    auto t = semEspacos(texto);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    double valor = 0;
    const auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), valor);
    // "inf" and "nan" parse, but no setting of the program can hold them.
    if (t.empty() || erro != std::errc() || fim != t.data() + t.size() || !std::isfinite(valor)) return std::nullopt;
    return valor;
}

}  // namespace vk
