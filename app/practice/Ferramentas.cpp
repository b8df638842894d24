/*
 * Reads and writes the clinic's data in an INI file, splits module information into rows of four,
 * prepares the clinic logo as an opaque bitmap, and finds which desktop settings programs exist on
 * the machine. Program lookup and launch go through replaceable functions, with localizadorPadrao
 * and iniciadorPadrao as the defaults.
 */
#include "Ferramentas.h"

#include "Arquivos.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

namespace vk {

namespace {

QString texto(const ArquivoIni &ini, const char *secao, const char *chave)
{
    return QString::fromStdString(ini.leTexto(secao, chave));
}

}  // namespace

DadosClinica LeDadosClinica(const ArquivoIni &ini)
{
    DadosClinica d;
    d.Nome = texto(ini, "DADOS", "Nome");
    d.Endereco = texto(ini, "DADOS", "Endereco");
    d.CidadeEst = texto(ini, "DADOS", "CidadeEst");
    d.Fone = texto(ini, "DADOS", "Fone");
    // A flag is set only when the stored value is exactly 1; a missing key reads as 0.
    d.DadosCli = ini.leInteiro("OPCOES", "DadosCli", 0) == 1;
    d.NomeMed = ini.leInteiro("OPCOES", "NomeMed", 0) == 1;
    d.LogoCli = ini.leInteiro("OPCOES", "LogoCli", 0) == 1;
    return d;
}

std::optional<FalhaArquivo> GravaDadosClinica(ArquivoIni &ini, const DadosClinica &d)
{
    // Every key is attempted, so that one that fails loses nothing else.
    std::optional<FalhaArquivo> primeira;
    // The first failure is kept and the remaining keys are still written.
    auto grava = [&](const char *secao, const char *chave, const QString &valor) {
        auto falha = ini.escreveValor(secao, chave, valor.toStdString());
        if (falha && !primeira) primeira = std::move(falha);
    };
    grava("DADOS", "Nome", d.Nome);
    grava("DADOS", "Endereco", d.Endereco);
    grava("DADOS", "CidadeEst", d.CidadeEst);
    grava("DADOS", "Fone", d.Fone);
    grava("OPCOES", "DadosCli", d.DadosCli ? "1" : "0");
    grava("OPCOES", "NomeMed", d.NomeMed ? "1" : "0");
    grava("OPCOES", "LogoCli", d.LogoCli ? "1" : "0");
    return primeira;
}

std::vector<std::array<QString, 4>> LinhasModulos(const QStringList &informacoes)
{
    std::vector<std::array<QString, 4>> linhas;
    // Only whole groups of four become rows: 10 entries give 2 rows and the last 2 are dropped.
    for (qsizetype i = 0; i + 3 < informacoes.size(); i += 4)
        linhas.push_back({informacoes[i], informacoes[i + 1], informacoes[i + 2], informacoes[i + 3]});
    return linhas;
}

bool LogoPrecisaRedimensionar(const QSize &tamanho)
{
    // Either side above kLadoLogo is enough to need resizing.
    return tamanho.width() > kLadoLogo || tamanho.height() > kLadoLogo;
}

QImage LogoOpaco(const QImage &imagem)
{
    // Drawing onto a white RGB32 canvas flattens any transparency onto white.
    QImage logo(imagem.size(), QImage::Format_RGB32);
    logo.fill(Qt::white);
    QPainter p(&logo);
    p.drawImage(0, 0, imagem);
    return logo;
}

QImage LogoRedimensionado(const QImage &imagem)
{
    // The image is scaled to fit the square keeping its proportions, smaller ones enlarged too,
    // then centred on white: one twice as wide as tall fills the width with equal white bands
    // above and below.
    const QImage ajustada = imagem.scaled(kLadoLogo, kLadoLogo, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage logo(kLadoLogo, kLadoLogo, QImage::Format_RGB32);
    logo.fill(Qt::white);
    QPainter p(&logo);
    p.drawImage((kLadoLogo - ajustada.width()) / 2, (kLadoLogo - ajustada.height()) / 2, ajustada);
    return logo;
}

bool MetarquivoWindows(const QString &arquivo)
{
    // The suffix is compared case-insensitively, so "LOGO.EMF" matches.
    const QString sufixo = QFileInfo(arquivo).suffix().toLower();
    return sufixo == QLatin1String("emf") || sufixo == QLatin1String("wmf");
}

std::optional<QString> GravaLogo(const std::filesystem::path &arquivo, const QImage &logo)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The BMP is built in memory first, so a null or unconvertible image leaves the file on disk
    // untouched.
    if (logo.isNull() || !logo.save(&buffer, "BMP")) return QStringLiteral("a imagem não pôde ser convertida");
    if (auto falha = SubstituiArquivo(arquivo, std::string_view(bytes.constData(), bytes.size())))
        return QString::fromStdString(falha->motivo);
    return std::nullopt;
}

// The table is built once, on the first call.
const std::vector<FerramentaSistema> &FerramentasSistema()
{
    // The usual settings programs of the common Linux desktops, in the
    // order tried: GNOME, KDE Plasma, Xfce, then stand-alone tools.
    static const std::vector<FerramentaSistema> ferramentas = {
        {QStringLiteral("Vídeo"),
         {{"gnome-control-center", "display"}, {"kcmshell6", "kcm_kscreen"}, {"kcmshell5", "kcm_kscreen"},
          {"xfce4-display-settings"}, {"lxrandr"}, {"arandr"}}},
        {QStringLiteral("Data e Hora"),
         {{"gnome-control-center", "datetime"}, {"kcmshell6", "kcm_clock"}, {"kcmshell5", "clock"},
          {"time-admin"}}},
        {QStringLiteral("Configurações Regionais"),
         {{"gnome-control-center", "region"}, {"kcmshell6", "kcm_regionandlang"}, {"kcmshell5", "kcm_formats"},
          {"gnome-language-selector"}}},
        {QStringLiteral("Impressoras"),
         {{"system-config-printer"}, {"gnome-control-center", "printers"}, {"kcmshell6", "kcm_printer_manager"},
          {"kcmshell5", "kcm_printer_manager"}}},
        {QStringLiteral("Som"),
         {{"pavucontrol"}, {"pavucontrol-qt"}, {"gnome-control-center", "sound"}, {"kcmshell6", "kcm_pulseaudio"},
          {"kcmshell5", "kcm_pulseaudio"}}},
        {QStringLiteral("Rede"),
         {{"nm-connection-editor"}, {"gnome-control-center", "network"}, {"kcmshell6", "kcm_networkmanagement"},
          {"kcmshell5", "kcm_networkmanagement"}}},
        {QStringLiteral("Monitor do Sistema"),
         {{"gnome-system-monitor"}, {"plasma-systemmonitor"}, {"ksysguard"}, {"xfce4-taskmanager"}, {"lxtask"},
          {"qps"}}},
    };
    return ferramentas;
}

LocalizadorPrograma localizadorPadrao()
{
    // findExecutable searches the executable path and gives an empty string when the program is
    // not there.
    return [](const QString &programa) { return QStandardPaths::findExecutable(programa); };
}

std::vector<FerramentaDisponivel> FerramentasDisponiveis(const LocalizadorPrograma &localiza)
{
    std::vector<FerramentaDisponivel> disponiveis;
    for (const FerramentaSistema &f : FerramentasSistema()) {
        // The first candidate whose program is found wins, with the rest of its list as arguments;
        // a tool with no program found is left out.
        for (const QStringList &candidato : f.candidatos) {
            const QString caminho = localiza(candidato.front());
            if (caminho.isEmpty()) continue;
            disponiveis.push_back({f.legenda, caminho, candidato.mid(1)});
            break;
        }
    }
    return disponiveis;
}

IniciadorPrograma iniciadorPadrao()
{
    return [](const QString &programa, const QStringList &argumentos) {
        // The program runs apart from this one; the result only says whether it could be started.
        return QProcess::startDetached(programa, argumentos);
    };
}

}  // namespace vk
