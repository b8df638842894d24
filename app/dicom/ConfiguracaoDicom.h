// The clinic's DICOM settings, section [DICOM] of "VK7315.INI":
//   RAIZUID=        root of every UID the program makes (default under 2.25)
//   AETITULO=       our AE title (default VK7315)
//   AEPACS= HOSTPACS= PORTAPACS=                the image archive
//   AEWORKLIST= HOSTWORKLIST= PORTAWORKLIST=    the modality worklist
//   TEMPOLIMITE=    seconds any network wait may last (default 10)
//   NUMEROSERIE=    the instrument's serial number, written in the objects
// Nothing is sent anywhere unless the operator asks: the archive and the
// worklist are used only from their menu actions.
#pragma once

#include "ArquivoIni.h"
#include "IdentidadeDicom.h"

#include <optional>
#include <string>

namespace vk::dicom {

inline constexpr int kPortaPadrao = 104;
inline constexpr int kTempoLimitePadrao = 10;  // seconds
inline constexpr int kTempoLimiteMaximo = 300;

struct Nodo {
    std::string AETitulo;
    std::string Host;
    int Porta = kPortaPadrao;
    bool configurado() const { return !AETitulo.empty() && !Host.empty(); }
};

struct ConfiguracaoDicom {
    std::string RaizUid = kRaizUidPadrao;
    std::string AETitulo = "VK7315";
    Nodo Pacs;
    Nodo Worklist;
    int TempoLimite = kTempoLimitePadrao;
    std::string NumeroSerie;
};

ConfiguracaoDicom LeConfiguracaoDicom(const ArquivoIni &ini);

// Why an AE title cannot be used (empty, longer than 16 characters, a
// backslash or a control character); nothing when it can.
std::optional<std::string> ValidaAETitulo(const std::string &titulo);

}  // namespace vk::dicom
