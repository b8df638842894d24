// The browser's index of patients and exams: two tables, PacTempor and
// ExamTempor, rebuilt from the exams folder (one folder per patient, one
// ".tpx" file per exam). Each index lives in its own in-memory SQLite
// database, so two browsers (or two program instances) never share tables.
// User text reaches SQL only as bound parameters.
#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <filesystem>
#include <functional>
#include <optional>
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
    // Fills the tables from the exams folder. A missing folder gives an
    // empty index. Names are kept whole, so every indexed path exists.
    void VarreExames(const std::filesystem::path &pastaExames);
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
    QString conexao_;
    std::vector<EntradaOmitida> omitidos_;
};

// Patients of the tree built by MontaArvore: the patients of the most recent
// exams first, topped up with patients in name order, until `blocoPac` names
// are taken. A patient is added before the count is tested, so the walk over
// the exams may add one patient beyond blocoPac (as the browser always has).
std::vector<RegistroPaciente> PacientesDaArvore(const IndiceExames &indice, int blocoPac);

}  // namespace vk
