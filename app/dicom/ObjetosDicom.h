// The DICOM objects of one exam, built with DCMTK from values the map core
// and the report already compute: the report page as an encapsulated PDF,
// the colour map as a secondary capture picture, the simulated keratometry
// of the three zones as keratometry measurements.
//
// Why a picture and not an ophthalmic photograph: the colour map is drawn
// from the ring data, not taken by a camera, so the photography modules
// (lenses, illumination, detector, field of view) would have nothing true
// to say. Why no corneal topography map object: its analysis module must
// name, in a type 1 source image sequence, the one Placido image the map
// was computed from, and place the corneal vertex in that image's pixels;
// the exam file keeps the ring data only, never the frontal image, so
// there is no such image to reference.
#pragma once

#include "IdentidadeDicom.h"
#include "Sessao.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DcmFileFormat;

namespace vk::dicom {

// What the objects say about the device and the software that made them.
struct Equipamento {
    std::string Fabricante = "VK Óptica";
    std::string Modelo = "Topógrafo de Córnea VK7315";
    std::string NumeroSerie;  // empty: written as unknown
    std::string Versao = "1.1.5";
    std::string Instituicao;  // the clinic's name, when known
};

struct ConteudoExame {
    IdentidadeExame id;
    UidsExame uids;
    DadosAgendamento agendamento;
    Equipamento equipamento;
    std::string pdf;                   // the report page
    std::string tituloRelatorio;       // UTF-8
    int larguraMapa = 0, alturaMapa = 0;
    std::vector<unsigned char> mapaRgb;  // the colour map, RGB bytes row by row
    std::array<mapa::ResultadoCeratometria, mapa::kZonas> ceratometria{};
};

struct ObjetoDicom {
    TipoObjeto tipo;
    std::string nome;  // what the file name adds to the exam's: "mapa", "ceratometria3mm"
    std::string classeSop, instanciaSop;
    std::shared_ptr<DcmFileFormat> arquivo;
};

// Text in the object's character set (UTF-8 in, Latin-1 or UTF-8 out).
std::string CodificaTexto(const std::string &utf8, const std::string &conjunto);

ObjetoDicom ObjetoRelatorioPdf(const ConteudoExame &c);
ObjetoDicom ObjetoImagemMapa(const ConteudoExame &c);
// One object per zone with a keratometry (each holds one measurement of
// the eye, and says its zone in its comments); none when no zone has one.
std::vector<ObjetoDicom> ObjetosCeratometria(const ConteudoExame &c);

// The object as the bytes of a DICOM file (preamble, meta header, explicit
// little endian); the reason when it cannot be encoded.
std::optional<std::string> BytesDoObjeto(const ObjetoDicom &objeto, std::string &bytes);

}  // namespace vk::dicom
