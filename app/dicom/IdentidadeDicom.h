// Who and what a DICOM object of one exam is about: the exam header turned
// into DICOM values (patient, eye, date, time, doctor, character set) and
// the object UIDs, derived from the exam so that exporting it again gives
// the same UIDs. Plain C++: no DCMTK, no Qt.
#pragma once

#include "Exame.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace vk::dicom {

// A UID root the clinic may configure; the default sits under 2.25, the
// arc for roots made from a UUID, so it needs no registration.
inline constexpr const char *kRaizUidPadrao = "2.25.104403614883180060039024005365947083453";

inline constexpr const char *kConjuntoLatin1 = "ISO_IR 100";
inline constexpr const char *kConjuntoUtf8 = "ISO_IR 192";

// What the worklist gave for this exam's patient; empty when the exam was
// not scheduled through a worklist.
struct DadosAgendamento {
    std::string NumeroAcesso;  // Accession Number
    std::string UidEstudo;     // Study Instance UID of the scheduled study
    std::string IdProcedimento;  // Requested Procedure ID
};

// The header values, already in the bytes of `ConjuntoCaracteres`.
struct IdentidadeExame {
    std::string ConjuntoCaracteres;  // Specific Character Set
    std::string NomePaciente;        // PN
    std::string IdPaciente;          // LO (RG; may be empty)
    std::string Lateralidade;        // "R" or "L"
    std::string Data;                // DA, YYYYMMDD
    std::string Hora;                // TM, HHMMSS
    std::string Medico;              // PN (may be empty)
    std::string ChaveExame;          // what the UIDs are derived from
};

// The header of an exam (UTF-8, as the exam reader gives it) as DICOM
// values; the reason, in Portuguese, when the eye, the date or the time is
// not one the program writes. Texts that fit Latin-1 are written in it
// (the character set every archive reads); others in UTF-8.
std::variant<IdentidadeExame, std::string> IdentidadeDoCabecalho(const TExame &exame);

// Kinds of object written for one exam; each has its own series.
enum class TipoObjeto : int { RelatorioPdf = 1, ImagemMapa = 2, Ceratometria = 3, Topografia = 4 };

// The UIDs of one exam under a root.
struct UidsExame {
    std::string Estudo;
    std::string FrameReferencia;
    std::string Serie(TipoObjeto tipo) const;
    // `numero` 1..9: the instances of one kind (the keratometry's zones).
    std::string Instancia(TipoObjeto tipo, int numero = 1) const;
    std::string base;  // root + "." + the exam's number
};

// Why a root cannot be used (empty, malformed, or too long to leave room
// for the exam's number); nothing when it can.
std::optional<std::string> ValidaRaizUid(const std::string &raiz);

// Whether a text is a well-formed UID (digits and dots, no empty or
// leading-zero component, at most 64 characters).
bool UidValido(const std::string &uid);

// The UIDs of the exam whose key is `chave`, under a valid root. The same
// key gives the same UIDs; a worklist study UID, when given, is the study.
UidsExame DerivaUids(const std::string &raiz, const std::string &chave, const std::string &uidEstudoAgendado = {});

}  // namespace vk::dicom
