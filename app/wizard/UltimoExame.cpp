/*
 * Scans one patient folder, not its subfolders, for exam files and keeps the one whose header date
 * and time is latest. The file's write time is used when the header date cannot be parsed.
 */
#include "UltimoExame.h"

#include "Exame.h"

#include <chrono>
#include <system_error>

namespace vk {

namespace fs = std::filesystem;

std::optional<DadosUltimoExame> UltimoExame(const fs::path &pastaPaciente)
{
    std::optional<DadosUltimoExame> ultimo;
    std::error_code erro;
    // An iteration error ends the scan and returns the best exam found so far.
    for (fs::directory_iterator it(pastaPaciente, erro), fim; !erro && it != fim; it.increment(erro)) {
        const QString extensao = QString::fromStdString(it->path().extension().string()).toLower();
        if (extensao != QLatin1String(".tpx") && extensao != QLatin1String(".ort")) continue;
        if (!it->is_regular_file(erro)) continue;
        LinhasExame linhas;
        // A true result means the header could not be read, and the file is skipped.
        if (LeCabecalhoExame(it->path(), linhas)) continue;
        const auto linha = [&](int i) { return QString::fromStdString(linhas[static_cast<size_t>(i)]); };
        QDateTime momento = QDateTime::fromString(linha(kData) + QLatin1Char(' ') + linha(kHora),
                                                  QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        if (!momento.isValid()) {
            const auto escrita = fs::last_write_time(it->path(), erro);
            if (erro) continue;
            const auto sistema = std::chrono::file_clock::to_sys(escrita);
            momento = QDateTime::fromSecsSinceEpoch(
                std::chrono::duration_cast<std::chrono::seconds>(sistema.time_since_epoch()).count());
        }
        // With strict ">", the file met first in directory order wins when two moments are equal.
        if (!ultimo || momento > ultimo->momento)
            ultimo = DadosUltimoExame{it->path(), momento, linha(kRG), linha(kMedico)};
    }
    return ultimo;
}

}  // namespace vk
