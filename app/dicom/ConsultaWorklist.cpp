/*
 * Asks the worklist server, with a C-FIND over one association, for the steps scheduled for this
 * station, and turns each match into a PacienteAgendado. MontaConsulta builds the query.
 * LeResposta converts a match's text to UTF-8 and reads its fields, and NomeDeExibicao reorders a
 * person name for display. Errors come back as text in ResultadoWorklist; patients already read
 * are kept even when a later answer fails.
 */
#include "ConsultaWorklist.h"

#include "EnvioPacs.h"
#include "Windows1252.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmnet/cond.h>
#include <dcmtk/dcmnet/scu.h>

#include <sstream>

namespace vk::dicom {

namespace {

std::string Valor(DcmItem &item, const DcmTagKey &tag)
{
    OFString v;
    // Multiple values come back joined by backslashes; an absent or unreadable element gives an
    // empty string.
    if (item.findAndGetOFStringArray(tag, v).bad()) return {};
    std::string s = v.c_str();
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The query: what we want back, empty (universal matching), and the
// scheduled step for our own station.
void MontaConsulta(DcmDataset &ds, const ConfiguracaoDicom &c)
{
    ds.insertEmptyElement(DCM_SpecificCharacterSet);  // the server says which it uses
    for (const auto &tag : {DCM_PatientName, DCM_PatientID, DCM_AccessionNumber, DCM_StudyInstanceUID,
                            DCM_RequestedProcedureID, DCM_RequestedProcedureDescription})
        ds.insertEmptyElement(tag);
    DcmItem *passo = nullptr;
    // The station's AE title is the only key with a value; the other step elements are left empty
    // so the server fills them in.
    if (ds.findOrCreateSequenceItem(DCM_ScheduledProcedureStepSequence, passo, -2).good() && passo) {
        passo->putAndInsertString(DCM_ScheduledStationAETitle, c.AETitulo.c_str());
        for (const auto &tag : {DCM_ScheduledProcedureStepStartDate, DCM_ScheduledProcedureStepStartTime,
                                DCM_Modality, DCM_ScheduledProcedureStepDescription})
            passo->insertEmptyElement(tag);
    }
}

PacienteAgendado LeResposta(DcmDataset &ds)
{
    // Whatever the server's character set, UTF-8 from here on. A server that
    // leaves the set out (some do, against the rule that the set is then
    // plain ASCII) is read as Latin-1 where its text is not valid UTF-8.
    OFString conjunto;
    // Only three text fields are checked. If any of them is not valid UTF-8, the set is declared
    // as Latin-1 before converting; otherwise the text is converted as it stands.
    if (ds.findAndGetOFStringArray(DCM_SpecificCharacterSet, conjunto).bad() || conjunto.empty()) {
        bool utf8 = true;
        for (const auto &tag : {DCM_PatientName, DCM_PatientID, DCM_RequestedProcedureDescription})
            utf8 = utf8 && Utf8Valido(Valor(ds, tag));
        if (!utf8) ds.putAndInsertString(DCM_SpecificCharacterSet, kConjuntoLatin1);
    }
    ds.convertToUTF8();
    PacienteAgendado p;
    p.Nome = NomeDeExibicao(Valor(ds, DCM_PatientName));
    p.Id = Valor(ds, DCM_PatientID);
    p.agendamento.NumeroAcesso = Valor(ds, DCM_AccessionNumber);
    p.agendamento.UidEstudo = Valor(ds, DCM_StudyInstanceUID);
    p.agendamento.IdProcedimento = Valor(ds, DCM_RequestedProcedureID);
    // An invalid study UID from the server is dropped rather than carried into the exam.
    if (!UidValido(p.agendamento.UidEstudo)) p.agendamento.UidEstudo.clear();
    p.Descricao = Valor(ds, DCM_RequestedProcedureDescription);
    DcmItem *passo = nullptr;
    // Only the first scheduled step is read; its description is used when the requested procedure
    // has none.
    if (ds.findAndGetSequenceItem(DCM_ScheduledProcedureStepSequence, passo, 0).good() && passo) {
        p.DataAgendada = Valor(*passo, DCM_ScheduledProcedureStepStartDate);
        p.HoraAgendada = Valor(*passo, DCM_ScheduledProcedureStepStartTime);
        if (p.Descricao.empty()) p.Descricao = Valor(*passo, DCM_ScheduledProcedureStepDescription);
    }
    return p;
}

}  // namespace

std::string NomeDeExibicao(const std::string &nomePessoa)
{
    // Only the first (alphabetic) group of the name.
    const std::string alfabetico = nomePessoa.substr(0, nomePessoa.find('='));
    if (alfabetico.find('^') == std::string::npos) return alfabetico;
    std::vector<std::string> partes;
    std::stringstream s(alfabetico);
    for (std::string parte; std::getline(s, parte, '^');) partes.push_back(parte);
    partes.resize(5);
    // prefix, given, middle, family, suffix
    std::string nome;
    // "Souza^Maria^de" splits into Souza, Maria, de, padded with empties to five parts; reading
    // parts 3, 1, 2, 0, 4 gives "Maria de Souza". Parts past the fifth are dropped, and empty
    // parts add no spaces.
    for (const std::string &p : {partes[3], partes[1], partes[2], partes[0], partes[4]})
        if (!p.empty()) nome += (nome.empty() ? "" : " ") + p;
    return nome;
}

ResultadoWorklist ConsultaWorklist(const ConfiguracaoDicom &c)
{
    ResultadoWorklist r;
    if (!c.Worklist.configurado()) {
        r.erro = "A worklist não está configurada: informe AEWORKLIST, HOSTWORKLIST e PORTAWORKLIST na seção [DICOM] "
                 "de VK7315.INI.";
        return r;
    }
    DcmSCU scu;
    if (auto erro = PreparaAssociacao(scu, c, c.Worklist)) {
        r.erro = *erro;
        return r;
    }
    OFList<OFString> sintaxes;
    sintaxes.push_back(UID_LittleEndianExplicitTransferSyntax);
    sintaxes.push_back(UID_LittleEndianImplicitTransferSyntax);
    // Only the worklist information model is proposed, in the two little-endian syntaxes.
    scu.addPresentationContext(UID_FINDModalityWorklistInformationModel, sintaxes);
    OFCondition cond = scu.initNetwork();
    if (cond.good()) cond = scu.negotiateAssociation();
    // A server that answers but takes no worklist context gets its own message, apart from
    // connection failures.
    if (cond == NET_EC_NoAcceptablePresentationContexts) {
        r.erro = "O servidor em " + c.Worklist.Host + ":" + std::to_string(c.Worklist.Porta) +
                 " não oferece a worklist de modalidade.";
        return r;
    }
    if (cond.bad()) {
        r.erro = MotivoAssociacao("servidor de worklist", c.Worklist, c.AETitulo, c.TempoLimite, cond.text(),
                                  cond == DUL_ASSOCIATIONREJECTED);
        return r;
    }
    // An empty transfer syntax takes the context whichever syntax the server accepted.
    const T_ASC_PresentationContextID contexto = scu.findPresentationContextID(UID_FINDModalityWorklistInformationModel, "");
    DcmDataset consulta;
    MontaConsulta(consulta, c);
    OFList<QRResponse *> respostas;
    cond = scu.sendFINDRequest(contexto, &consulta, &respostas);
    bool falhou = cond.bad();
    for (QRResponse *resposta : respostas) {
        // Pending statuses 0xFF00 and 0xFF01 carry one match each; any other status except the
        // final success 0x0000 marks the query as failed.
        if (resposta->m_dataset && (resposta->m_status == 0xFF00 || resposta->m_status == 0xFF01))
            r.pacientes.push_back(LeResposta(*resposta->m_dataset));
        else if (resposta->m_status != 0x0000)
            falhou = true;
        // Each response is deleted here, since the list holds raw pointers.
        delete resposta;
    }
    // A network failure is described like an association failure and anything else as a refusal;
    // patients already read stay in the result.
    if (falhou)
        r.erro = cond.bad() ? MotivoAssociacao("servidor de worklist", c.Worklist, c.AETitulo, c.TempoLimite, cond.text(), false)
                            : "O servidor de worklist recusou a consulta.";
    if (scu.isConnected()) scu.releaseAssociation();
    return r;
}

}  // namespace vk::dicom
