#include "IndiceExames.h"

#include "RegrasNavegador.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QVariant>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <system_error>

#include <dirent.h>
#include <sys/stat.h>

namespace vk {

namespace fs = std::filesystem;

namespace {

QAtomicInt proximaConexao;

// Names are kept whole (the tables used to cut them to 50 characters, which
// left paths that do not exist). "idxNome" exists on both tables; SQLite
// keeps index names per database, hence the table in each index's name.
const char *const kTabelas[] = {
    "CREATE TABLE PacTempor (Codigo INTEGER PRIMARY KEY, Nome TEXT NOT NULL, NomeMaiusculo TEXT NOT NULL)",
    "CREATE UNIQUE INDEX PacTempor_idxNome ON PacTempor (Nome COLLATE BINARY)",
    "CREATE TABLE ExamTempor (Codigo INTEGER PRIMARY KEY, Nome TEXT NOT NULL, CodPaciente INTEGER,"
    " TipoExame TEXT, Data TEXT, Hora TEXT)",
    "CREATE INDEX ExamTempor_idxNome ON ExamTempor (Nome COLLATE NOCASE)",
    "CREATE INDEX ExamTempor_idxPaciente ON ExamTempor (CodPaciente, Codigo)",
};

void executa(QSqlQuery &consulta)
{
    if (!consulta.exec())
        throw std::runtime_error("Erro no índice de exames: " + consulta.lastError().text().toStdString());
}

void executa(const QSqlDatabase &banco, const QString &sql)
{
    QSqlQuery consulta(banco);
    if (!consulta.exec(sql))
        throw std::runtime_error("Erro no índice de exames: " + consulta.lastError().text().toStdString());
}

// The file name as UTF-8 text; nothing when its bytes are not UTF-8 (such a
// name could not be turned back into the same path).
std::optional<QString> nomeTexto(const fs::path &nome)
{
    const std::string bytes = nome.string();
    QStringDecoder decodificador(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = decodificador(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (decodificador.hasError()) return std::nullopt;
    return texto;
}

bool semExtensao(const std::string &nome) { return nome.find('.') == std::string::npos; }

// The last-write time in local time with the two-second resolution the
// index has always kept.
// File times keep the two-second steps of the file systems the exams came from.
QDateTime horaDoArquivo(std::int64_t segundos)
{
    return QDateTime::fromSecsSinceEpoch(segundos - (segundos % 2 + 2) % 2);
}

// The ".tpx" files of a patient folder with their modification times, in
// name order. One directory handle and one stat relative to it per file: a
// large practice has tens of thousands of exams, and resolving each full
// path again would cost more than the listing itself. Links are followed,
// and only regular files count.
std::optional<std::vector<std::pair<std::string, std::int64_t>>> examesDaPasta(const fs::path &pasta)
{
    DIR *d = ::opendir(pasta.c_str());
    if (d == nullptr) return std::nullopt;
    std::vector<std::pair<std::string, std::int64_t>> exames;
    const int fd = ::dirfd(d);
    while (const dirent *e = ::readdir(d)) {
        const std::string_view arquivo(e->d_name);
        if (arquivo.size() <= 4 || arquivo[0] == '.' || !arquivo.ends_with(".tpx")) continue;
        struct stat info {};
        if (::fstatat(fd, e->d_name, &info, 0) != 0 || !S_ISREG(info.st_mode)) continue;
        exames.emplace_back(std::string(arquivo), static_cast<std::int64_t>(info.st_mtim.tv_sec));
    }
    ::closedir(d);
    std::sort(exames.begin(), exames.end());
    return exames;
}

RegistroPaciente paciente(const QSqlQuery &c) { return {c.value(0).toInt(), c.value(1).toString()}; }

RegistroExame exame(const QSqlQuery &c)
{
    return {c.value(0).toInt(), c.value(1).toString(), c.value(2).toInt(), c.value(3).toString(),
            QDate::fromString(c.value(4).toString(), Qt::ISODate), QTime::fromString(c.value(5).toString(), Qt::ISODate)};
}

}  // namespace

IndiceExames::IndiceExames() : conexao_(QStringLiteral("vkindice-%1").arg(proximaConexao.fetchAndAddOrdered(1)))
{
    QSqlDatabase banco = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexao_);
    // A private in-memory database: nothing on disk, nothing shared.
    banco.setDatabaseName(QStringLiteral(":memory:"));
    if (!banco.open())
        throw std::runtime_error("Não foi possível criar o índice de exames: " + banco.lastError().text().toStdString());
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

void IndiceExames::ApagaTabelasTemp()
{
    const QSqlDatabase b = banco();
    executa(b, QStringLiteral("DROP TABLE IF EXISTS PacTempor"));
    executa(b, QStringLiteral("DROP TABLE IF EXISTS ExamTempor"));
}

void IndiceExames::CriaTabelasTemp()
{
    ApagaTabelasTemp();
    const QSqlDatabase b = banco();
    for (const char *sql : kTabelas) executa(b, QString::fromLatin1(sql));
    omitidos_.clear();
}

void IndiceExames::VarreExames(const fs::path &pastaExames)
{
    omitidos_.clear();
    QSqlDatabase b = banco();
    executa(b, QStringLiteral("DELETE FROM PacTempor"));
    executa(b, QStringLiteral("DELETE FROM ExamTempor"));

    std::error_code erro;
    fs::directory_iterator entradas(pastaExames, erro);
    if (erro) return;  // a missing or unreadable folder: an empty index

    // Names in byte order, so that codes do not depend on the file system.
    std::vector<fs::path> pacientes;
    for (; entradas != fs::directory_iterator(); entradas.increment(erro)) {
        const std::string nome = entradas->path().filename().string();
        if (nome.empty() || nome[0] == '.' || !semExtensao(nome)) continue;
        pacientes.push_back(entradas->path().filename());
        if (erro) break;
    }
    std::sort(pacientes.begin(), pacientes.end());

    b.transaction();
    QSqlQuery inserePac(b), insereExame(b);
    inserePac.prepare(QStringLiteral("INSERT INTO PacTempor (Codigo, Nome, NomeMaiusculo) VALUES (?, ?, ?)"));
    insereExame.prepare(QStringLiteral(
        "INSERT INTO ExamTempor (Codigo, Nome, CodPaciente, TipoExame, Data, Hora) VALUES (?, ?, ?, 'T', ?, ?)"));
    int codPaciente = 0;
    int codExame = 0;
    for (const fs::path &nome : pacientes) {
        const auto texto = nomeTexto(nome);
        const QString mostrado = texto.value_or(QString::fromLocal8Bit(nome.string()));
        if (!texto) {
            omitidos_.push_back({mostrado, QStringLiteral("o nome da pasta não é um texto válido")});
            continue;
        }
        ++codPaciente;
        inserePac.bindValue(0, codPaciente);
        inserePac.bindValue(1, *texto);
        inserePac.bindValue(2, MaiusculasAcentos(*texto));
        if (!inserePac.exec()) {
            // Cannot happen for names of one folder; kept as an honest report.
            omitidos_.push_back({mostrado, inserePac.lastError().text()});
            --codPaciente;
            continue;
        }

        const fs::path pasta = pastaExames / nome;
        std::error_code e;
        if (!fs::is_directory(pasta, e)) continue;  // a plain entry: a patient without exams
        const auto exames = examesDaPasta(pasta);
        if (!exames) {
            omitidos_.push_back({mostrado, QStringLiteral("a pasta não pôde ser lida; seus exames não foram listados")});
            continue;
        }
        for (const auto &[arquivo, quando] : *exames) {
            const auto nomeExame = nomeTexto(arquivo.substr(0, arquivo.size() - 4));
            if (!nomeExame) {
                omitidos_.push_back({mostrado + QLatin1Char('/') + QString::fromLocal8Bit(arquivo),
                                     QStringLiteral("o nome do arquivo não é um texto válido")});
                continue;
            }
            const QDateTime hora = horaDoArquivo(quando);
            insereExame.bindValue(0, ++codExame);
            insereExame.bindValue(1, *nomeExame);
            insereExame.bindValue(2, codPaciente);
            insereExame.bindValue(3, hora.date().toString(Qt::ISODate));
            insereExame.bindValue(4, hora.time().toString(Qt::ISODate));
            executa(insereExame);
        }
    }
    b.commit();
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
    QSqlQuery c(banco());
    c.prepare(QStringLiteral("SELECT COUNT(*) FROM PacTempor WHERE Nome < ?"));
    c.bindValue(0, texto);
    executa(c);
    return c.next() ? c.value(0).toInt() : 0;
}

std::vector<RegistroPaciente> IndiceExames::PacientesComParteDoNome(const QString &texto) const
{
    QSqlQuery c(banco());
    c.setForwardOnly(true);
    // instr() and not LIKE: "%" and "_" typed by the operator are characters.
    c.prepare(QStringLiteral("SELECT Codigo, Nome FROM PacTempor WHERE instr(NomeMaiusculo, ?) > 0 ORDER BY Codigo"));
    c.bindValue(0, MaiusculasAcentos(texto));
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
