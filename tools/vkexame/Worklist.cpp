/*
 * Implements `worklist` and `agenda`. Both read the [DICOM] settings from --ini and query the
 * worklist server with ConsultaWorklist. worklist prints each scheduled patient as one
 * pipe-separated line. agenda finds the entry whose accession number equals --acesso and records
 * its scheduling into the exam with GravaAgendamento. The exit status is 0 on success, 1 on
 * failure and 2 on a usage error.
 */
#include "Worklist.h"

#include "ConsultaWorklist.h"
#include "Agendamento.h"
#include "ArquivoIni.h"
#include "Arquivos.h"

#include <iostream>
#include <string>

namespace {

int Uso()
{
    std::cerr << "uso: vkexame worklist --ini VK7315.INI | vkexame agenda EXAME --acesso NUMERO --ini VK7315.INI\n";
    return 2;
}

int Falha(const std::string &texto)
{
    std::cerr << "vkexame: " << vk::TextoParaMensagem(texto) << "\n";
    return 1;
}

}  // namespace

int worklist(int argc, char **argv)
{
    const std::string comando = argv[1];
    std::string ini, acesso, exame;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // An option with no following value, a second positional, or any other option falls
        // through to usage.
        if ((a == "--ini" || a == "--acesso") && i + 1 < argc) (a == "--ini" ? ini : acesso) = argv[++i];
        else if (a.rfind("--", 0) != 0 && exame.empty()) exame = a;
        else return Uso();
    }
    // worklist takes no exam; agenda needs both the exam and the accession number.
    if (ini.empty() || (comando == "agenda" && (exame.empty() || acesso.empty())) ||
        (comando == "worklist" && !exame.empty()))
        return Uso();
    const vk::ArquivoIni arquivoIni(ini);
    if (!arquivoIni.existe()) return Falha(ini + ": o arquivo não existe");
    const auto resultado = vk::dicom::ConsultaWorklist(vk::dicom::LeConfiguracaoDicom(arquivoIni));
    if (!resultado.erro.empty()) return Falha(resultado.erro);
    if (comando == "worklist") {
        for (const auto &p : resultado.pacientes)
            std::cout << p.Nome << "|" << p.Id << "|" << p.agendamento.NumeroAcesso << "|" << p.agendamento.UidEstudo
                      << "|" << p.DataAgendada << "|" << p.HoraAgendada << "|" << p.Descricao << "\n";
        return 0;
    }
    for (const auto &p : resultado.pacientes) {
        // The first matching entry is used; later entries with the same number are ignored.
        if (p.agendamento.NumeroAcesso != acesso) continue;
        if (auto erro = vk::dicom::GravaAgendamento(exame, p.agendamento)) return Falha(*erro);
        return 0;
    }
    // Reached only when no scheduled entry has the requested accession number.
    return Falha("a worklist não tem o número de acesso " + acesso);
}
