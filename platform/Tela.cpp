/*
 * Reads the current display mode and the offered modes by running `xrandr --current` and parsing
 * its text, and changes the mode with `xrandr --output … --mode …`. consulta keeps its result in
 * ultima_. mudaModo uses that stored result once and then clears it, so a modoAtual followed by
 * mudaModo runs one query, and a later mudaModo queries again. Only the first connected output is
 * considered. A non-X platform, a missing command, a timeout or a non-zero exit gives nullopt or
 * false.
 */
#include "Tela.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace vk {

namespace {

// At least width and height must parse; a trailing character is allowed and ignored. "1024x768"
// gives {1024, 768}, and "1920x1080i" also gives {1920, 1080}.
std::optional<ModoTela> leModo(const std::string &palavra)
{
    int largura = 0, altura = 0;
    char resto = 0;
    if (std::sscanf(palavra.c_str(), "%dx%d%c", &largura, &altura, &resto) < 2) return std::nullopt;
    if (largura <= 0 || altura <= 0) return std::nullopt;
    return ModoTela{largura, altura};
}

bool temXRandR()
{
    // Only on the X11 (xcb) platform; under any other platform the display is never touched.
    return QGuiApplication::platformName() == QLatin1String("xcb") &&
           !QStandardPaths::findExecutable(QStringLiteral("xrandr")).isEmpty();
}

std::optional<std::string> executa(const QStringList &argumentos)
{
    QProcess processo;
    processo.start(QStringLiteral("xrandr"), argumentos);
    // Waits at most three seconds. On any failure the process is killed and briefly awaited, so
    // the QProcess does not go out of scope while it is still running.
    if (!processo.waitForFinished(3000) || processo.exitStatus() != QProcess::NormalExit || processo.exitCode() != 0) {
        processo.kill();
        processo.waitForFinished(1000);
        return std::nullopt;
    }
    return processo.readAllStandardOutput().toStdString();
}

}  // namespace

std::optional<ConsultaXRandR> interpretaXRandR(const std::string &texto)
{
    std::istringstream linhas(texto);
    std::string linha;
    std::optional<ConsultaXRandR> consulta;
    while (std::getline(linhas, linha)) {
        // In xrandr's output, output headers start at the first column, and mode lines under them
        // are indented.
        const bool recuada = !linha.empty() && (linha[0] == ' ' || linha[0] == '\t');
        std::istringstream palavras(linha);
        std::string primeira, segunda;
        palavras >> primeira >> segunda;
        if (!recuada) {
            if (consulta) break;  // the next output: only the first connected one counts
            // The exact word is required, so a "HDMI-1 disconnected" header is skipped.
            if (segunda == "connected") consulta = ConsultaXRandR{primeira, std::nullopt, {}};
            continue;
        }
        if (!consulta) continue;
        const auto modo = leModo(primeira);
        if (!modo) continue;
        // The same resolution listed at other rates is kept only once, in the order it first
        // appears.
        if (std::find(consulta->modos.begin(), consulta->modos.end(), *modo) == consulta->modos.end())
            consulta->modos.push_back(*modo);
        // xrandr marks the current rate with '*', which makes that line's mode the current one.
        if (linha.find('*') != std::string::npos) consulta->atual = modo;
    }
    // Gives nullopt when no output is connected. A connected output with no readable mode lines
    // gives an empty mode list.
    return consulta;
}

std::optional<ServicoTelaXRandR::Saida> ServicoTelaXRandR::consulta()
{
    if (!temXRandR()) return std::nullopt;
    const auto texto = executa({QStringLiteral("--current")});
    if (!texto) return std::nullopt;
    const auto lida = interpretaXRandR(*texto);
    if (!lida) return std::nullopt;
    ultima_ = Saida{lida->saida, lida->atual, lida->modos};
    return ultima_;
}

std::optional<ModoTela> ServicoTelaXRandR::modoAtual()
{
    const auto saida = consulta();
    if (!saida) return std::nullopt;
    return saida->atual;
}

bool ServicoTelaXRandR::mudaModo(ModoTela modo)
{
    // Each query starts a process: the one made for modoAtual() serves the
    // change that follows it.
    auto saida = ultima_ ? ultima_ : consulta();
    // Cleared whatever happens below, so the next change starts a fresh query.
    ultima_.reset();
    if (!saida) return false;
    // When the display is already in that mode, it returns true without running xrandr.
    if (saida->atual == modo) return true;
    if (std::find(saida->modos.begin(), saida->modos.end(), modo) == saida->modos.end()) return false;
    // For example, {1024, 768} gives "1024x768".
    const QString nomeModo = QStringLiteral("%1x%2").arg(modo.largura).arg(modo.altura);
    return executa({QStringLiteral("--output"), QString::fromStdString(saida->nome), QStringLiteral("--mode"), nomeModo})
        .has_value();
}

bool ServicoTelaMemoria::mudaModo(ModoTela modo)
{
    // A mode the display does not offer leaves atual and mudancas as they were. Even a change to
    // the current mode is recorded.
    if (std::find(oferecidos.begin(), oferecidos.end(), modo) == oferecidos.end()) return false;
    atual = modo;
    mudancas.push_back(modo);
    return true;
}

}  // namespace vk
