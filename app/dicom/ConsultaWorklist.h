// The modality worklist: the patients scheduled for this workstation, by a
// C-FIND to the worklist server of [DICOM]. The operator picks one in the
// new-exam wizard; the name and ID fill the patient, and the accession
// number and the study UID go with the exam into its DICOM objects.
#pragma once

#include "ConfiguracaoDicom.h"
#include "IdentidadeDicom.h"

#include <string>
#include <vector>

namespace vk::dicom {

struct PacienteAgendado {
    std::string Nome;  // UTF-8, given names first ("Maria Souza" from "Souza^Maria")
    std::string Id;
    std::string DataAgendada;  // YYYYMMDD, as the server sent it
    std::string HoraAgendada;
    std::string Descricao;     // requested procedure
    DadosAgendamento agendamento;
};

struct ResultadoWorklist {
    std::string erro;  // empty when the server answered
    std::vector<PacienteAgendado> pacientes;
};

// Every scheduled step the server holds for our AE title (universal
// matching on everything else); waits at most TEMPOLIMITE per exchange.
ResultadoWorklist ConsultaWorklist(const ConfiguracaoDicom &configuracao);

// "Souza^Maria^de" -> "Maria de Souza"; a name without "^" stays as it is.
std::string NomeDeExibicao(const std::string &nomePessoa);

}  // namespace vk::dicom
