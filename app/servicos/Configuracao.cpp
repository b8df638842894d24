/*
 * Turns the settings file into a Configuracao and reads the doctors list. LeConfiguracao reads
 * each key through a lambda that passes every folder and module path to CaminhoDoPrograma,
 * anchored at the settings file's folder. As a result, relative entries do not depend on the
 * folder the program was started from. LeMedicos strips a byte order mark, converts the text to
 * UTF-8 from whatever encoding DetectaCodificacao reports, and makes each line one entry.
 */
#include "Configuracao.h"

#include "Arquivos.h"
#include "Regional.h"
#include "Windows1252.h"
#include "vkfluxo.hpp"


namespace vk {

std::string CaminhoDoPrograma(const std::filesystem::path &pasta, const std::string &caminho)
{
    if (caminho.empty()) return caminho;
    const std::filesystem::path p(caminho);
    if (p.is_absolute()) return caminho;
    auto completo = (pasta / p).lexically_normal();
    // For example, pasta "/opt/vk" with caminho "." normalizes to "/opt/vk/", whose filename is
    // empty, so the trailing separator is dropped to give "/opt/vk".
    if (!completo.has_filename()) completo = completo.parent_path();  // "." names the folder itself
    return completo.string();
}

Configuracao LeConfiguracao(const ArquivoIni &ini)
{
    // A bare file name has no parent, so the current folder is used. A relative path with folders
    // is first made absolute from the current folder, then its parent is taken.
    const auto pasta = ini.arquivo().has_parent_path() ? std::filesystem::absolute(ini.arquivo()).parent_path()
                                                       : std::filesystem::current_path();
    auto caminho = [&](const char *secao, const char *chave) {
        return CaminhoDoPrograma(pasta, ini.leTexto(secao, chave));
    };
    Configuracao c;
    c.Tipo = ini.leInteiro("VK7315", "TIPO", 0);
    c.FatorCorrecao = ini.leReal("VK7315", "FATORCORRECAO", 0);
    c.Z0 = ini.leReal("VK7315", "z0", 0);
    c.DirCT = caminho("DIRETORIOS", "DIRCT");
    c.Exames = caminho("DIRETORIOS", "EXAMES");
    c.Exemplos = caminho("DIRETORIOS", "EXEMPLOS");
    c.Digitalizacao = caminho("MODULOS", "DIGITALIZACAO");
    c.Processamento = caminho("MODULOS", "PROCESSAMENTO");
    c.DirMapas = caminho("MODULOS", "DIRMAPAS");
    // An absent key leaves UltimaCalib empty; a present one is left to converteDataHoraPrograma.
    if (const auto texto = ini.le("MODULOS", "ULTIMACALIB"))
        c.UltimaCalib = converteDataHoraPrograma(QString::fromStdString(*texto));
    // Built after the three numbers are read, so the map parameters carry the same values, with
    // Tipo widened to double.
    c.ParamMapa = TParamMapa{static_cast<double>(c.Tipo), c.FatorCorrecao, c.Z0};
    return c;
}

QString TextoUltimaCalibracao(const Configuracao &configuracao)
{
    return configuracao.UltimaCalib ? formataDataHoraPrograma(*configuracao.UltimaCalib) : QString();
}

std::optional<QStringList> LeMedicos(const std::filesystem::path &arquivo, std::string *motivo)
{
    std::string bytes;
    if (const auto falha = LeArquivo(arquivo, kLimiteArquivoTexto, bytes)) {
        if (motivo) *motivo = falha->motivo;
        return std::nullopt;
    }
    // A leading UTF-8 byte order mark is removed so it neither skews the encoding detection nor
    // ends up in the first doctor's name.
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
    // A list written by the program on Windows is Windows-1252 text.
    bytes = ParaUtf8(bytes, DetectaCodificacao(bytes));
    QStringList medicos;
    for (const auto &linha : divideLinhas(bytes)) medicos << QString::fromStdString(linha);
    return medicos;
}

}  // namespace vk
