// Pictures and reports of the multi-exam commands.
#include "Multiexame.h"

#include "Arquivos.h"
#include "Desenho.h"

#include <QBuffer>
#include <QCoreApplication>

#include <cstdio>
#include <filesystem>

namespace vkmapa {

namespace {

std::string Extensao(const std::string &arquivo) { return vk::ExtensaoMinuscula(arquivo); }

bool Falha(const std::string &arquivo, const std::string &motivo)
{
    std::fprintf(stderr, "vkmapa: Não foi possível gravar %s: %s\n", arquivo.c_str(), motivo.c_str());
    return false;
}

// The letterhead of the folder the tool runs from, as the program's reports
// take it from the program's folder.
vk::multimapa::Timbre TimbreAtual() { return vk::multimapa::TimbreDaPasta(QStringLiteral(".")); }

}  // namespace

// Chooses the output by the file's lowercase extension. A .pdf is drawn as the difference report
// with the current folder's letterhead. A .png gets the panel picture. Any other extension fails
// before anything is written.
bool GravaDiferenca(const vk::multimapa::Comparacao &c, const std::string &arquivo)
{
    const std::string extensao = Extensao(arquivo);
    if (extensao == ".pdf") {
        const auto timbre = TimbreAtual();
        const auto falha = vk::multimapa::GravaPdf(arquivo, [&](QPainter &p, const QRect &pagina) {
            vk::multimapa::DesenhaRelatorioDiferenca(p, pagina, c, timbre);
        });
        // GravaPdf gives back an empty optional on success and a reason on failure. Falha always
        // returns false, so this line yields true only when nothing went wrong.
        return !falha || Falha(arquivo, *falha);
    }
    if (extensao != ".png") return Falha(arquivo, "use .png (os três mapas) ou .pdf (o relatório)");
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The picture is encoded into memory first, so a failed encoding never touches an existing
    // file at the destination.
    if (!vk::multimapa::PainelDiferenca(c).save(&buffer, "png")) return Falha(arquivo, "a imagem não pôde ser codificada");
    // The file is only replaced once encoding has succeeded; a replacement failure is reported
    // with its reason.
    if (auto falha = vk::SubstituiArquivo(arquivo, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))))
        return Falha(arquivo, falha->motivo);
    return true;
}

bool GravaProgressao(const vk::multimapa::Progressao &p, const std::string &arquivo)
{
    // Progression only has a report form, so any extension other than .pdf is refused before
    // drawing.
    if (Extensao(arquivo) != ".pdf") return Falha(arquivo, "use .pdf (o relatório)");
    const auto timbre = TimbreAtual();
    const auto falha = vk::multimapa::GravaPdf(arquivo, [&](QPainter &painter, const QRect &pagina) {
        vk::multimapa::DesenhaRelatorioProgressao(painter, pagina, p, timbre);
    });
    return !falha || Falha(arquivo, *falha);
}

}  // namespace vkmapa
