/*
 * Reads the program's settings from an ArquivoIni into a Configuracao, turns its last-calibration
 * time into text, and loads the doctors list from a text file.
 */
#include "Configuracao.h"

#include "Regional.h"
#include "vkfluxo.hpp"

#include <fstream>
#include <sstream>

namespace vk {

Configuracao LeConfiguracao(const ArquivoIni &ini)
{
    Configuracao c;
    // Missing numeric keys read as 0.
    c.Tipo = ini.leInteiro("VK7315", "TIPO", 0);
    c.FatorCorrecao = ini.leReal("VK7315", "FATORCORRECAO", 0);
    c.Z0 = ini.leReal("VK7315", "z0", 0);
    c.DirCT = ini.leTexto("DIRETORIOS", "DIRCT");
    c.Exames = ini.leTexto("DIRETORIOS", "EXAMES");
    c.Exemplos = ini.leTexto("DIRETORIOS", "EXEMPLOS");
    c.Digitalizacao = ini.leTexto("MODULOS", "DIGITALIZACAO");
    c.Processamento = ini.leTexto("MODULOS", "PROCESSAMENTO");
    c.DirMapas = ini.leTexto("MODULOS", "DIRMAPAS");
    // Only a present key is converted; otherwise UltimaCalib keeps the state Configuracao gives
    // it, and TextoUltimaCalibracao then returns an empty string.
    if (const auto texto = ini.le("MODULOS", "ULTIMACALIB"))
        c.UltimaCalib = converteDataHoraPrograma(QString::fromStdString(*texto));
    // ParamMapa is built from the three values just read, with Tipo as a double; changing one of
    // them afterwards does not update it.
    c.ParamMapa = TParamMapa{static_cast<double>(c.Tipo), c.FatorCorrecao, c.Z0};
    return c;
}

QString TextoUltimaCalibracao(const Configuracao &configuracao)
{
    return configuracao.UltimaCalib ? formataDataHoraPrograma(*configuracao.UltimaCalib) : QString();
}

std::optional<QStringList> LeMedicos(const std::filesystem::path &arquivo)
{
    std::error_code erro;
    // Gives nullopt when the path is not a regular file, cannot be opened or fails while being
    // read; an existing empty file gives an empty list instead.
    if (!std::filesystem::is_regular_file(arquivo, erro)) return std::nullopt;
    std::ifstream entrada(arquivo, std::ios::binary);
    if (!entrada) return std::nullopt;
    std::stringstream texto;
    texto << entrada.rdbuf();
    if (entrada.bad()) return std::nullopt;
    std::string bytes = texto.str();
    // A leading UTF-8 byte order mark is dropped so that it does not become part of the first
    // name.
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
    QStringList medicos;
    for (const auto &linha : divideLinhas(bytes)) medicos << QString::fromStdString(linha);
    return medicos;
}

}  // namespace vk
