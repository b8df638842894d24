#include "IndiceExames.h"

#include "Arquivos.h"
#include "Exame.h"
#include "RegrasNavegador.h"
#include "Windows1252.h"

#include <QAtomicInt>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <array>
#include <cstring>
#include <chrono>
#include <ctime>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <mutex>
#include <condition_variable>
#include <unordered_map>
#include <unordered_set>
#include <memory>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vk {

namespace fs = std::filesystem;

namespace {

QAtomicInt proximaConexao;

// The cache's layout; a file of any other version is emptied, never read.
constexpr int kVersaoCache = 5;
// The largest image of the tables worth keeping.
constexpr std::int64_t kMaiorImagem = 512LL * 1024 * 1024;

// Names are kept whole (the tables used to cut them to 50 characters, which
// left paths that do not exist). SQLite keeps index names per database,
// hence the table in each index's name. Exams are looked up by patient and
// walked by date, never by name alone.
const char *const kTabelas[] = {
    "CREATE TABLE main.PacTempor (Codigo INTEGER PRIMARY KEY, Nome TEXT NOT NULL, NomeMaiusculo TEXT NOT NULL,"
    " IdPasta INTEGER)",
    "CREATE TABLE main.ExamTempor (Codigo INTEGER PRIMARY KEY, Nome TEXT NOT NULL, CodPaciente INTEGER,"
    " TipoExame TEXT, Data TEXT, Hora TEXT, IdArquivo INTEGER)",
};
// Made again after the tables are filled: one sort per index is cheaper
// than keeping them up to date row by row.
const char *const kIndices[] = {
    "CREATE UNIQUE INDEX main.PacTempor_idxNome ON PacTempor (Nome COLLATE BINARY)",
    "CREATE INDEX main.ExamTempor_idxPaciente ON ExamTempor (CodPaciente, Codigo)",
    "CREATE INDEX main.ExamTempor_idxData ON ExamTempor (Data, Hora)",
};
const char *const kApagaIndices[] = {
    "DROP INDEX IF EXISTS main.PacTempor_idxNome",
    "DROP INDEX IF EXISTS main.ExamTempor_idxPaciente",
    "DROP INDEX IF EXISTS main.ExamTempor_idxData",
};

// The cache: what was read of each patient entry and exam file, with the
// file-system facts that say whether it can still be trusted.
const char *const kTabelasCache[] = {
    "CREATE TABLE cache.Meta (Chave TEXT PRIMARY KEY, Valor TEXT)",
    "CREATE TABLE cache.Pasta (Id INTEGER PRIMARY KEY, Bytes BLOB NOT NULL UNIQUE, Nome TEXT NOT NULL,"
    " Dobrado TEXT NOT NULL, Diretorio INTEGER NOT NULL, Ino INTEGER, Tamanho INTEGER, Mtime INTEGER,"
    " Ctime INTEGER, NumArquivos INTEGER NOT NULL DEFAULT 0, Confiavel INTEGER NOT NULL)",
    "CREATE TABLE cache.Arquivo (Id INTEGER PRIMARY KEY, Pasta INTEGER NOT NULL, Bytes BLOB NOT NULL,"
    " Nome TEXT NOT NULL, Ino INTEGER, Tamanho INTEGER, Mtime INTEGER, Ctime INTEGER, Data TEXT, Hora TEXT,"
    " RG TEXT, Olho TEXT, Medico TEXT, MedicoDobrado TEXT, UNIQUE (Pasta, Bytes))",
    "CREATE VIRTUAL TABLE cache.Texto USING fts5(Diagnostico, Observacoes,"
    " tokenize = 'unicode61 remove_diacritics 2')",
    // The two tables as a fill left them (an image of the index's
    // database) are kept in a file beside the cache, good only while
    // Meta's 'imagem' names their sum: any change to the rows above
    // removes that name.
};

// An SQLite failure; `codigo` tells a damaged file from other faults.
struct ErroBanco : std::runtime_error {
    int codigo;
    ErroBanco(sqlite3 *db, int c)
        : std::runtime_error(std::string("Erro no índice de exames: ") + sqlite3_errmsg(db)), codigo(c)
    {
    }
};

void executaSql(sqlite3 *db, const char *sql)
{
    char *mensagem = nullptr;
    const int r = sqlite3_exec(db, sql, nullptr, nullptr, &mensagem);
    sqlite3_free(mensagem);
    if (r != SQLITE_OK) throw ErroBanco(db, r);
}

// One prepared statement of the raw connection (the scan's inner loops
// would spend more in QSqlQuery's variants than in SQLite).
class Comando {
public:
    Comando(sqlite3 *db, const char *sql) : db_(db)
    {
        const int r = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr);
        if (r != SQLITE_OK) throw ErroBanco(db, r);
    }
    ~Comando() { sqlite3_finalize(s_); }
    Comando(const Comando &) = delete;
    Comando &operator=(const Comando &) = delete;

