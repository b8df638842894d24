// Sending an exam's objects to the clinic's archive by C-STORE. Every
// object is tried; the result says which arrived and why the others did
// not, in Portuguese. Nothing local is changed: an object that did not
// arrive can be sent again. Every network wait is bounded by TEMPOLIMITE.
#pragma once

#include "ConfiguracaoDicom.h"
#include "ObjetosDicom.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class DcmSCU;

namespace vk::dicom {

struct ResultadoObjeto {
    std::string nome;      // the object's name ("mapa", "ceratometria3mm")
    bool enviado = false;
    std::string motivo;    // why it was not stored
};

struct ResultadoEnvio {
    std::string erro;  // the association could not be made: nothing was sent
    std::vector<ResultadoObjeto> objetos;
    bool tudoEnviado() const;
    // The message for the operator: success, or what failed and why.
    std::string mensagem() const;
};

// Called before each object is sent (i from 0) and once at the end (i == n);
// returning false stops before the next object.
using ProgressoEnvio = std::function<bool(int i, int n)>;

ResultadoEnvio EnviaAoPacs(const std::vector<ObjetoDicom> &objetos, const ConfiguracaoDicom &configuracao,
                           const ProgressoEnvio &progresso = {});

// DCMTK's network log quiet below warnings (the program reports itself).
void SilenciaRegistroRede();

// Checks both AE titles and sets up an association from us to the node,
// every network wait bounded by the configured time limit; the message of a
// bad title otherwise. Shared with the worklist query.
std::optional<std::string> PreparaAssociacao(DcmSCU &scu, const ConfiguracaoDicom &configuracao, const Nodo &destino);

// The message for a failed association (connection refused, no answer in
// time, association rejected), shared with the worklist query.
std::string MotivoAssociacao(const std::string &papel, const Nodo &nodo, const std::string &nossoAE, int tempoLimite,
                             const std::string &textoCondicao, bool rejeitada);

}  // namespace vk::dicom
