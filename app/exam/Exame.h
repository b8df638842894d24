// The exam record and the exam file: one eye of one patient, stored as
// 1099 scrambled Windows-1252 text lines with CR LF.
#pragma once

#include "vkmodulo.h"
#include "Windows1252.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vk {

inline constexpr int kLinhasCabecalho = 9;
inline constexpr int kLinhasDadosPac = 7;
inline constexpr int kLinhasExame = 1099;
inline constexpr int kLinhasExameSemPupila = 1094;
// A real exam is about 80 KB, and 1099 lines of 255 bytes at most are
// under 300 KB: anything larger is not an exam and is not read.
inline constexpr std::size_t kLimiteArquivoExame = 1u << 20;

inline const char *const kOlhoDireito = "Olho Direito";
inline const char *const kOlhoEsquerdo = "Olho Esquerdo";

// Header line indices.
enum LinhaCabecalho {
    kNomePaciente = 0,
    kLinhaVazia = 1,
    kRG = 2,
    kOlho = 3,
    kData = 4,
    kHora = 5,
    kMedico = 6,
    kDiagnostico = 7,
    kObservacoes = 8,
};

// All text in the program is UTF-8; the file holds Windows-1252.
struct TExame {
    std::array<std::string, kLinhasCabecalho> Cabecalho{};
    double CentroX = 0;
    double CentroY = 0;
    TMatrizAngAnel MatAnel1{};
    TMatrizAngAnel MatAnel2{};
    TPupila Pupila{};
    TMatrizAng MatAng{};
};

// What went wrong with an exam file: the file, the line (from 1; 0 when
// the fault is not in one line) and what was expected.
struct ErroExame {
    std::string arquivo;
    int linha = 0;
    std::string motivo;
    bool gravacao = false;  // the fault was in writing the file, not reading it
    std::string mensagem() const;  // Portuguese, ready for a message box
};

// The decoded (plain, UTF-8) lines of the current exam file, kept for the
// later rewriting of the notes.
using LinhasExame = std::vector<std::string>;

// Writes the exam; success means the file was completely written and now
// holds what was written. An existing file is replaced atomically and keeps
// its permissions; a read-only file is not replaced; the folder must exist.
std::optional<ErroExame> GravaExame(const std::filesystem::path &arquivo, const TExame &exame);

// Writes already plain lines (scrambling them) with the same guarantees:
// used when the notes of an existing exam are saved.
std::optional<ErroExame> GravaLinhasExame(const std::filesystem::path &arquivo, const LinhasExame &linhas);

// Loads and unscrambles the file into `linhas`. Header lines 0..6 are
// checked to exist; the caller builds DadosPac with MontaDadosPac().
std::optional<ErroExame> LeCabecalhoExame(const std::filesystem::path &arquivo, LinhasExame &linhas);

// The plain lines of an exam file's bytes (the loader behind LeCabecalhoExame).
LinhasExame DecodificaLinhasExame(const std::string &bytes);

// Reads centre, matrices, pupil box and MatAng from loaded lines (line 10
// on, with or without the pupil box). `arquivo` only names the file in errors.
std::optional<ErroExame> LeCorpoExame(const LinhasExame &linhas, TExame &exame, const std::string &arquivo = {});

// Both steps, into a complete exam record (header lines 0..8 included).
std::optional<ErroExame> LeExame(const std::filesystem::path &arquivo, TExame &exame, LinhasExame *linhas = nullptr);

// The seven header lines of DadosPac, each followed by CR LF (UTF-8).
std::string MontaDadosPac(const LinhasExame &linhas);

// The 1099 plain lines of an exam.
LinhasExame LinhasDoExame(const TExame &exame);

// Scrambles or unscrambles in place (its own inverse); cuts every line to
// 255 bytes of the file's encoding first.
void EmbaralhaLinhas(std::vector<std::string> &linhasWindows1252);

// A number text with the program's decimal separator ".".
std::string NormalizaSeparador(const std::string &texto);

// Number formats of the file.
std::string FormataValorMatriz(double valor);  // "00.00", ties to even
void AnexaValorMatriz(std::string &linha, double valor);  // the same, and the space after it
std::string FormataGeral(double valor);        // shortest, up to 15 digits

}  // namespace vk