    Comando &liga(int i, std::int64_t v) { return confere(sqlite3_bind_int64(s_, i, v)); }
    Comando &liga(int i, const std::string &v)
    {
        return confere(sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    }
    Comando &liga(int i, const QString &v) { return liga(i, v.toStdString()); }
    Comando &ligaBlob(int i, const std::string &v)
    {
        return confere(sqlite3_bind_blob(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    }
    sqlite3_stmt *s() const { return s_; }
    // True while there is a row; the statement is reset at its end.
    bool passo()
    {
        const int r = sqlite3_step(s_);
        if (r == SQLITE_ROW) return true;
        sqlite3_reset(s_);
        if (r != SQLITE_DONE) throw ErroBanco(db_, r);
        return false;
    }
    void executa()
    {
        while (passo()) {
        }
        sqlite3_clear_bindings(s_);
    }
    std::int64_t inteiro(int c) const { return sqlite3_column_int64(s_, c); }
    std::string bytes(int c) const
    {
        const void *p = sqlite3_column_blob(s_, c);
        return p ? std::string(static_cast<const char *>(p), static_cast<size_t>(sqlite3_column_bytes(s_, c))) : std::string();
    }

private:
    Comando &confere(int r)
    {
        if (r != SQLITE_OK) throw ErroBanco(db_, r);
        return *this;
    }
    sqlite3 *db_;
    sqlite3_stmt *s_ = nullptr;
};

// A write transaction over the index and its cache, rolled back unless
// committed (an exception half-way leaves the cache as it was).
class Transacao {
public:
    explicit Transacao(sqlite3 *db) : db_(db) { executaSql(db, "BEGIN IMMEDIATE"); }
    ~Transacao()
    {
        if (!feita_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void confirma()
    {
        executaSql(db_, "COMMIT");
        feita_ = true;
    }

private:
    sqlite3 *db_;
    bool feita_ = false;
};

void executa(QSqlQuery &consulta)
{
    if (!consulta.exec())
        throw std::runtime_error("Erro no índice de exames: " + consulta.lastError().text().toStdString());
}

// The file name as UTF-8 text; nothing when its bytes are not UTF-8 (such a
// name could not be turned back into the same path).
std::optional<QString> nomeTexto(std::string_view bytes)
{
    QStringDecoder decodificador(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = decodificador(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (decodificador.hasError()) return std::nullopt;
    return texto;
}

// File times keep the two-second steps of the file systems the exams came from.
QDateTime horaDoArquivo(std::int64_t segundos)
{
    return QDateTime::fromSecsSinceEpoch(segundos - (segundos % 2 + 2) % 2);
}

std::int64_t nanos(const timespec &t) { return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

std::int64_t agoraNanos()
{
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return nanos(t);
}

// What says that an entry is still the one that was read: a change of
// content, a rename into its place or an entry added to a folder changes
// at least one of these (the change time cannot be set back by anyone).
struct Chave {
    std::int64_t ino = 0, tamanho = 0, mtime = 0, ctime = 0;
    bool operator==(const Chave &) const = default;
};

Chave chaveDe(const struct stat &info)
{
    return {static_cast<std::int64_t>(info.st_ino), static_cast<std::int64_t>(info.st_size), nanos(info.st_mtim),
            nanos(info.st_ctim)};
}

// An exam's extension, matched regardless of case.
bool ehExame(std::string_view nome)
{
    if (nome.size() <= 4 || nome[0] == '.') return false;
    const std::string_view ext = nome.substr(nome.size() - 4);
    return ext[0] == '.' && (ext[1] | 0x20) == 't' && (ext[2] | 0x20) == 'p' && (ext[3] | 0x20) == 'x';
}

// "dd/mm/yyyy" and "hh:nn:ss" with any separators (they stand for the
// regional ones of the machine that wrote the exam).
std::vector<int> numeros(const std::string &texto)
{
    std::vector<int> n;
    int atual = -1;
    for (const char c : texto) {
        if (c >= '0' && c <= '9') {
            if (atual > 99999) return {};
            atual = (atual < 0 ? 0 : atual * 10) + (c - '0');
        } else if (atual >= 0) {
            n.push_back(atual);
            atual = -1;
        }
    }
    if (atual >= 0) n.push_back(atual);
    return n;
}

QDate dataDoCabecalho(const std::string &texto)
{
    const auto n = numeros(texto);
    if (n.size() != 3 || n[2] < 1900) return {};
    return QDate(n[2], n[1], n[0]);
}

QTime horaDoCabecalho(const std::string &texto)
{
    const auto n = numeros(texto);
    if (n.size() != 3 && n.size() != 2) return {};
    return QTime(n[0], n[1], n.size() == 3 ? n[2] : 0);
}

// The nine header lines of an exam, read from the start of the file only.
struct Cabecalho {
    bool lido = false;  // date and time valid
    QDate data;
    QTime hora;
    std::array<std::string, kLinhasCabecalho> linhas{};
};

// Opens an exam and reads its header; `info` gets the file's facts, taken
// before the reading. False when the file cannot be opened or stat'ed (the
// header then stays unread).
bool abreExame(int pastaFd, const char *nome, struct stat &info, Cabecalho &c)
{
    c = Cabecalho{};
    const int fd = ::openat(pastaFd, nome, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    char buffer[4096];
    size_t lidos = 0;
    const bool statOk = ::fstat(fd, &info) == 0;
    if (statOk && S_ISREG(info.st_mode)) {
        while (lidos < sizeof buffer) {
            const ssize_t n = ::read(fd, buffer + lidos, sizeof buffer - lidos);
            if (n <= 0) break;
            lidos += static_cast<size_t>(n);
        }
    }
    ::close(fd);
    if (!statOk) return false;
    std::vector<std::string> brutas;
    size_t inicio = 0;
    while (brutas.size() < static_cast<size_t>(kLinhasCabecalho)) {
        const void *fim = std::memchr(buffer + inicio, '\n', lidos - inicio);
        if (!fim) return true;  // the header does not end within the first 4 KB
        size_t f = static_cast<size_t>(static_cast<const char *>(fim) - buffer);
        const size_t proximo = f + 1;
        if (f > inicio && buffer[f - 1] == '\r') --f;
        brutas.emplace_back(buffer + inicio, f - inicio);
        inicio = proximo;
    }
    EmbaralhaLinhas(brutas);
    for (size_t i = 0; i < brutas.size(); ++i) c.linhas[i] = DeWindows1252(brutas[i]);
    c.data = dataDoCabecalho(c.linhas[kData]);
    c.hora = horaDoCabecalho(c.linhas[kHora]);
    c.lido = c.data.isValid() && c.hora.isValid();
    return true;
}

Cabecalho leCabecalho(int pastaFd, const char *nome)
{
    Cabecalho c;
    struct stat info {};
    abreExame(pastaFd, nome, info, c);
    return c;
}

RegistroPaciente paciente(const QSqlQuery &c) { return {c.value(0).toInt(), c.value(1).toString()}; }

RegistroExame exame(const QSqlQuery &c)
{
    return {c.value(0).toInt(), c.value(1).toString(), c.value(2).toInt(), c.value(3).toString(),
            QDate::fromString(c.value(4).toString(), Qt::ISODate), QTime::fromString(c.value(5).toString(), Qt::ISODate)};
}

struct Descritor {
    int fd = -1;
    explicit Descritor(int f) : fd(f) {}
    ~Descritor()
    {
        if (fd >= 0) ::close(fd);
    }
    Descritor(const Descritor &) = delete;
    Descritor &operator=(const Descritor &) = delete;
};

// The names of a directory (from a descriptor the caller keeps open).
struct NomeDe {
    std::string nome;
    unsigned char tipo;  // DT_REG, DT_DIR, ... or DT_UNKNOWN
};
std::optional<std::vector<NomeDe>> nomesDe(int fd)
{
    const int copia = ::dup(fd);
    if (copia < 0) return std::nullopt;
    DIR *d = ::fdopendir(copia);
    if (!d) {
        ::close(copia);
        return std::nullopt;
    }
    ::rewinddir(d);
    std::vector<NomeDe> nomes;
    while (const dirent *e = ::readdir(d)) nomes.push_back({e->d_name, e->d_type});
    ::closedir(d);
    return nomes;
}

// Runs `f(0)` ... `f(n - 1)` on a few threads, in blocks. Stats of many
// small files wait mostly on the file system (a file server above all),
// which answers several at once.
template <typename F>
void emParalelo(size_t n, F &&f)
{
    constexpr size_t kBloco = 32;
    const size_t fios = std::min<size_t>(8, std::max<size_t>(4, std::thread::hardware_concurrency()));
    if (n < 2 * kBloco) {
        for (size_t i = 0; i < n; ++i) f(i);
        return;
    }
    std::atomic<size_t> proximo{0};
    const auto trabalha = [&] {
        for (size_t inicio; (inicio = proximo.fetch_add(kBloco)) < n;)
            for (size_t i = inicio; i < std::min(n, inicio + kBloco); ++i) f(i);
    };
    std::vector<std::thread> outros;
    for (size_t k = 1; k < std::min(fios, (n + kBloco - 1) / kBloco); ++k) {
        try {
            outros.emplace_back(trabalha);
        } catch (const std::system_error &) {
            break;  // the threads there are do the work
        }
    }
    trabalha();
    for (std::thread &t : outros) t.join();
}

// A sum of the image's bytes that tells a damaged one (not a guard against
// anyone: the file is the user's own).
// Four independent lanes, which the processor (and the vectoriser) runs
// side by side: one lane waits on each multiply in turn.
std::int64_t somaImagem(const unsigned char *p, size_t n)
{
    constexpr std::uint64_t kPrimo = 0x100000001b3ULL;
    std::uint64_t h[4] = {0xcbf29ce484222325ULL ^ n, 0x84222325cbf29ce4ULL, 0x9e3779b97f4a7c15ULL, 0xc2b2ae3d27d4eb4fULL};
    size_t i = 0;
    for (; i + 32 <= n; i += 32)
        for (int k = 0; k < 4; ++k) {
            std::uint64_t w;
            std::memcpy(&w, p + i + 8 * static_cast<size_t>(k), 8);
            h[k] = (h[k] ^ w) * kPrimo;
            h[k] ^= h[k] >> 29;
        }
    std::uint64_t r = h[0];
    for (int k = 1; k < 4; ++k) {
        r = (r ^ h[k]) * kPrimo;
        r ^= r >> 29;
    }
    for (; i < n; ++i) r = (r ^ p[i]) * kPrimo;
    return static_cast<std::int64_t>(r);
}

// The bytes of an image of the index's database, owned as SQLite wants
// them for sqlite3_deserialize.
struct Imagem {
    unsigned char *dados = nullptr;
    sqlite3_int64 tamanho = 0;
    Imagem() = default;
    Imagem(Imagem &&o) noexcept : dados(std::exchange(o.dados, nullptr)), tamanho(o.tamanho) {}
    Imagem(const Imagem &) = delete;
    Imagem &operator=(const Imagem &) = delete;
    Imagem &operator=(Imagem &&o) noexcept
    {
        std::swap(dados, o.dados);
        std::swap(tamanho, o.tamanho);
        return *this;
    }
    ~Imagem() { sqlite3_free(dados); }
};

#ifdef MADV_POPULATE_WRITE
constexpr int kPopulaEscrita = MADV_POPULATE_WRITE;
#else
constexpr int kPopulaEscrita = 23;  // older headers; refused by older kernels, which is harmless
#endif

// The file beside the cache that holds the image of the tables: one read
// brings them back, where a blob inside the cache would be walked page by
// page.
std::string arquivoImagem(const std::string &cache) { return cache + "-tabelas"; }

// The image kept beside the cache, when the cache names it and its bytes
// are the ones named.
std::optional<Imagem> leImagem(sqlite3 *db, const std::string &cache)
{
    Comando c(db, "SELECT CAST(Valor AS INTEGER) FROM cache.Meta WHERE Chave = 'imagem'");
    if (!c.passo()) return std::nullopt;
    const std::int64_t soma = c.inteiro(0);
    c.executa();
    const Descritor fd(::open(arquivoImagem(cache).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat info {};
    if (fd.fd < 0 || ::fstat(fd.fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
        info.st_size > kMaiorImagem)
        return std::nullopt;
    Imagem imagem;
    imagem.tamanho = info.st_size;
    imagem.dados = static_cast<unsigned char *>(sqlite3_malloc64(static_cast<sqlite3_uint64>(imagem.tamanho)));
    if (!imagem.dados) return std::nullopt;
    // The pages are made in one call rather than one fault each as the
    // reading reaches them (a fault costs far more than the page's bytes).
    const std::uintptr_t inicio = (reinterpret_cast<std::uintptr_t>(imagem.dados) + 4095) & ~std::uintptr_t{4095};
    const std::uintptr_t fim = (reinterpret_cast<std::uintptr_t>(imagem.dados) + static_cast<std::uintptr_t>(imagem.tamanho)) &
                               ~std::uintptr_t{4095};
    if (fim > inicio) ::madvise(reinterpret_cast<void *>(inicio), fim - inicio, kPopulaEscrita);
    size_t lidos = 0;
    const size_t total = static_cast<size_t>(imagem.tamanho);
    while (lidos < total) {
        const ssize_t n = ::read(fd.fd, imagem.dados + lidos, total - lidos);
        if (n <= 0) return std::nullopt;
        lidos += static_cast<size_t>(n);
    }
    if (somaImagem(imagem.dados, total) != soma) return std::nullopt;
    return imagem;
}

// Keeps the image of the tables beside the cache and names it in the cache
// (within the caller's transaction, so that no other writer comes between).
void gravaImagem(sqlite3 *db, const std::string &cache)
{
    sqlite3_int64 tamanho = 0;
    Imagem imagem;
    imagem.dados = sqlite3_serialize(db, "main", &tamanho, 0);
    imagem.tamanho = tamanho;
    if (!imagem.dados || tamanho <= 0 || tamanho > kMaiorImagem) return;  // kept only when it is worth it
    const std::int64_t soma = somaImagem(imagem.dados, static_cast<size_t>(tamanho));
    const std::string_view bytes(reinterpret_cast<const char *>(imagem.dados), static_cast<size_t>(tamanho));
    if (SubstituiArquivo(arquivoImagem(cache), bytes)) return;
    Comando(db, "INSERT OR REPLACE INTO cache.Meta (Chave, Valor) VALUES ('imagem', ?)").liga(1, soma).executa();
}

}  // namespace

IndiceExames::IndiceExames() : conexao_(QStringLiteral("vkindice-%1").arg(proximaConexao.fetchAndAddOrdered(1)))
{
    QSqlDatabase banco = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexao_);
    // A private in-memory database: nothing on disk, nothing shared.
    banco.setDatabaseName(QStringLiteral(":memory:"));
    if (!banco.open())
        throw std::runtime_error("Não foi possível criar o índice de exames: " + banco.lastError().text().toStdString());
    anexaCache({});
}

IndiceExames::~IndiceExames()
{
    {
        QSqlDatabase banco = QSqlDatabase::database(conexao_, false);
        banco.close();
    }
    QSqlDatabase::removeDatabase(conexao_);
}

QSqlDatabase IndiceExames::banco() const { return QSqlDatabase::database(conexao_, false); }

namespace {
sqlite3 *bruto(const QSqlDatabase &banco)
{
    const QVariant v = banco.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        throw std::runtime_error("Erro no índice de exames: o banco não é SQLite");
    return *static_cast<sqlite3 *const *>(v.constData());
}

void removeArquivosCache(const std::string &arquivo)
{
    std::error_code e;
    for (const char *sufixo : {"", "-journal", "-wal", "-shm", "-tabelas"}) fs::remove(arquivo + sufixo, e);
}
}  // namespace

void IndiceExames::anexaCache(const std::string &arquivo)
{
    sqlite3 *db = bruto(banco());
    sqlite3_exec(db, "DETACH DATABASE cache", nullptr, nullptr, nullptr);
    Comando anexa(db, "ATTACH DATABASE ? AS cache");
    anexa.liga(1, arquivo.empty() ? std::string(":memory:") : arquivo).executa();
    sqlite3_busy_timeout(db, 10000);
    arquivoCache_ = arquivo;
    if (arquivo.empty()) return;
    // A cache, not a record: a commit need not wait for the disk (a commit
    // lost to a power cut only makes the next opening read more), and
    // readers never wait for a writer. The whole file fits in the page cache.
    executaSql(db, "PRAGMA cache.journal_mode = WAL");
    executaSql(db, "PRAGMA cache.synchronous = NORMAL");
    executaSql(db, "PRAGMA cache.cache_size = -65536");
}

bool IndiceExames::validaCache(const std::string &pastaExames)
{
    sqlite3 *db = bruto(banco());
    Comando versao(db, "PRAGMA cache.user_version");
    const std::int64_t v = versao.passo() ? versao.inteiro(0) : -1;
    versao.executa();
    Comando tabelas(db, "SELECT COUNT(*) FROM cache.sqlite_master");
    const std::int64_t n = tabelas.passo() ? tabelas.inteiro(0) : -1;
    tabelas.executa();
    if (v == 0 && n == 0) {
        Transacao t(db);
        for (const char *sql : kTabelasCache) executaSql(db, sql);
        executaSql(db, ("PRAGMA cache.user_version = " + std::to_string(kVersaoCache)).c_str());
        Comando(db, "INSERT INTO cache.Meta (Chave, Valor) VALUES ('pasta', ?)").liga(1, pastaExames).executa();
        t.confirma();
        return true;
    }
    if (v != kVersaoCache) return false;
    // A damaged file fails when its tables are read (every refresh reads
    // them whole), and is then made again: see AtualizaExames.
    Comando pasta(db, "SELECT Valor FROM cache.Meta WHERE Chave = 'pasta'");
    const std::string deQuem = pasta.passo() ? pasta.bytes(0) : std::string();
    pasta.executa();
    if (deQuem != pastaExames) {
        Transacao t(db);
        esvaziaCache();
        Comando(db, "INSERT OR REPLACE INTO cache.Meta (Chave, Valor) VALUES ('pasta', ?)").liga(1, pastaExames).executa();
        t.confirma();
    }
    return true;
}

void IndiceExames::esvaziaCache()
{
    sqlite3 *db = bruto(banco());
    executaSql(db, "DELETE FROM cache.Texto");
    executaSql(db, "DELETE FROM cache.Arquivo");
    executaSql(db, "DELETE FROM cache.Pasta");
    executaSql(db, "DELETE FROM cache.Meta WHERE Chave = 'imagem'");
}

bool IndiceExames::UsaCacheEmArquivo(const fs::path &arquivo, const fs::path &pastaExames)
{
    const std::string pasta = pastaExames.lexically_normal().string();
    std::error_code e;
    fs::create_directories(arquivo.parent_path(), e);
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        try {
            anexaCache(arquivo.string());
            if (validaCache(pasta)) return true;
        } catch (const ErroBanco &erro) {
            // Held by another instance beyond the wait: not damaged, not
            // ours to remove; this opening reads the folder in memory.
            if ((erro.codigo & 0xff) == SQLITE_BUSY || (erro.codigo & 0xff) == SQLITE_LOCKED) break;
            // Otherwise damaged, or not a database at all.
        }
        // Never trusted: the file is thrown away and made again.
        anexaCache({});
        removeArquivosCache(arquivo.string());
    }
    // The file cannot be used: the cache stays in memory.
    anexaCache({});
    validaCache(pasta);
    return false;
}

fs::path IndiceExames::ArquivoCache(const fs::path &pastaExames)
{
    const QString dados = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QByteArray chave =
        QCryptographicHash::hash(QByteArray::fromStdString(fs::absolute(pastaExames).lexically_normal().string()),
                                 QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    return fs::path(dados.toStdString()) / "VK7315" / ("indice-" + chave.toStdString() + ".sqlite");
}

void IndiceExames::ApagaTabelasTemp()
{
    sqlite3 *db = bruto(banco());
    executaSql(db, "DROP TABLE IF EXISTS main.PacTempor");
    executaSql(db, "DROP TABLE IF EXISTS main.ExamTempor");
}

void IndiceExames::CriaTabelasTemp()
{
    ApagaTabelasTemp();
    sqlite3 *db = bruto(banco());
    for (const char *sql : kTabelas) executaSql(db, sql);
    for (const char *sql : kIndices) executaSql(db, sql);
    omitidos_.clear();
    // A fresh index starts from a valid cache (the in-memory one is made here).
    Comando tabelas(db, "SELECT COUNT(*) FROM cache.sqlite_master WHERE name = 'Pasta'");
    const bool existe = tabelas.passo() && tabelas.inteiro(0) > 0;
    tabelas.executa();
    if (!existe) validaCache({});
}

void IndiceExames::VarreExames(const fs::path &pastaExames)
{
    {
        Transacao t(bruto(banco()));
        esvaziaCache();
        t.confirma();
    }
    atualiza(pastaExames, {}, Conferencia::Completa);
}

void IndiceExames::AtualizaExames(const fs::path &pastaExames, const Progresso &progresso, Conferencia conferencia)
{
    try {
        atualiza(pastaExames, progresso, conferencia);
        return;
    } catch (const ErroBanco &erro) {
        if (arquivoCache_.empty()) throw;
        const std::string arquivo = arquivoCache_;
        anexaCache({});
        if ((erro.codigo & 0xff) == SQLITE_BUSY || (erro.codigo & 0xff) == SQLITE_LOCKED) {
            // Another instance holds the file: this time the folder is read in memory.
            validaCache(pastaExames.lexically_normal().string());
        } else {
            // The cache file failed under the refresh: made again, read in full.
            removeArquivosCache(arquivo);
            UsaCacheEmArquivo(arquivo, pastaExames);
        }
    }
    atualiza(pastaExames, progresso, conferencia);
}

bool IndiceExames::ConfereArquivos(const ConferenciaAdiada &c, const std::atomic<bool> *cancela)
{
    const auto cancelada = [&] { return cancela && cancela->load(std::memory_order_relaxed); };
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(c.arquivoCache.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    const std::unique_ptr<sqlite3, int (*)(sqlite3 *)> fecha(db, sqlite3_close);
    sqlite3_busy_timeout(db, 10000);
    struct ArquivoConferido {
        std::string caminho;
        Chave chave;
    };
    std::vector<ArquivoConferido> conferidos;
    try {
        // One snapshot: the generation and the rows it names.
        executaSql(db, "BEGIN");
        Comando versao(db, "PRAGMA user_version");
        const std::int64_t v = versao.passo() ? versao.inteiro(0) : -1;
        versao.executa();
        if (v != kVersaoCache) return false;
        Comando geracao(db, "SELECT CAST(Valor AS INTEGER) FROM Meta WHERE Chave = 'geracao'");
        const std::int64_t g = geracao.passo() ? geracao.inteiro(0) : 0;
        geracao.executa();
        if (g != c.geracao) return false;  // another refresh changed the cache since
        Comando linhas(db, "SELECT p.Id, p.Bytes, p.NumArquivos, a.Bytes, a.Ino, a.Tamanho, a.Mtime, a.Ctime FROM Pasta p"
                           " LEFT JOIN Arquivo a ON a.Pasta = p.Id WHERE p.Confiavel = 1 AND p.Diretorio = 1 ORDER BY p.Id");
        std::int64_t pasta = -1, esperados = 0, contados = 0;
        while (linhas.passo()) {
            if (cancelada()) return true;
            if (linhas.inteiro(0) != pasta) {
                if (contados != esperados) return false;
                pasta = linhas.inteiro(0);
                esperados = linhas.inteiro(2);
                contados = 0;
            }
            if (sqlite3_column_type(linhas.s(), 3) == SQLITE_NULL) continue;
            ++contados;
            conferidos.push_back({linhas.bytes(1) + '/' + linhas.bytes(3),
                                  {linhas.inteiro(4), linhas.inteiro(5), linhas.inteiro(6), linhas.inteiro(7)}});
        }
        if (contados != esperados) return false;
        executaSql(db, "COMMIT");
    } catch (const ErroBanco &) {
        return false;
    }
    const Descritor raiz(::open(c.pastaExames.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (raiz.fd < 0) return false;
    std::atomic<bool> diferente{false};
    emParalelo(conferidos.size(), [&](size_t i) {
        if (diferente.load(std::memory_order_relaxed) || cancelada()) return;
        struct stat info {};
        if (::fstatat(raiz.fd, conferidos[i].caminho.c_str(), &info, 0) != 0 || !S_ISREG(info.st_mode) ||
            !(chaveDe(info) == conferidos[i].chave))
            diferente = true;
    });
    return !diferente;
}

std::optional<IndiceExames::ConferenciaAdiada> IndiceExames::ConferenciaPendente() const { return conferenciaPendente_; }

namespace {
template <typename Mapa>
bool pastaNova(const Mapa &pastas, const std::string &nome)
{
    return pastas.find(nome) == pastas.end();
}
}  // namespace

void IndiceExames::atualiza(const fs::path &pastaExames, const Progresso &progresso, Conferencia conferencia)
{
    const std::vector<EntradaOmitida> omitidosAntes = std::move(omitidos_);
    omitidos_.clear();
    conferenciaPendente_.reset();
    // Without a cache file there is nothing to check the files against later.
    if (arquivoCache_.empty()) conferencia = Conferencia::Completa;
    pastasLidas_ = 0;
    cabecalhosLidos_ = 0;
    mudou_ = false;
    sqlite3 *db = bruto(banco());
    // An entry changed within two seconds of now (or after now: the clock
    // went back) may change again with the same times: it is read, but not
    // trusted at the next refresh.
    const std::int64_t recente = agoraNanos() - 2'000'000'000LL;

    Transacao transacao(db);
    const sqlite3_int64 mudancasAntes = sqlite3_total_changes64(db);
    const Descritor raiz(::open(pastaExames.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (raiz.fd < 0) {
        // A missing or unreachable folder: an empty index. The cache is kept
        // for when the folder comes back.
        executaSql(db, "DELETE FROM main.PacTempor");
        executaSql(db, "DELETE FROM main.ExamTempor");
        transacao.confirma();
        mudou_ = true;
        return;
    }

    struct Entrada {
        std::string nome;
        struct stat info {};
        bool statOk = false;
    };
    std::vector<Entrada> entradas;
    if (auto nomes = nomesDe(raiz.fd)) {
        // "*.": names without a dot; hidden names start with one.
        std::vector<std::string> aceitos;
        aceitos.reserve(nomes->size());
        for (auto &[nome, tipo] : *nomes)
            if (!nome.empty() && nome.find('.') == std::string::npos) aceitos.push_back(std::move(nome));
        // Names in byte order, so that codes do not depend on the file system.
        std::sort(aceitos.begin(), aceitos.end());
        entradas.resize(aceitos.size());
        for (size_t i = 0; i < aceitos.size(); ++i) entradas[i].nome = std::move(aceitos[i]);
    }

    struct PastaCache {
        std::int64_t id;
        bool diretorio, confiavel;
        Chave chave;
        std::int64_t numArquivos;
        bool vista = false;
    };
    std::unordered_map<std::string, PastaCache> pastas;
    pastas.reserve(entradas.size());
    {
        Comando c(db, "SELECT Id, Bytes, Diretorio, Ino, Tamanho, Mtime, Ctime, Confiavel, NumArquivos FROM cache.Pasta");
        while (c.passo())
            pastas.emplace(c.bytes(1), PastaCache{c.inteiro(0), c.inteiro(2) != 0, c.inteiro(7) != 0,
                                                  {c.inteiro(3), c.inteiro(4), c.inteiro(5), c.inteiro(6)}, c.inteiro(8)});
    }
    struct ArquivoCache {
        std::int64_t id;
        std::string nome;
        Chave chave;
    };
    std::unordered_map<std::int64_t, std::vector<ArquivoCache>> arquivos;
    const auto guardaArquivo = [&](Comando &c) {
        arquivos[c.inteiro(1)].push_back({c.inteiro(0), c.bytes(2), {c.inteiro(3), c.inteiro(4), c.inteiro(5), c.inteiro(6)}});
    };
    // The exam files are all needed when each one is to be stat'ed;
    // otherwise only those of the folders read again (fetched below).
    if (conferencia == Conferencia::Completa) {
        Comando c(db, "SELECT Id, Pasta, Bytes, Ino, Tamanho, Mtime, Ctime FROM cache.Arquivo");
        while (c.passo()) guardaArquivo(c);
    }

    Comando gravaPasta(db,
                       "INSERT INTO cache.Pasta (Bytes, Nome, Dobrado, Diretorio, Ino, Tamanho, Mtime, Ctime, Confiavel)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0) ON CONFLICT (Bytes) DO UPDATE SET Diretorio = excluded.Diretorio,"
                       " Ino = excluded.Ino, Tamanho = excluded.Tamanho, Mtime = excluded.Mtime, Ctime = excluded.Ctime,"
                       " Confiavel = 0 RETURNING Id");
    Comando confiaPasta(db, "UPDATE cache.Pasta SET Confiavel = ?, NumArquivos = ? WHERE Id = ?");
    Comando apagaPasta(db, "DELETE FROM cache.Pasta WHERE Id = ?");
    Comando apagaTextosDaPasta(db, "DELETE FROM cache.Texto WHERE rowid IN (SELECT Id FROM cache.Arquivo WHERE Pasta = ?)");
    Comando apagaArquivosDaPasta(db, "DELETE FROM cache.Arquivo WHERE Pasta = ?");
    Comando apagaArquivo(db, "DELETE FROM cache.Arquivo WHERE Id = ?");
    Comando apagaTexto(db, "DELETE FROM cache.Texto WHERE rowid = ?");
    Comando gravaArquivo(db,
                         "INSERT INTO cache.Arquivo (Pasta, Bytes, Nome, Ino, Tamanho, Mtime, Ctime, Data, Hora, RG, Olho,"
                         " Medico, MedicoDobrado) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING Id");
    Comando gravaTexto(db, "INSERT INTO cache.Texto (rowid, Diagnostico, Observacoes) VALUES (?, ?, ?)");
    // The full-text rows go in together: the full-text table writes out
    // what it holds at each statement that may be undone alone (the
    // upserts of folders and files), so one row at a time between them
    // would make one tiny segment per exam.
    struct TextoPendente {
        std::int64_t id;
        std::string diagnostico, observacoes;
    };
    std::vector<TextoPendente> textos;
    const auto gravaTextos = [&] {
        for (const TextoPendente &t : textos) gravaTexto.liga(1, t.id).liga(2, t.diagnostico).liga(3, t.observacoes).executa();
        textos.clear();
    };
    Comando dataAntiga(db, "SELECT Data || ' ' || Hora FROM cache.Arquivo WHERE Id = ?");

    const auto esqueceArquivos = [&](std::int64_t id) {
        apagaTextosDaPasta.liga(1, id).executa();
        apagaArquivosDaPasta.liga(1, id).executa();
    };
    // Whether every exam file of a folder read before is still the same
    // (and all of them are still in the cache).
    const auto intactos = [&](const std::string &pasta, const PastaCache &p) {
        const auto it = arquivos.find(p.id);
        if (it == arquivos.end()) return p.numArquivos == 0;
        if (static_cast<std::int64_t>(it->second.size()) != p.numArquivos) return false;
        std::string caminho;
        for (const ArquivoCache &a : it->second) {
            caminho.assign(pasta).append(1, '/').append(a.nome);
            struct stat info {};
            if (::fstatat(raiz.fd, caminho.c_str(), &info, 0) != 0 || !S_ISREG(info.st_mode) || !(chaveDe(info) == a.chave))
                return false;
        }
        return true;
    };

    // Which entries are as the cache has them: one stat per entry and per
    // exam file read before, on several threads (the maps are only read).
    std::vector<char> iguais(entradas.size(), 0);
    emParalelo(entradas.size(), [&](size_t i) {
        Entrada &e = entradas[i];
        e.statOk = ::fstatat(raiz.fd, e.nome.c_str(), &e.info, 0) == 0;
        const auto it = pastas.find(e.nome);
        const bool diretorio = e.statOk && S_ISDIR(e.info.st_mode);
        iguais[i] = it != pastas.end() && it->second.confiavel && e.statOk && it->second.diretorio == diretorio &&
                    it->second.chave == chaveDe(e.info) &&
                    (!diretorio || conferencia == Conferencia::SoPastas || intactos(e.nome, it->second));
    });
    // Folders to read again, counted first so that progress has a total.
    std::vector<char> relidas(entradas.size(), 0);
    int total = 0;
    for (size_t i = 0; i < entradas.size(); ++i) {
        if (const auto it = pastas.find(entradas[i].nome); it != pastas.end()) it->second.vista = true;
        if (!iguais[i]) {
            relidas[i] = 1;
            ++total;
        }
    }
    bool adiada = false;
    if (conferencia == Conferencia::SoPastas) {
        Comando c(db, "SELECT Id, Pasta, Bytes, Ino, Tamanho, Mtime, Ctime FROM cache.Arquivo WHERE Pasta = ?");
        for (size_t i = 0; i < entradas.size(); ++i)
            if (relidas[i])
                if (const auto it = pastas.find(entradas[i].nome); it != pastas.end()) {
                    c.liga(1, it->second.id);
                    while (c.passo()) guardaArquivo(c);
                }
        // Settled folders taken as the cache has them: their files are
        // stat'ed later, by ConfereArquivos.
        adiada = !arquivoCache_.empty() && std::find(iguais.begin(), iguais.end(), 1) != iguais.end();
    }

    // What a folder read again holds: its exam files, each with the header
    // read when the cache does not have the file as it is. Read on a few
    // threads, a batch of folders ahead of the writing (which is one
    // thread's, in folder order).
    struct Achado {
        std::string nome;
        struct stat info;
        std::optional<Cabecalho> cab;
    };
    struct LeituraPasta {
        bool legivel = false;
        std::vector<Achado> achados;
    };
    std::vector<LeituraPasta> leituras(entradas.size());
    const auto le = [&](size_t i) {
        const Entrada &e = entradas[i];
        LeituraPasta &l = leituras[i];
        const Descritor pastaFd(::openat(raiz.fd, e.nome.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        const auto nomes = pastaFd.fd >= 0 ? nomesDe(pastaFd.fd) : std::nullopt;
        if (!nomes) return;
        l.legivel = true;
        const std::vector<ArquivoCache> *doCache = nullptr;
        if (const auto p = pastas.find(e.nome); p != pastas.end())
            if (const auto it = arquivos.find(p->second.id); it != arquivos.end()) doCache = &it->second;
        for (const auto &[nome, tipo] : *nomes) {
            if (!ehExame(nome)) continue;
            const auto noCache = [&](const std::string &n) -> const ArquivoCache * {
                if (doCache)
                    for (const ArquivoCache &c : *doCache)
                        if (c.nome == n) return &c;
                return nullptr;
            };
            const ArquivoCache *antes = noCache(nome);
            Achado a{nome, {}, std::nullopt};
            // A regular file the cache does not know is opened at once: its
            // facts come from the open file, before its header is read.
            if (!antes && tipo == DT_REG) {
                Cabecalho cab;
                if (abreExame(pastaFd.fd, nome.c_str(), a.info, cab)) {
                    if (S_ISREG(a.info.st_mode)) l.achados.push_back({nome, a.info, std::move(cab)});
                    continue;
                }
            }
            if (::fstatat(pastaFd.fd, nome.c_str(), &a.info, 0) != 0 || !S_ISREG(a.info.st_mode)) continue;
            if (!antes || !(antes->chave == chaveDe(a.info))) a.cab = leCabecalho(pastaFd.fd, nome.c_str());
            l.achados.push_back(std::move(a));
        }
        std::sort(l.achados.begin(), l.achados.end(), [](const Achado &a, const Achado &b) { return a.nome < b.nome; });
    };
    // The folders are read in batches on their own thread, a few batches
    // ahead of the writing, so that the reading and the writing overlap.
    // Entries before `prontas` are read; the reading waits while it is
    // kAdiante entries ahead of the one being written (`escritas`).
    constexpr size_t kLote = 256;
    constexpr size_t kAdiante = 4 * kLote;
    struct Leitor {
        std::mutex m;
        std::condition_variable cv;
        size_t prontas = 0, escritas = 0;
        bool para = false;
        std::thread fio;
        ~Leitor()
        {
            {
                const std::lock_guard<std::mutex> trava(m);
                para = true;
            }
            cv.notify_all();
            if (fio.joinable()) fio.join();
        }
    } leitor;
    const auto leLotes = [&] {
        for (size_t inicio = 0; inicio < entradas.size();) {
            {
                std::unique_lock<std::mutex> trava(leitor.m);
                leitor.cv.wait(trava, [&] { return leitor.para || inicio < leitor.escritas + kAdiante; });
                if (leitor.para) return;
            }
            std::vector<size_t> lote;
            size_t j = inicio;
            for (; j < entradas.size() && lote.size() < kLote; ++j)
                if (relidas[j] && entradas[j].statOk && S_ISDIR(entradas[j].info.st_mode)) lote.push_back(j);
            emParalelo(lote.size(), [&](size_t k) { le(lote[k]); });
            {
                const std::lock_guard<std::mutex> trava(leitor.m);
                leitor.prontas = j;
            }
            leitor.cv.notify_all();
            inicio = j;
        }
    };
    if (total > 0) {
        try {
            leitor.fio = std::thread(leLotes);
        } catch (const std::system_error &) {
            // No thread: everything is read first, with no writing to wait for.
            leitor.escritas = entradas.size();
            leLotes();
        }
    }
    const auto esperaLeitura = [&](size_t i) {
        std::unique_lock<std::mutex> trava(leitor.m);
        leitor.escritas = i;
        leitor.cv.notify_all();
        leitor.cv.wait(trava, [&] { return leitor.prontas > i; });
    };

    int feitas = 0;
    for (size_t i = 0; i < entradas.size(); ++i) {
        const Entrada &e = entradas[i];
        // An entry the cache has as it is had a valid name when it was read.
        if (!relidas[i]) continue;
        const auto texto = nomeTexto(e.nome);
        if (!texto) {
            omitidos_.push_back({QString::fromLocal8Bit(e.nome), QStringLiteral("o nome da pasta não é um texto válido")});
            continue;
        }
        ++pastasLidas_;
        if (progresso) progresso(++feitas, total);

        const bool diretorio = e.statOk && S_ISDIR(e.info.st_mode);
        const Chave chave = e.statOk ? chaveDe(e.info) : Chave{};
        gravaPasta.ligaBlob(1, e.nome).liga(2, *texto).liga(3, DobraBusca(*texto)).liga(4, diretorio ? 1 : 0);
        gravaPasta.liga(5, chave.ino).liga(6, chave.tamanho).liga(7, chave.mtime).liga(8, chave.ctime);
        if (pastaNova(pastas, e.nome)) mudou_ = true;
        if (!gravaPasta.passo()) throw std::runtime_error("Erro no índice de exames: pasta não gravada");
        const std::int64_t id = gravaPasta.inteiro(0);
        gravaPasta.executa();
        bool confiavel = e.statOk && chave.mtime < recente;

        if (!diretorio) {  // a plain entry: a patient without exams
            esqueceArquivos(id);
            confiaPasta.liga(1, confiavel ? 1 : 0).liga(2, 0).liga(3, id).executa();
            continue;
        }
        esperaLeitura(i);
        const LeituraPasta leitura = std::move(leituras[i]);
        leituras[i] = LeituraPasta{};
        if (!leitura.legivel) {
            omitidos_.push_back({*texto, QStringLiteral("a pasta não pôde ser lida; seus exames não foram listados")});
            esqueceArquivos(id);
            confiaPasta.liga(1, 0).liga(2, 0).liga(3, id).executa();
            continue;
        }
        const std::vector<Achado> &achados = leitura.achados;

        std::unordered_map<std::string, const ArquivoCache *> lidos;
        if (const auto it = arquivos.find(id); it != arquivos.end())
            for (const ArquivoCache &a : it->second) lidos.emplace(a.nome, &a);
        std::unordered_set<std::int64_t> mantidos;
        // One exam per name: "X.tpx" beside "X.TPX" would be one name for two
        // files. The exact ".tpx" is listed, else the first in byte order.
        std::unordered_map<std::string, size_t> escolhido;
        for (size_t k = 0; k < achados.size(); ++k) {
            const std::string base = achados[k].nome.substr(0, achados[k].nome.size() - 4);
            const auto [pos, novo] = escolhido.emplace(base, k);
            if (!novo && achados[k].nome.ends_with(".tpx")) pos->second = k;
        }
        for (size_t k = 0; k < achados.size(); ++k) {
            const Achado &a = achados[k];
            const std::string base = a.nome.substr(0, a.nome.size() - 4);
            const auto mostrado = [&] { return *texto + QLatin1Char('/') + QString::fromLocal8Bit(a.nome); };
            if (escolhido[base] != k) {
                omitidos_.push_back({mostrado(), QStringLiteral("há outro exame com este nome (%1), que foi listado")
                                                   .arg(QString::fromLocal8Bit(achados[escolhido[base]].nome))});
                confiavel = false;
                continue;
            }
            const auto nomeExame = nomeTexto(base);
            if (!nomeExame) {
                omitidos_.push_back({mostrado(), QStringLiteral("o nome do arquivo não é um texto válido")});
                confiavel = false;
                continue;
            }
            Chave chaveArquivo = chaveDe(a.info);
            std::string antes;
            if (const auto l = lidos.find(a.nome); l != lidos.end()) {
                if (l->second->chave == chaveArquivo) {
                    mantidos.insert(l->second->id);
                    continue;
                }
                if (dataAntiga.liga(1, l->second->id).passo()) antes = dataAntiga.bytes(0);
                dataAntiga.executa();
                apagaTexto.liga(1, l->second->id).executa();
                apagaArquivo.liga(1, l->second->id).executa();
            }
            // Read once per new or changed file: the exam's own date and time;
            // the file's time only when the header cannot be read.
            // Read ahead whenever the cache did not have the file as it is.
            const Cabecalho cab = a.cab ? *a.cab : leCabecalho(raiz.fd, (e.nome + '/' + a.nome).c_str());
            ++cabecalhosLidos_;
            QDate data = cab.data;
            QTime hora = cab.hora;
            if (!cab.lido) {
                const QDateTime quando = horaDoArquivo(a.info.st_mtim.tv_sec);
                data = quando.date();
                hora = quando.time();
            }
            // A file written just now may be written again within the same
            // time step: it is read again at the next refresh.
            if (chaveArquivo.mtime >= recente) chaveArquivo.ctime = -1;
            const std::string dataTexto = data.toString(Qt::ISODate).toStdString();
            const std::string horaTexto = hora.toString(Qt::ISODate).toStdString();
            if (antes != dataTexto + ' ' + horaTexto) mudou_ = true;
            gravaArquivo.liga(1, id).ligaBlob(2, a.nome).liga(3, *nomeExame);
            gravaArquivo.liga(4, chaveArquivo.ino).liga(5, chaveArquivo.tamanho).liga(6, chaveArquivo.mtime).liga(7, chaveArquivo.ctime);
            gravaArquivo.liga(8, dataTexto).liga(9, horaTexto);
            const QString medico = QString::fromStdString(cab.linhas[kMedico]);
            gravaArquivo.liga(10, QString::fromStdString(cab.linhas[kRG]).trimmed())
                .liga(11, QString::fromStdString(cab.linhas[kOlho]).trimmed())
                .liga(12, medico)
                .liga(13, DobraBusca(medico));
            if (!gravaArquivo.passo()) throw std::runtime_error("Erro no índice de exames: exame não gravado");
            const std::int64_t idArquivo = gravaArquivo.inteiro(0);
            gravaArquivo.executa();
            mantidos.insert(idArquivo);
            textos.push_back({idArquivo, cab.linhas[kDiagnostico], cab.linhas[kObservacoes]});
            if (textos.size() >= 20000) gravaTextos();
        }
        // Files gone from the folder.
        if (const auto it = arquivos.find(id); it != arquivos.end())
            for (const ArquivoCache &a : it->second)
                if (!mantidos.contains(a.id)) {
                    mudou_ = true;
                    apagaTexto.liga(1, a.id).executa();
                    apagaArquivo.liga(1, a.id).executa();
                }
        confiaPasta.liga(1, confiavel ? 1 : 0).liga(2, static_cast<std::int64_t>(mantidos.size())).liga(3, id).executa();
    }
    gravaTextos();
    // Patient entries gone from the exams folder.
    for (const auto &[nome, p] : pastas)
        if (!p.vista) {
            mudou_ = true;
            esqueceArquivos(p.id);
            apagaPasta.liga(1, p.id).executa();
        }
    const auto mesmaOmissao = [](const EntradaOmitida &a, const EntradaOmitida &b) {
        return a.Pasta == b.Pasta && a.Motivo == b.Motivo;
    };
    if (!std::equal(omitidos_.begin(), omitidos_.end(), omitidosAntes.begin(), omitidosAntes.end(), mesmaOmissao)) mudou_ = true;
    // The tables follow from the cache's rows alone: when not one of them
    // changed, an image made from them is those tables. It is made at the
    // first refresh that finds nothing changed, so that a refresh after
    // changes does not pay for it.
    std::optional<Imagem> imagem;
    bool gravaNova = false;
    if (!arquivoCache_.empty()) {
        if (sqlite3_total_changes64(db) != mudancasAntes) {
            executaSql(db, "DELETE FROM cache.Meta WHERE Chave = 'imagem'");
            executaSql(db, "INSERT INTO cache.Meta (Chave, Valor) VALUES ('geracao', 1) ON CONFLICT (Chave)"
                           " DO UPDATE SET Valor = CAST(Valor AS INTEGER) + 1");
        } else {
            imagem = leImagem(db, arquivoCache_);
            gravaNova = !imagem;
        }
    }
    if (!imagem) {
        derivaTabelas();
        if (gravaNova) gravaImagem(db, arquivoCache_);
    }
    std::optional<ConferenciaAdiada> pendente;
    if (adiada) {
        Comando c(db, "SELECT CAST(Valor AS INTEGER) FROM cache.Meta WHERE Chave = 'geracao'");
        pendente = ConferenciaAdiada{arquivoCache_, pastaExames.string(), c.passo() ? c.inteiro(0) : 0};
        c.executa();
    }
    transacao.confirma();
    conferenciaPendente_ = std::move(pendente);
    if (!imagem) return;
    const sqlite3_int64 tamanho = imagem->tamanho;
    // The database owns the bytes from here on, whether it takes them or not.
    unsigned char *dados = std::exchange(imagem->dados, nullptr);
    if (sqlite3_deserialize(db, "main", dados, tamanho, tamanho,
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) == SQLITE_OK)
        return;
    // Not taken: the tables are made again from the cache.
    ApagaTabelasTemp();
    Transacao refaz(db);
    for (const char *sql : kTabelas) executaSql(db, sql);
    derivaTabelas();
    refaz.confirma();
}

void IndiceExames::derivaTabelas()
{
    sqlite3 *db = bruto(banco());
    for (const char *sql : kApagaIndices) executaSql(db, sql);
    executaSql(db, "DELETE FROM main.PacTempor");
    executaSql(db, "DELETE FROM main.ExamTempor");
    // Codes in scan order: patients by name bytes, exams by patient and file
    // name bytes (the walk over the cache's own indexes needs no sorting; an
    // empty table numbers its rows 1, 2, ... in the order they come).
    executaSql(db, "INSERT INTO main.PacTempor (Codigo, Nome, NomeMaiusculo, IdPasta)"
                   " SELECT row_number() OVER (ORDER BY Bytes), Nome, Dobrado, Id FROM cache.Pasta ORDER BY Bytes");
    executaSql(db, "INSERT INTO main.ExamTempor (Codigo, Nome, CodPaciente, TipoExame, Data, Hora, IdArquivo)"
                   " SELECT NULL, a.Nome, p.Codigo, 'T', a.Data, a.Hora, a.Id"
                   " FROM main.PacTempor p JOIN cache.Arquivo a ON a.Pasta = p.IdPasta ORDER BY p.Codigo, a.Bytes");
    for (const char *sql : kIndices) executaSql(db, sql);
}

std::vector<ResultadoBusca> IndiceExames::Busca(const CriterioBusca &criterio, int limite) const
{
    QString sql = QStringLiteral(
        "SELECT e.CodPaciente, p.Nome, e.Codigo, e.Nome, a.Olho, e.Data, e.Hora, a.Medico FROM main.ExamTempor e"
        " JOIN main.PacTempor p ON p.Codigo = e.CodPaciente JOIN cache.Arquivo a ON a.Id = e.IdArquivo WHERE 1");
    QVariantList valores;
    if (!criterio.parteNome.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND instr(p.NomeMaiusculo, ?) > 0");
        valores << DobraBusca(criterio.parteNome.trimmed());
    }
    if (!criterio.rg.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND a.RG = ?");
        valores << criterio.rg.trimmed();
    }
    if (!criterio.olho.isEmpty()) {
        sql += QStringLiteral(" AND a.Olho = ?");
        valores << criterio.olho;
    }
    if (criterio.de.isValid()) {
        sql += QStringLiteral(" AND e.Data >= ?");
        valores << criterio.de.toString(Qt::ISODate);
    }
    if (criterio.ate.isValid()) {
        sql += QStringLiteral(" AND e.Data <= ?");
        valores << criterio.ate.toString(Qt::ISODate);
    }
    if (!criterio.qualquer.trimmed().isEmpty()) {
        const QString texto = criterio.qualquer.trimmed();
        QStringList termos;
        for (const QString &palavra : texto.split(QRegularExpression(QStringLiteral("[\\s\"]+")), Qt::SkipEmptyParts))
            termos << QLatin1Char('"') + palavra + QStringLiteral("\"*");
        sql += QStringLiteral(" AND (instr(p.NomeMaiusculo, ?) > 0 OR a.RG = ? OR instr(a.MedicoDobrado, ?) > 0");
        valores << DobraBusca(texto) << texto << DobraBusca(texto);
        if (!termos.isEmpty()) {
            sql += QStringLiteral(" OR e.IdArquivo IN (SELECT rowid FROM cache.Texto WHERE Texto MATCH ?)");
            valores << termos.join(QLatin1Char(' '));
        }
        sql += QLatin1Char(')');
    }
    if (!criterio.medico.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND instr(a.MedicoDobrado, ?) > 0");
        valores << DobraBusca(criterio.medico.trimmed());
    }
    // Each word the operator typed becomes one quoted prefix term: the text
    // is data of the query, never its syntax.
    QStringList termos;
    for (const QString &palavra : criterio.palavras.split(QRegularExpression(QStringLiteral("[\\s\"]+")), Qt::SkipEmptyParts))
        termos << QLatin1Char('"') + palavra + QStringLiteral("\"*");
    if (!termos.isEmpty()) {
        sql += QStringLiteral(" AND e.IdArquivo IN (SELECT rowid FROM cache.Texto WHERE Texto MATCH ?)");
        valores << termos.join(QLatin1Char(' '));
    }
    sql += QStringLiteral(" ORDER BY e.Data DESC, e.Hora DESC, e.Codigo ASC LIMIT ?");
    valores << limite;
    QSqlQuery c(banco());
    c.setForwardOnly(true);
    c.prepare(sql);
    for (int i = 0; i < valores.size(); ++i) c.bindValue(i, valores[i]);
    executa(c);
    std::vector<ResultadoBusca> lista;
    while (c.next())
        lista.push_back({c.value(0).toInt(), c.value(1).toString(), c.value(2).toInt(), c.value(3).toString(),
                         c.value(4).toString(), QDate::fromString(c.value(5).toString(), Qt::ISODate),
                         QTime::fromString(c.value(6).toString(), Qt::ISODate), c.value(7).toString()});
    return lista;
}

std::optional<RegistroPaciente> IndiceExames::Paciente(int codigo) const
{
    QSqlQuery c(banco());
    c.prepare(QStringLiteral("SELECT Codigo, Nome FROM PacTempor WHERE Codigo = ?"));
    c.bindValue(0, codigo);
    executa(c);
    if (!c.next()) return std::nullopt;
    return paciente(c);
}

std::optional<RegistroPaciente> IndiceExames::PacientePorNome(const QString &nome) const
{
    QSqlQuery c(banco());
    c.prepare(QStringLiteral("SELECT Codigo, Nome FROM PacTempor WHERE Nome = ?"));
    c.bindValue(0, nome);
    executa(c);
    if (!c.next()) return std::nullopt;
    return paciente(c);
}

std::vector<RegistroPaciente> IndiceExames::PacientesPorNome() const
{
    QSqlQuery c(banco());
    c.setForwardOnly(true);
    c.prepare(QStringLiteral("SELECT Codigo, Nome FROM PacTempor ORDER BY Nome COLLATE NOCASE ASC, Nome ASC"));
    executa(c);
    std::vector<RegistroPaciente> lista;
    while (c.next()) lista.push_back(paciente(c));
    return lista;
}

std::vector<RegistroPaciente> IndiceExames::PacientesIdxNome() const
{
    QSqlQuery c(banco());
    c.setForwardOnly(true);
    c.prepare(QStringLiteral("SELECT Codigo, Nome FROM PacTempor ORDER BY Nome COLLATE BINARY"));
    executa(c);
    std::vector<RegistroPaciente> lista;
    while (c.next()) lista.push_back(paciente(c));
    return lista;
}

int IndiceExames::PosicaoPrimeiroNome(const QString &texto) const
{
    // The first name that begins with the text, accents and case folded
    // ("joao" finds "João"); without one, the nearest key.
    const QString dobrado = DobraBusca(texto);
    QSqlQuery c(banco());
    c.prepare(QStringLiteral("SELECT COUNT(*) FROM PacTempor WHERE Nome < coalesce((SELECT Nome FROM PacTempor"
                             " WHERE substr(NomeMaiusculo, 1, ?) = ? ORDER BY Nome COLLATE BINARY LIMIT 1), ?)"));
    c.bindValue(0, static_cast<int>(dobrado.size()));
    c.bindValue(1, dobrado);
    c.bindValue(2, texto);
    executa(c);
    return c.next() ? c.value(0).toInt() : 0;
}

std::vector<RegistroPaciente> IndiceExames::PacientesComParteDoNome(const QString &texto) const
{
    QSqlQuery c(banco());
    c.setForwardOnly(true);
    // instr() and not LIKE: "%" and "_" typed by the operator are characters.
    c.prepare(QStringLiteral("SELECT Codigo, Nome FROM PacTempor WHERE instr(NomeMaiusculo, ?) > 0 ORDER BY Codigo"));
    c.bindValue(0, DobraBusca(texto));
    executa(c);
    std::vector<RegistroPaciente> lista;
    while (c.next()) lista.push_back(paciente(c));
    return lista;
}

std::vector<RegistroExame> IndiceExames::ExamesDoPaciente(int codPaciente) const
{
    QSqlQuery c(banco());
    c.setForwardOnly(true);
    c.prepare(QStringLiteral("SELECT Codigo, Nome, CodPaciente, TipoExame, Data, Hora FROM ExamTempor"
                             " WHERE CodPaciente = ? ORDER BY Codigo"));
    c.bindValue(0, codPaciente);
    executa(c);
    std::vector<RegistroExame> lista;
    while (c.next()) lista.push_back(exame(c));
    // The tree's order, so that the list and the tree show the same order.
    std::stable_sort(lista.begin(), lista.end(),
                     [](const RegistroExame &a, const RegistroExame &b) { return ComparaNomesArvore(a.Nome, b.Nome) < 0; });
    return lista;
}

std::optional<RegistroExame> IndiceExames::Exame(int codigo) const
{
    QSqlQuery c(banco());
    c.prepare(QStringLiteral("SELECT Codigo, Nome, CodPaciente, TipoExame, Data, Hora FROM ExamTempor WHERE Codigo = ?"));
    c.bindValue(0, codigo);
    executa(c);
    if (!c.next()) return std::nullopt;
    return exame(c);
}

bool IndiceExames::ExisteExame(int codPaciente, const QString &nome) const
{
    QSqlQuery c(banco());
    c.prepare(QStringLiteral("SELECT 1 FROM ExamTempor WHERE CodPaciente = ? AND Nome = ? COLLATE BINARY"));
    c.bindValue(0, codPaciente);
    c.bindValue(1, nome);
    executa(c);
    return c.next();
}

int IndiceExames::NumeroPacientes() const
{
    QSqlQuery c(banco());
    if (!c.exec(QStringLiteral("SELECT COUNT(*) FROM PacTempor")) || !c.next()) return 0;
    return c.value(0).toInt();
}

int IndiceExames::NumeroExames() const
{
    QSqlQuery c(banco());
    if (!c.exec(QStringLiteral("SELECT COUNT(*) FROM ExamTempor")) || !c.next()) return 0;
    return c.value(0).toInt();
}

void IndiceExames::percorreRecentes(const std::function<bool(int, const QString &)> &visita) const
{
    QSqlQuery c(banco());
    c.setForwardOnly(true);
    // Newest first; equal times in code order, so the walk is reproducible.
    c.prepare(QStringLiteral("SELECT p.Codigo, p.Nome FROM ExamTempor e JOIN PacTempor p ON p.Codigo = e.CodPaciente"
                             " ORDER BY e.Data DESC, e.Hora DESC, e.Codigo ASC"));
    executa(c);
    while (c.next())
        if (!visita(c.value(0).toInt(), c.value(1).toString())) return;
}

bool IndiceExames::ApagaExame(int codigo)
{
    QSqlQuery c(banco());
    c.prepare(QStringLiteral("DELETE FROM ExamTempor WHERE Codigo = ?"));
    c.bindValue(0, codigo);
    return c.exec() && c.numRowsAffected() == 1;
}

bool IndiceExames::RenomeiaExame(int codigo, const QString &nome)
{
    QSqlQuery c(banco());
    c.prepare(QStringLiteral("UPDATE ExamTempor SET Nome = ? WHERE Codigo = ?"));
    c.bindValue(0, nome);
    c.bindValue(1, codigo);
    return c.exec() && c.numRowsAffected() == 1;
}

bool IndiceExames::ApagaPaciente(int codigo)
{
    QSqlQuery c(banco());
    c.prepare(QStringLiteral("DELETE FROM PacTempor WHERE Codigo = ?"));
    c.bindValue(0, codigo);
    return c.exec() && c.numRowsAffected() == 1;
}

std::vector<RegistroPaciente> PacientesDaArvore(const IndiceExames &indice, int blocoPac)
{
    std::vector<RegistroPaciente> arvore;
    QSet<QString> adicionados;
    QSet<QString> tomados;
    bool para = false;
    const auto toma = [&](int codigo, const QString &nome) {
        const bool novo = !tomados.contains(nome);
        if (novo && !adicionados.contains(nome)) {
            adicionados.insert(nome);
            arvore.push_back({codigo, nome});
        }
        if (tomados.size() < blocoPac && novo)
            tomados.insert(nome);
        else if (tomados.size() >= blocoPac)
            para = true;
    };
    indice.PercorreExamesRecentes([&](int codigo, const QString &nome) {
        toma(codigo, nome);
        return !para;
    });
    if (!para)
        for (const RegistroPaciente &p : indice.PacientesPorNome()) {
            toma(p.Codigo, p.Nome);
            if (para) break;
        }
    return arvore;
}

}  // namespace vk
