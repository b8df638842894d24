/*
 * Implements the browser's rules that need no window. It folds and compares names, turns Qt
 * strings into filesystem paths through UTF-8, and finds an exam file whose extension may differ
 * in case. It also checks new exam names, sizes notes to one file line, reads BLOCPAC, builds the
 * fixed examples tree and removes patient folders. The functions stand alone, except that every
 * path is built through CaminhoTexto and both folder removals go through entradaDoPaciente's
 * check.
 */
#include "RegrasNavegador.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <system_error>

namespace vk {

namespace fs = std::filesystem;

QString ExtensaoExame(const QString &tipo) { return tipo == QLatin1String("T") ? kExtensaoTpx : kExtensaoOrt; }

QString MaiusculasAcentos(const QString &texto)
{
    // The two strings pair letters by position: the lower-case letter at index i maps to the
    // capital at the same index, so both must keep the same length and order.
    static const QString minusculas = QStringLiteral("áàãâäéèêëíìîïóòõôöúùüûç");
    static const QString maiusculas = QStringLiteral("ÁÀÃÂÄÉÈÊËÍÌÎÏÓÒÕÔÖÚÙÜÛÇ");
    QString saida = texto;
    for (QChar &c : saida) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) {
            // ASCII letters are shifted by code rather than through toUpper, so letters outside
            // the table (ñ, for one) stay as they are.
            c = QChar(c.unicode() - 'a' + 'A');
        } else if (const qsizetype i = minusculas.indexOf(c); i >= 0) {
            c = maiusculas.at(i);
        }
    }
    return saida;
}

QString DobraBusca(const QString &texto)
{
    // Decomposition splits "Ã" into "A" plus a combining tilde; dropping the non-spacing marks
    // leaves "A", so "joão" folds to "JOAO".
    const QString decomposto = texto.normalized(QString::NormalizationForm_D);
    QString saida;
    saida.reserve(decomposto.size());
    for (const QChar c : decomposto)
        if (c.category() != QChar::Mark_NonSpacing) saida.append(c);
    return saida.toUpper();
}

namespace {
char16_t dobra(QChar c)
{
    const char16_t u = c.unicode();
    // Only ASCII a-z are folded: "é" and "É" stay different, so MesmoNomeArvore tells them apart.
    return (u >= 'a' && u <= 'z') ? static_cast<char16_t>(u - 'a' + 'A') : u;
}

const QCollator &colacao()
{
    // One per thread: a collator is not to be shared between threads.
    thread_local const QCollator c = [] {
        QCollator nova(QLocale(QLocale::Portuguese, QLocale::Brazil));
        nova.setCaseSensitivity(Qt::CaseInsensitive);
        nova.setNumericMode(false);
        return nova;
    }();
    return c;
}
}  // namespace

int ComparaNomesArvore(const QString &a, const QString &b)
{
    // The collator ignores case, so "ana" and "Ana" tie here and fall through to the
    // case-sensitive code comparison; only identical strings return 0.
    const int r = colacao().compare(a, b);
    if (r != 0) return r < 0 ? -1 : 1;
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    return c == 0 ? 0 : (c < 0 ? -1 : 1);
}

bool MesmoNomeArvore(const QString &a, const QString &b)
{
    // Folding works one UTF-16 unit at a time, so texts of different lengths can never match.
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (dobra(a[i]) != dobra(b[i])) return false;
    return true;
}

