// The save step of one eye, without a window: the patient's folder, the
// proposed file, the operator's choice of file (a callback: the form asks
// the dialog service) and the exam written atomically.
#pragma once

#include "Exame.h"
#include "PassosOlho.h"

#include <QDateTime>
#include <QString>

#include <filesystem>
#include <functional>
#include <optional>

namespace vk {

inline constexpr const char *kGravadoComSucesso = "Exame gravado com sucesso.";
inline constexpr const char *kErroGravacao = "Erro na gracação do exame.";

struct PedidoGravacao {
    std::filesystem::path pastaExames;
    QString paciente;
    bool novoPaciente = false;
    Olho olho = Olho::Direito;
    QString rg, medico, diagnostico, observacoes;
    QDateTime momento;  // date and time of the proposed name
    // The clock read for the header's date and time once the operator has
    // chosen the file (and agreed to replace it); the system's when empty.
    std::function<QDateTime()> relogio;
};

struct ResultadoGravacao {
    enum class Tipo { Gravado, Cancelado, Recusado, Falhou };
    Tipo tipo = Tipo::Falhou;
    QString arquivo;  // the file written (or that could not be)
    QString motivo;   // why it failed or the file was refused, in Portuguese
};

// Receives the proposed file (folder + name without extension) and returns
// the file the operator chose, or nothing when the operator cancelled.
using EscolheArquivo = std::function<std::optional<QString>(const QString &proposto)>;
// Asked when the chosen file already exists: true replaces it.
using ConfirmaSubstituicao = std::function<bool(const QString &arquivo)>;

// 1. new patient: the patient's folder is made (with missing parents)
//    before the dialog opens, and removed again when no exam was written
//    into it; 2. the dialog; 3. the exam with this moment's header and the
// eye's results, written with GravaExame. A name that cannot be a folder is
// refused before anything is made. A file outside the patient's folder
// (where the browser would never find it) or with a name the notice warns
// against is refused with the reason. A name without the extension of an
// exam gets ".tpx". An existing file is replaced only when `substitui` says
// so; otherwise the save counts as cancelled.
// Why `escolhido` cannot hold an exam of the patient whose folder is
// `pastaPaciente`; nothing when it can.
std::optional<QString> ProblemaArquivoExame(const std::filesystem::path &escolhido,
                                            const std::filesystem::path &pastaPaciente);

ResultadoGravacao GravaOlho(const PedidoGravacao &pedido, const TExame &resultados, const EscolheArquivo &escolhe,
                            const ConfirmaSubstituicao &substitui = {});

}  // namespace vk
