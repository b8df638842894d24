/*
 * Keeps an exam's worklist data in a small INI-style file named after the exam file. LeAgendamento
 * reads three keys from [AGENDAMENTO]. GravaAgendamento rebuilds the whole text and replaces the
 * file with it.
 */
#include "Agendamento.h"

#include "ArquivoIni.h"
#include "Arquivos.h"

namespace vk::dicom {

namespace {

const char *const kSecao = "AGENDAMENTO";

// A value from the network stays one line of the file.
std::string UmaLinha(std::string valor)
{
    // Control characters, CR, LF and tab among them, become spaces, so a value cannot end its line
    // or start another key.
    for (char &c : valor)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return valor;
}

}  // namespace

std::filesystem::path ArquivoAgendamento(const std::filesystem::path &arquivoExame)
{
    std::filesystem::path p = arquivoExame;
    // Appends to the whole name instead of replacing the extension: "exame.vk" becomes
    // "exame.vk.agendamento".
    p += ".agendamento";
    return p;
}

DadosAgendamento LeAgendamento(const std::filesystem::path &arquivoExame)
{
    DadosAgendamento d;
    const std::filesystem::path arquivo = ArquivoAgendamento(arquivoExame);
    // A non-empty result from VerificaArquivoRegular gives back empty values without reading
    // anything.
    if (VerificaArquivoRegular(arquivo)) return d;
    ArquivoIni ini(arquivo);
    d.NumeroAcesso = ini.leTexto(kSecao, "NUMEROACESSO");
    d.UidEstudo = ini.leTexto(kSecao, "UIDESTUDO");
    d.IdProcedimento = ini.leTexto(kSecao, "IDPROCEDIMENTO");
    // A stored study UID that fails UidValido is dropped, so the exam reads as having none.
    if (!d.UidEstudo.empty() && !UidValido(d.UidEstudo)) d.UidEstudo.clear();
    return d;
}

std::optional<std::string> GravaAgendamento(const std::filesystem::path &arquivoExame, const DadosAgendamento &dados)
{
    const std::string texto = std::string("[") + kSecao + "]\r\nNUMEROACESSO=" + UmaLinha(dados.NumeroAcesso) +
                              "\r\nUIDESTUDO=" + UmaLinha(dados.UidEstudo) + "\r\nIDPROCEDIMENTO=" + UmaLinha(dados.IdProcedimento) + "\r\n";
    if (auto falha = SubstituiArquivo(ArquivoAgendamento(arquivoExame), texto)) return falha->motivo;
    return std::nullopt;
}

}  // namespace vk::dicom