fs::path CaminhoTexto(const QString &texto)
{
    const QByteArray bytes = texto.toUtf8();
    return fs::path(std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
}

fs::path CaminhoExame(const fs::path &pastaExames, const QString &paciente, const QString &nome, const QString &extensao)
{
    const fs::path pasta = pastaExames / CaminhoTexto(paciente);
    const fs::path dado = pasta / CaminhoTexto(nome + extensao);
    std::error_code erro;
    // Other spellings are tried only for four-character extensions (a dot and three letters) when
    // the given spelling does not exist; symlink_status makes even a dangling link count as
    // existing.
    if (extensao.size() != 4 || fs::exists(fs::symlink_status(dado, erro))) return dado;
    // The other spellings of the extension, in character-code order (upper
    // case first), as the index takes them.
    const QString base = extensao.mid(1).toLower();
    // Bits 4, 2 and 1 of the mask put the first, second and third letter in lower case. Mask 0
    // gives ".TPX", 1 gives ".TPx", 2 gives ".TpX" and 7 gives ".tpx", so the masks run in
    // character-code order with capitals first.
    for (int mascara = 0; mascara < 8; ++mascara) {
        QString variante = QStringLiteral(".");
        for (int i = 0; i < 3; ++i)
            variante += (mascara & (4 >> i)) ? base[i] : base[i].toUpper();
        if (variante == extensao) continue;
        const fs::path outro = pasta / CaminhoTexto(nome + variante);
        if (fs::exists(fs::symlink_status(outro, erro))) return outro;
    }
    // When no spelling exists, the path as given is returned, so callers may get a path to
    // nothing.
    return dado;
}

std::optional<QString> ProblemaNomeExame(const QString &nome)
{
    if (nome.trimmed().isEmpty()) return QStringLiteral("O novo nome do exame está vazio.");
    static const QString proibidos = QStringLiteral("\\/:*?\"<>|");
    for (const QChar c : nome) {
        if (proibidos.contains(c))
            return QStringLiteral("O nome do exame não pode conter os símbolos \\ / : * ? \" < > |");
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QStringLiteral("O nome do exame não pode conter caracteres de controle.");
        if (c.category() == QChar::Other_Format)
            return QStringLiteral("O nome do exame não pode conter caracteres invisíveis de formatação (como os de "
                                  "direção do texto).");
    }
    if (nome.contains(QLatin1String("..")))
        return QStringLiteral("O nome do exame não pode conter \"..\".");
    if (nome.startsWith(QLatin1Char('.'))) return QStringLiteral("O nome do exame não pode começar por ponto.");
    // 255 bytes for a file name, the extension included.
    if ((nome + kExtensaoTpx).toUtf8().size() > 255) return QStringLiteral("O nome do exame é longo demais.");
    return std::nullopt;
}

// Each newline costs two because the file holds it as CR LF: "a\nb" has size 3 but counts 4.
int TamanhoNota(const QString &textoMemo) { return static_cast<int>(textoMemo.size() + textoMemo.count(QLatin1Char('\n'))); }

QString CortaNota(const QString &textoMemo)
{
    int tamanho = 0;
    qsizetype i = 0;
    for (; i < textoMemo.size(); ++i) {
        // The loop stops at the first character that would pass kLimiteNota. A newline that needs
        // two units when only one is left is dropped whole.
        const int custo = textoMemo[i] == QLatin1Char('\n') ? 2 : 1;
        if (tamanho + custo > kLimiteNota) break;
        tamanho += custo;
    }
    return textoMemo.left(i);
}

QString NotaParaArquivo(const QString &textoMemo)
{
    QString s = textoMemo;
    return s.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

QString NotaDoArquivo(const QString &linha)
{
    QString s = linha;
    // CR LF is turned first, so the later lone-CR pass cannot turn one line break into two.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

ValorBlocoPac LeBlocoPac(const std::optional<std::string> &texto)
{
    // A missing key reads as "nada", which fails toInt, so the message names that text.
    const QString valor = QString::fromStdString(texto.value_or("nada"));
    bool ok = false;
    const int n = valor.trimmed().toInt(&ok);
    // Negative values are clamped to 0.
    if (ok) return {std::max(n, 0), {}};
    return {std::nullopt, QStringLiteral("'%1' não é um valor inteiro válido para BLOCPAC ([OPCOES] de VK7315.INI).")
                              .arg(valor)};
}

const std::vector<GrupoExemplos> &ArvoreExemplos()
{
    // Built once, on the first call, and shared by every caller afterwards.
    static const std::vector<GrupoExemplos> arvore = [] {
        const auto seis = [](const QString &base) {
            QStringList nomes;
            for (int i = 1; i <= 6; ++i)
                nomes << QStringLiteral("%1 - %2%3").arg(i <= 4 ? "OD" : "OS", base).arg(i, 2, 10, QLatin1Char('0'));
            return nomes;
        };
        const QString central = QStringLiteral("Central"), periferico = QStringLiteral("Periférico"),
                      regular = QStringLiteral("Regular"), irregular = QStringLiteral("Irregular"),
                      normal = QStringLiteral("Normal");
        return std::vector<GrupoExemplos>{
            {QStringLiteral("Ceratocone"), {{central, seis(central)}, {periferico, seis(periferico)}}},
            {QStringLiteral("Astigmatismo"), {{regular, seis(regular)}, {irregular, seis(irregular)}}},
            {normal, {{normal, seis(normal)}}},
        };
    }();
    return arvore;
}

namespace {
// A direct entry of the exams folder named by the patient, or nothing.
std::optional<fs::path> entradaDoPaciente(const fs::path &pastaExames, const QString &paciente)
{
    // Refusing "", "/", "." and ".." keeps the result a direct child of the exams folder: "" would
    // name the folder itself and ".." its parent.
    if (paciente.isEmpty() || paciente.contains(QLatin1Char('/')) || paciente == QLatin1String(".") ||
        paciente == QLatin1String(".."))
        return std::nullopt;
    return pastaExames / CaminhoTexto(paciente);
}
}  // namespace

bool ApagaPasta(const fs::path &pastaExames, const QString &paciente)
{
    const auto pasta = entradaDoPaciente(pastaExames, paciente);
    if (!pasta) return false;
    fs::path renomeada = *pasta;
    renomeada += "_";
    std::error_code erro;
    // If "name_" already exists, nothing is renamed and false is returned.
    if (fs::exists(fs::symlink_status(renomeada, erro))) return false;  // never replace another entry
    // If the rename works but remove_all then fails, the folder stays under "name_" and false is
    // returned.
    fs::rename(*pasta, renomeada, erro);
    if (erro) return false;
    // remove_all removes a link as a link: it never descends into its target.
    fs::remove_all(renomeada, erro);
    return !erro;
}

bool ApagaPastaVazia(const fs::path &pastaExames, const QString &paciente)
{
    const auto pasta = entradaDoPaciente(pastaExames, paciente);
    if (!pasta) return false;
    std::error_code erro;
    // symlink_status keeps a link to a folder from counting as a folder. fs::remove deletes only
    // an empty directory, so a folder with anything inside gives false.
    if (!fs::is_directory(fs::symlink_status(*pasta, erro))) return false;
    return fs::remove(*pasta, erro) && !erro;
}

QString NomeArquivoExportacao(const QString &escolhido)
{
    // The test ignores case: "exame.EXP" is kept as it is, while "exame" becomes "exame.exp".
    if (escolhido.endsWith(QLatin1String(".exp"), Qt::CaseInsensitive)) return escolhido;
    return escolhido + QStringLiteral(".exp");
}

}  // namespace vk
