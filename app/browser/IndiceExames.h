// The browser's index of patients and exams: two tables, PacTempor and
// ExamTempor, filled from the exams folder (one folder per patient, one
// ".tpx" file per exam). The two tables live in the index's own in-memory
// SQLite database, so two browsers (or two program instances) never share
// them. What was read from the folder is kept in a cache database, in
// memory or in a file of the user's data folder: a refresh reads again only
// the patient folders and exam files that changed, and fills the two tables
// exactly as a full rebuild would. The cache is never trusted beyond what it
// can prove: a damaged file, another version or another exams folder makes
// it start empty. User text reaches SQL only as bound parameters.
#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QSqlDatabase;

namespace vk {

struct RegistroPaciente {
    int Codigo = 0;
    QString Nome;
};

struct RegistroExame {
    int Codigo = 0;
    QString Nome;
    int CodPaciente = 0;
    QString TipoExame;
    QDate Data;
    QTime Hora;
};

// What the advanced search looks for; empty fields are not tested. Texts are
// compared with accents and case folded.
struct CriterioBusca {
    QString parteNome;      // anywhere in the patient's name
    QString rg;             // the header's RG, whole
    QString olho;           // "Olho Direito" or "Olho Esquerdo"
    QDate de, ate;          // exam date range, both ends included
    QString medico;         // anywhere in the responsible doctor's name
    QString palavras;       // words in the diagnosis and the notes (all of them)
    QString qualquer;       // any of the above (the browser's search field)
};

struct ResultadoBusca {
    int CodPaciente = 0;
    QString Paciente;
    int CodExame = 0;
    QString Exame;
    QString Olho;
    QDate Data;
    QTime Hora;
    QString Medico;
};

// An entry of the exams folder that the scan left out (or read only in part),
// and why, in Portuguese.
struct EntradaOmitida {
    QString Pasta;
    QString Motivo;
};

class IndiceExames {
public:
    IndiceExames();
    ~IndiceExames();
    IndiceExames(const IndiceExames &) = delete;
    IndiceExames &operator=(const IndiceExames &) = delete;

    // (Re)creates both tables empty, with their indexes.
    void CriaTabelasTemp();
    // Fills the tables from the exams folder, reading every folder and exam
    // again (the cache is emptied first). A missing folder gives an empty
    // index. Names are kept whole, so every indexed path exists.
    void VarreExames(const std::filesystem::path &pastaExames);

    // Keeps what is read in the cache file `arquivo` (created when missing;
    // emptied when damaged, of another version or of another exams folder).
    // False when the file cannot be used: the cache then stays in memory.
    bool UsaCacheEmArquivo(const std::filesystem::path &arquivo, const std::filesystem::path &pastaExames);
    // Fills the tables from the exams folder, reading only what changed since
    // the cache was written; the result equals VarreExames'. `progresso`
    // hears (done, total) while patient folders are read.
    using Progresso = std::function<void(int feito, int total)>;
    // How far a refresh looks at the folders the cache trusts (settled ones
    // whose own stat is unchanged): Completa stats each of their exam files
    // as well; SoPastas takes them as the cache has them and leaves their
    // files to ConfereArquivos, which the caller runs afterwards (on any
    // thread) and answers with a Completa refresh when it finds a change.
    enum class Conferencia { Completa, SoPastas };
    void AtualizaExames(const std::filesystem::path &pastaExames, const Progresso &progresso = {},
                        Conferencia conferencia = Conferencia::Completa);
    // What ConfereArquivos needs, after a SoPastas refresh that took folders
    // unread from a cache file (nothing otherwise).
    struct ConferenciaAdiada {
        std::string arquivoCache;
        std::string pastaExames;
        std::int64_t geracao = 0;  // the cache's state the tables were made from
    };
    std::optional<ConferenciaAdiada> ConferenciaPendente() const;
    // True when every exam file of the folders the cache trusts is still as
    // the cache has it, and the cache is still in the state the refresh
    // left; false on any doubt. Opens its own connection; stops early (true)
    // once `cancela` is set.
    static bool ConfereArquivos(const ConferenciaAdiada &conferencia, const std::atomic<bool> *cancela = nullptr);
    // How many patient folders and exam headers the last fill read again.
    int PastasLidas() const { return pastasLidas_; }
    int CabecalhosLidos() const { return cabecalhosLidos_; }
    // Whether the last fill changed what the tables hold (a patient or exam
    // added, gone, or with another date; another omission).
    bool Mudou() const { return mudou_; }

