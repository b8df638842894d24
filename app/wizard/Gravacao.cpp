/*
 * Saves one eye's exam without a window. GravaOlho checks the patient name and makes the folder
 * for a new patient. It asks the caller for a file, refuses paths outside that folder through
 * ProblemaArquivoExame, adds an exam extension when needed and asks before replacing a file. It
 * then writes a copy of the results with a fresh header through GravaExame. A PastaNova guard
 * removes a folder this call made unless an exam was written, and the filesystem calls report
 * errors through std::error_code.
 */
#include "Gravacao.h"

#include "NomePaciente.h"

#include <memory>
#include <system_error>

namespace vk {

namespace fs = std::filesystem;

namespace {

QString texto(const fs::path &p) { return QString::fromStdString(p.string()); }

// The memo's line breaks as the browser stores them in a note: CR LF.
std::string NotaParaArquivo(const QString &memo)
{
    // Each line ending becomes a plain LF before LF is turned into CR LF. Example: "a\r\nb\rc\nd"
    // becomes "a\r\nb\r\nc\r\nd", with no doubled CR.
    QString s = memo;
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s.replace(QLatin1Char('\n'), QLatin1String("\r\n")).toStdString();
}

bool ExtensaoDeExame(const fs::path &arquivo)
{
    // The comparison ignores case, so "OD_1.TPX" counts as an exam. Any other extension keeps its
    // place and gets ".tpx" appended in GravaOlho: "OD_1.txt" becomes "OD_1.txt.tpx".
    const QString extensao = QString::fromStdString(arquivo.extension().string()).toLower();
    return extensao == QLatin1String(".tpx") || extensao == QLatin1String(".ort");
}

// Removes the patient folder made for this save when the save did not put
// an exam in it (fs::remove leaves a folder that is not empty).
class PastaNova {
public:
    explicit PastaNova(fs::path pasta) : pasta_(std::move(pasta)) {}
    // The error_code overload keeps the destructor from throwing. A folder that is no longer empty
    // is left with its files.
    ~PastaNova()
    {
        std::error_code erro;
        if (!pasta_.empty()) fs::remove(pasta_, erro);
    }
    // Clearing the path disarms the guard.
    void mantem() { pasta_.clear(); }

private:
    fs::path pasta_;
};

}  // namespace

std::optional<QString> ProblemaArquivoExame(const fs::path &escolhido, const fs::path &pastaPaciente)
{
    std::error_code erro;
    // A relative choice is taken from the patient's folder. Both sides go through
    // weakly_canonical, so ".." and links are resolved before comparing. "sub/../OD_1" passes,
    // while "../x" or "sub/x" has another parent and is refused.
    const fs::path absoluto =
        fs::weakly_canonical(escolhido.is_absolute() ? escolhido : pastaPaciente / escolhido, erro);
    const fs::path esperada = fs::weakly_canonical(pastaPaciente, erro);
    if (erro || absoluto.parent_path() != esperada)
        return QStringLiteral("O exame deve ser gravado na pasta do paciente (\"%1\"), onde o navegador de exames o "
                              "encontra. Escolha um nome de arquivo sem outras pastas nem \"..\".")
            .arg(texto(pastaPaciente));
    const QString nome = QString::fromStdString(absoluto.filename().string());
    if (nome.isEmpty() || nome.startsWith(QLatin1Char('.')))
        return QStringLiteral("O nome do arquivo do exame não pode estar vazio nem começar por ponto.");
    // '/' is not listed because any slash already changes the parent folder and fails the check
    // above.
    static const QString proibidos = QStringLiteral("\\:*?\"<>|");
    for (const QChar c : nome) {
        if (proibidos.contains(c))
            return QStringLiteral("O nome do arquivo do exame não pode conter os símbolos \\ / : * ? \" < > |");
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return QStringLiteral("O nome do arquivo do exame não pode conter caracteres de controle nem caracteres "
                                  "invisíveis de formatação (como os de direção do texto).");
    }
    return std::nullopt;
}

ResultadoGravacao GravaOlho(const PedidoGravacao &pedido, const TExame &resultados, const EscolheArquivo &escolhe,
                            const ConfirmaSubstituicao &substitui)
{
    using Tipo = ResultadoGravacao::Tipo;
    if (auto problema = ProblemaNomePaciente(pedido.paciente)) return {Tipo::Falhou, {}, *problema};

    const fs::path pasta = PastaPaciente(pedido.pastaExames, pedido.paciente);
    std::unique_ptr<PastaNova> pastaNova;
    if (pedido.novoPaciente) {
        std::error_code erro;
        // Whether the folder already existed is read before creating it, so the guard only ever
        // removes a folder this call made.
        const bool existia = fs::exists(pasta, erro);
        fs::create_directories(pasta, erro);
        // This also fails when the path already exists but is a file.
        if (erro || !fs::is_directory(pasta))
            return {Tipo::Falhou, texto(pasta),
                    QStringLiteral("Não foi possível criar a pasta do paciente \"%1\": %2")
                        .arg(texto(pasta),
                             QString::fromStdString(erro ? erro.message() : std::string("não é uma pasta")))};
        if (!existia) pastaNova = std::make_unique<PastaNova>(pasta);
    }

    const QString proposto = texto(pasta / NomeProposto(pedido.olho, pedido.momento).toStdString());
    auto escolhido = escolhe(proposto);
    // An empty choice counts as a cancel too. Returning here lets the guard remove a folder it
    // just made.
    if (!escolhido || escolhido->isEmpty()) return {Tipo::Cancelado, {}, {}};
    fs::path arquivo = escolhido->toStdString();
    if (!arquivo.is_absolute()) arquivo = pasta / arquivo;
    if (auto problema = ProblemaArquivoExame(arquivo, pasta)) return {Tipo::Recusado, texto(arquivo), *problema};
    // "sub/../OD_1" names a file of the patient's folder: written there.
    arquivo = pasta / arquivo.filename();
    if (!ExtensaoDeExame(arquivo)) arquivo += ".tpx";
    std::error_code erro;
    // symlink_status makes a dangling link count as an existing file. Without a substitui
    // callback, an existing file always cancels the save.
    if (fs::exists(fs::symlink_status(arquivo, erro)) && !(substitui && substitui(texto(arquivo))))
        return {Tipo::Cancelado, {}, {}};

    // The header's date and time are those of the save itself, after every question.
    const QDateTime agora = pedido.relogio ? pedido.relogio() : QDateTime::currentDateTime();
    // The header is set on a copy, so the caller's results stay unchanged; the second header field
    // is written empty.
    auto exame = std::make_unique<TExame>(resultados);
    exame->Cabecalho = {pedido.paciente.toStdString(),
                        "",
                        pedido.rg.toStdString(),
                        TextoOlho(pedido.olho).toStdString(),
                        agora.toString(QStringLiteral("dd/MM/yyyy")).toStdString(),
                        agora.toString(QStringLiteral("HH:mm:ss")).toStdString(),
                        pedido.medico.toStdString(),
                        NotaParaArquivo(pedido.diagnostico),
                        NotaParaArquivo(pedido.observacoes)};
    const QString nome = texto(arquivo);
    if (auto falha = GravaExame(arquivo, *exame)) return {Tipo::Falhou, nome, QString::fromStdString(falha->mensagem())};
    // The folder is kept only after a successful write. A failed write returns above, and the
    // guard removes the folder if it is still empty.
    if (pastaNova) pastaNova->mantem();
    return {Tipo::Gravado, nome, {}};
}

}  // namespace vk
