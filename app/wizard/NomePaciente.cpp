#include "NomePaciente.h"

#include "Exame.h"

namespace vk {

namespace {

// A folder name is at most 255 bytes on the file systems we run on, and a
// header line is cut to 255 bytes in the exam file.
constexpr qsizetype kMaximoBytes = 255;
const QString kProibidos = QStringLiteral("\\/:*?\"<>|");

}  // namespace

std::optional<QString> ProblemaNomePaciente(const QString &nome)
{
    if (nome.isEmpty()) return QStringLiteral("O nome do paciente está vazio.");
    if (nome.front().isSpace() || nome.back().isSpace())
        return QStringLiteral("O nome do paciente não pode começar nem terminar com espaço.");
    if (nome.contains(QStringLiteral("..")))
        return QStringLiteral("O nome do paciente não pode conter \"..\": ele será o nome da pasta do paciente.");
    for (const QChar c : nome) {
        if (kProibidos.contains(c))
            return QStringLiteral("O nome do paciente não pode conter o símbolo \"%1\": ele será o nome da pasta do "
                                  "paciente. Não utilize os símbolos \\ / : * ? \" < > |")
                .arg(c);
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return QStringLiteral("O nome do paciente não pode conter quebras de linha nem caracteres de controle.");
        // Invisible, and the direction marks among them can make a name read
        // as another (U+202E turns the rest of the name around).
        if (c.category() == QChar::Other_Format)
            return QStringLiteral("O nome do paciente não pode conter caracteres invisíveis de formatação (como os de "
                                  "direção do texto).");
    }
    std::string caractere;
    const auto windows = ParaWindows1252(nome.toStdString(), &caractere);
    if (!windows)
        return QStringLiteral("O nome do paciente contém o caractere \"%1\", que o arquivo de exame não pode guardar.")
            .arg(QString::fromStdString(caractere));
    if (qsizetype(windows->size()) > kMaximoBytes || nome.toUtf8().size() > kMaximoBytes)
        return QStringLiteral("O nome do paciente é longo demais.");
    return std::nullopt;
}

std::filesystem::path PastaPaciente(const std::filesystem::path &pastaExames, const QString &nome)
{
    return pastaExames / std::filesystem::path(nome.toStdString());
}

QString NomeProposto(Olho olho, const QDateTime &momento)
{
    return QString::fromLatin1(olho == Olho::Direito ? "OD_" : "OS_") + momento.toString(QStringLiteral("ddMMyy")) +
           QLatin1Char('_') + momento.toString(QStringLiteral("HHmmss"));
}

QString TextoOlho(Olho olho) { return QString::fromUtf8(olho == Olho::Direito ? kOlhoDireito : kOlhoEsquerdo); }

}  // namespace vk