    // The cache file for an exams folder, in the user's data folder.
    static std::filesystem::path ArquivoCache(const std::filesystem::path &pastaExames);

    // The advanced search, newest exam first (at most `limite` rows). A
    // `qualquer` text matches a part of the name, the RG, a part of the
    // doctor's name or words of the diagnosis and notes.
    std::vector<ResultadoBusca> Busca(const CriterioBusca &criterio, int limite = 1000) const;
    // Drops both tables.
    void ApagaTabelasTemp();

    const std::vector<EntradaOmitida> &omitidos() const { return omitidos_; }

    // Queries.
    std::optional<RegistroPaciente> Paciente(int codigo) const;
    std::optional<RegistroPaciente> PacientePorNome(const QString &nome) const;  // exact
    std::vector<RegistroPaciente> PacientesPorNome() const;  // "ORDER BY nome ASC"
    // Patients in the order of the index "idxNome" (case-sensitive).
    std::vector<RegistroPaciente> PacientesIdxNome() const;
    // Nearest-key search on "idxNome": the row of the first name not lower
    // than `texto` in that order (may be the row count).
    int PosicaoPrimeiroNome(const QString &texto) const;
    // Patients whose upper-cased name (MaiusculasAcentos) holds the upper-cased
    // text anywhere; the text is taken literally.
    std::vector<RegistroPaciente> PacientesComParteDoNome(const QString &texto) const;
    std::vector<RegistroExame> ExamesDoPaciente(int codPaciente) const;  // primary-key order
    std::optional<RegistroExame> Exame(int codigo) const;
    bool ExisteExame(int codPaciente, const QString &nome) const;  // exact, case-sensitive
    int NumeroPacientes() const;
    int NumeroExames() const;

    // Patient codes and names of the exams, newest first (the walk of MontaArvore).
    // `visita` returns false to stop the walk.
    template <typename F>
    void PercorreExamesRecentes(F &&visita) const { percorreRecentes(std::function<bool(int, const QString &)>(visita)); }

    // Edits in place (the deletion and the rename of an exam, the deletion of a patient).
    bool ApagaExame(int codigo);
    bool RenomeiaExame(int codigo, const QString &nome);
    bool ApagaPaciente(int codigo);

private:
    void percorreRecentes(const std::function<bool(int, const QString &)> &visita) const;
    QSqlDatabase banco() const;
    void anexaCache(const std::string &arquivo);
    bool validaCache(const std::string &pastaExames);
    void esvaziaCache();
    void atualiza(const std::filesystem::path &pastaExames, const Progresso &progresso, Conferencia conferencia);
    void derivaTabelas();
    QString conexao_;
    std::string arquivoCache_;  // empty: the cache is in memory
    std::vector<EntradaOmitida> omitidos_;
    int pastasLidas_ = 0;
    int cabecalhosLidos_ = 0;
    bool mudou_ = true;
    std::optional<ConferenciaAdiada> conferenciaPendente_;  // after a SoPastas refresh
};

// Patients of the tree built by MontaArvore: the patients of the most recent
// exams first, topped up with patients in name order, until `blocoPac` names
// are taken. A patient is added before the count is tested, so the walk over
// the exams may add one patient beyond blocoPac (as the browser always has).
std::vector<RegistroPaciente> PacientesDaArvore(const IndiceExames &indice, int blocoPac);

}  // namespace vk
