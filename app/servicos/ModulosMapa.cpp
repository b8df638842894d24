/*
 * Builds the map toolbar model from the module folder. ListaModulos picks and orders the module
 * file names, and ProcuraModulos passes each one to AdicionaModulo. AdicionaModulo asks the
 * injected reader for the module's information lines and turns them into a button, an optional
 * icon pair and four information entries. LimpaModulos is a separate step, and CortaIcone and
 * RotuloTipo are its helpers for icons and kind labels.
 */
#include "ModulosMapa.h"

#include "ArquivoIni.h"
#include "Arquivos.h"
#include "Numeros.h"

#include <QColor>

#include <algorithm>
#include <cctype>

namespace vk {

namespace fs = std::filesystem;

QString RotuloTipo(const std::string &linhaTipo)
{
    // A line that is not a number gives 0 and so "Outro".
    switch (LeInteiro(linhaTipo).value_or(0)) {
    case 1: return QStringLiteral("Simples");
    case 2: return QStringLiteral("Wizard");
    default: return QStringLiteral("Outro");
    }
}

std::optional<IconeModulo> CortaIcone(const QImage &bitmap)
{
    if (bitmap.isNull()) return std::nullopt;
    QImage cor = bitmap.convertToFormat(QImage::Format_ARGB32);
    const QRgb fucsia = qRgb(255, 0, 255);
    for (int y = 0; y < cor.height(); ++y) {
        auto *linha = reinterpret_cast<QRgb *>(cor.scanLine(y));
        for (int x = 0; x < cor.width(); ++x)
            if ((linha[x] | 0xFF000000u) == fucsia) linha[x] = qRgba(0, 0, 0, 0);
    }
    // A smaller bitmap leaves the missing part transparent.
    return IconeModulo{cor.copy(0, 0, 24, 24), cor.copy(24, 0, 24, 24)};
}

void LimpaModulos(const fs::path &pasta)
{
    // Without a module folder the names would point into whatever folder
    // the program was started from.
    if (pasta.empty()) return;
    std::error_code erro;
    // With an error_code, exists reports false on failure, so an unreadable entry counts as absent
    // and nothing is removed.
    if (fs::exists(pasta / nomeArquivoModulo("Deltrix"), erro) && fs::exists(pasta / nomeArquivoModulo("Dlx"), erro))
        fs::remove(pasta / nomeArquivoModulo("Dlx"), erro);
}

namespace {

bool terminaCom(const std::string &nome, const std::string &sufixo)
{
    return nome.size() >= sufixo.size() && nome.compare(nome.size() - sufixo.size(), sufixo.size(), sufixo) == 0;
}

// Files, folders and links to them; never sockets, pipes or devices.
bool tipoAceito(const fs::directory_entry &entrada)
{
    std::error_code erro;
    const auto tipo = entrada.status(erro).type();
    // When the status cannot be read, the entry is kept only if it is itself a link.
    if (erro) return entrada.is_symlink(erro);  // a dangling link fails to load later
    return tipo == fs::file_type::regular || tipo == fs::file_type::directory;
}

std::string minusculas(std::string texto)
{
    std::transform(texto.begin(), texto.end(), texto.begin(), [](unsigned char c) { return std::tolower(c); });
    return texto;
}

}  // namespace

std::vector<std::string> ListaModulos(const fs::path &pasta)
{
    std::vector<std::string> nomes;
    if (pasta.empty()) return nomes;
    std::error_code erro;
    // An unreadable folder yields no names; an error mid-scan stops the loop and keeps the names
    // found so far.
    for (fs::directory_iterator it(pasta, erro), fim; !erro && it != fim; it.increment(erro)) {
        const std::string nome = it->path().filename().string();
        // The "Kelmor" module file is excluded by its exact name.
        if (!terminaCom(nome, kSufixoModulo) || nome == nomeArquivoModulo("Kelmor") || !tipoAceito(*it)) continue;
        nomes.push_back(nome);
    }
    // Names are sorted case-insensitively, with ties broken by byte order, and then reversed. For
    // example, alfa, Beta, beta becomes beta, Beta, alfa. Because AdicionaModulo inserts at the
    // front, the toolbar ends up alfa, Beta, beta from left to right.
    std::stable_sort(nomes.begin(), nomes.end(), [](const std::string &a, const std::string &b) {
        const auto ma = minusculas(a), mb = minusculas(b);
        return ma != mb ? ma < mb : a < b;
    });
    std::reverse(nomes.begin(), nomes.end());
    return nomes;
}

BarraMapas ProcuraModulos(const fs::path &pasta, const LeitorInfo &leitor)
{
    BarraMapas barra;
    for (const auto &nome : ListaModulos(pasta)) AdicionaModulo(pasta, nome, barra, leitor);
    return barra;
}

bool AdicionaModulo(const fs::path &pasta, const std::string &nome, BarraMapas &barra, const LeitorInfo &leitor)
{
    const auto linhas = leitor(pasta / nome, 1);
    // A button needs the description and the kind: without them the module
    // could not say which action it takes.
    if (!linhas || linhas->size() < 2) return false;
    const auto &info = *linhas;
    // Only exactly four lines add information entries. A module with two or three lines still gets
    // a button but no entries.
    if (info.size() == 4)
        barra.informacoes << QString::fromStdString(info[0]) << RotuloTipo(info[1]) << QString::fromStdString(info[2])
                          << QString::fromStdString(info[3]);

    BotaoMapa botao;
    botao.legenda = QString::fromStdString(nome.substr(0, nome.size() - kSufixoModulo.size()));
    botao.dica = QString::fromStdString(info[0]);
    // Only the exact text "1" picks the single-exam action; any other kind takes several exams.
    botao.acao = info[1] == "1" ? AcaoMapa::UmExame : AcaoMapa::VariosExames;

    const fs::path bitmap = pasta / (nome.substr(0, nome.size() - kSufixoModulo.size()) + ".bmp");
    std::string bytes;
    // LeArquivo reports a failure, so a missing or unreadable bitmap leaves indiceImagem at 0. The
    // first module icon gets index 3, which is kIconesProprios plus the number of icons before it.
    if (!LeArquivo(bitmap, kLimiteImagem, bytes)) {
        if (auto icone = CortaIcone(QImage::fromData(reinterpret_cast<const uchar *>(bytes.data()),
                                                     static_cast<int>(bytes.size()), "BMP"))) {
            botao.indiceImagem = kIconesProprios + static_cast<int>(barra.icones.size());
            barra.icones.push_back(std::move(*icone));
        }
    }
    // Each new button goes to the left end of the toolbar.
    barra.botoes.insert(barra.botoes.begin(), std::move(botao));
    return true;
}

}  // namespace vk
