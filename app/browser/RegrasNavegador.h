// The browser's rules that need no window: name comparison and upper-casing,
// exam paths and extensions, the checks of a new exam name, the notes' size,
// the fixed tree of examples, BLOCPAC and the deletion of a patient folder.
#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>
#include <vector>

namespace vk {

inline const QString kExtensaoTpx = QStringLiteral(".tpx");
inline const QString kExtensaoOrt = QStringLiteral(".ort");

// ".tpx" for kind "T", ".ort" for anything else.
QString ExtensaoExame(const QString &tipo);

// Each character on its own: a-z to A-Z and the accented lower-case letters
// of Portuguese to their capitals; everything else as it is.
QString MaiusculasAcentos(const QString &texto);

// Folds a text for searching: accents dropped (by canonical decomposition)
// and letters in upper case, so "joao" and "JOÃO" fold alike.
QString DobraBusca(const QString &texto);

// The tree's order of patients and exams (and the content list's): the
// Portuguese collation ("João" before "José", "Álvaro" before "Bruno"),
// and names the collation calls equal in character-code order, so two
// different names never tie. Negative, zero or positive.
int ComparaNomesArvore(const QString &a, const QString &b);
// SelecionaPaciente's equality: equal after folding ASCII a-z only.
bool MesmoNomeArvore(const QString &a, const QString &b);

// The exam file of a patient's exam. The extension matches regardless of
// case: when no file has it as given, an existing file whose extension
// differs only in case is taken (the first in character-code order).
std::filesystem::path CaminhoExame(const std::filesystem::path &pastaExames, const QString &paciente,
                                   const QString &nome, const QString &extensao);
std::filesystem::path CaminhoTexto(const QString &texto);

// Why a new exam name cannot be used, in Portuguese; nothing when it can.
// Refused: empty or blank names, path separators and the symbols other
// systems do not allow in file names, "..", a leading dot (the file would be
// hidden and leave the index), control characters, invisible format
// characters (the text direction marks among them) and names too long for a
// file name with its extension.
std::optional<QString> ProblemaNomeExame(const QString &nome);

// A note is stored as one file line of at most 255 characters, line breaks
// (CR LF in the file) included: the memo stops there.
inline constexpr int kLimiteNota = 255;
int TamanhoNota(const QString &textoMemo);          // "\n" counts two
QString CortaNota(const QString &textoMemo);        // the longest prefix that fits
QString NotaParaArquivo(const QString &textoMemo);  // "\n" -> CR LF
QString NotaDoArquivo(const QString &linha);        // CR LF, CR -> "\n"

// [OPCOES] BLOCPAC as a whole number, or the conversion error the browser
// reports (and then it does not open). A missing key reads as "nada". A
// negative number fills the tree as 0 does (only the newest exam's patient),
// which is what the tree's walk has always made of it.
struct ValorBlocoPac {
    std::optional<int> valor;
    QString erro;
};
ValorBlocoPac LeBlocoPac(const std::optional<std::string> &texto);

// The examples page: three levels (category, subcategory, example names).
struct GrupoExemplos {
    QString nome;
    std::vector<std::pair<QString, QStringList>> subgrupos;
};
const std::vector<GrupoExemplos> &ArvoreExemplos();

// Deletes a patient folder: renamed to name + "_" first, then removed with
// its content. Only a direct entry of the exams folder is touched, and links
// inside it are removed as links: nothing outside the exams folder is ever
// deleted. False when the rename or the removal failed.
bool ApagaPasta(const std::filesystem::path &pastaExames, const QString &paciente);
// The fallback: the folder removed only when it is empty.
bool ApagaPastaVazia(const std::filesystem::path &pastaExames, const QString &paciente);

// The export file name: ".exp" appended only when it is missing.
QString NomeArquivoExportacao(const QString &escolhido);

}  // namespace vk
