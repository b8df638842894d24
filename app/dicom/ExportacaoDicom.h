// From an exam file to its DICOM objects: the map session is computed as
// the map window computes it, the report page is drawn as the report
// prints it, and the objects are written into a folder or kept for sending.
#pragma once

#include "ConfiguracaoDicom.h"
#include "ObjetosDicom.h"
#include "Sessao.h"

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace vk::dicom {

struct OpcoesDicom {
    std::string RaizUid = kRaizUidPadrao;
    double FatorCorrecao = 0.02;  // mm per frontal-image pixel, as the map modules receive it
    mapa::Modulo Modulo = mapa::Modulo::Axial;
    std::filesystem::path PastaClinica;  // "DadosClinica.ini" and "LogoClinica.bmp" for the report
    Equipamento equipamento;
};

// The objects of a read exam; the reason, in Portuguese, when the exam
// cannot give them (a header the objects cannot carry, no map at all, a
// UID root that cannot be used).
std::variant<std::vector<ObjetoDicom>, std::string> MontaObjetosExame(const TExame &exame,
                                                                     const DadosAgendamento &agendamento,
                                                                     const OpcoesDicom &opcoes);

// The same for an exam file, with the scheduling data kept beside it.
std::variant<std::vector<ObjetoDicom>, std::string> MontaObjetosArquivo(const std::filesystem::path &arquivoExame,
                                                                       const OpcoesDicom &opcoes);

// The name of an object's file: the exam's file name and the object's.
std::string NomeArquivoObjeto(const std::filesystem::path &arquivoExame, const ObjetoDicom &objeto);

// The options of the program: its UID root and serial number, its
// correction factor, the clinic's data folder for the report.
OpcoesDicom OpcoesDaConfiguracao(const ConfiguracaoDicom &configuracao, double fatorCorrecao,
                                 const std::filesystem::path &pastaClinica);

// Writes objects already built into `pasta`, named after the exam file.
std::variant<std::vector<std::filesystem::path>, std::string> GravaObjetos(
    const std::vector<ObjetoDicom> &objetos, const std::filesystem::path &arquivoExame,
    const std::filesystem::path &pasta);

// Writes every object of the exam into `pasta` (which must exist), each
// file replaced whole or not at all. The files written, or the reason.
std::variant<std::vector<std::filesystem::path>, std::string> GravaObjetosExame(
    const std::filesystem::path &arquivoExame, const std::filesystem::path &pasta, const OpcoesDicom &opcoes);

}  // namespace vk::dicom
