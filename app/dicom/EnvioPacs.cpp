/*
 * Sends an exam's DICOM objects to the PACS by C-STORE over one association and reports the
 * outcome of each object. PreparaAssociacao, which the worklist query also uses, checks both AE
 * titles and sets the peer and timeouts on a DcmSCU. MotivoAssociacao turns a failed condition
 * into a message for the operator. EnviaAoPacs proposes one context per SOP class and sends the
 * objects in order, calling the progress callback before each. ResultadoEnvio sums up what went
 * through.
 */
#include "EnvioPacs.h"

#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmnet/cond.h>
#include <dcmtk/dcmnet/scu.h>
#include <dcmtk/oflog/oflog.h>

#include <cstdio>
#include <set>

namespace vk::dicom {

namespace {

std::string Estado(Uint16 estado)
{
    char texto[16];
    // Four hex digits: a status of 0xA700 reads "0xA700".
    std::snprintf(texto, sizeof texto, "0x%04X", estado);
    return texto;
}

bool Contem(const std::string &texto, const char *parte) { return texto.find(parte) != std::string::npos; }

// Only the transfer syntaxes our objects are written in.
OFList<OFString> Sintaxes()
{
    OFList<OFString> s;
    s.push_back(UID_LittleEndianExplicitTransferSyntax);
    s.push_back(UID_LittleEndianImplicitTransferSyntax);
    return s;
}

}  // namespace

void SilenciaRegistroRede()
{
    // Limits DCMTK's network logging to warnings and its data logging to errors.
    OFLog::getLogger("dcmtk.dcmnet").setLogLevel(OFLogger::WARN_LOG_LEVEL);
    OFLog::getLogger("dcmtk.dcmdata").setLogLevel(OFLogger::ERROR_LOG_LEVEL);
}

std::optional<std::string> PreparaAssociacao(DcmSCU &scu, const ConfiguracaoDicom &c, const Nodo &destino)
{
    // Both our title and the destination's are checked before the SCU is set up, so a bad setting
    // fails with no network traffic.
    for (const auto *ae : {&c.AETitulo, &destino.AETitulo})
        if (auto erro = ValidaAETitulo(*ae)) return "Configuração DICOM: " + *erro + ".";
    SilenciaRegistroRede();
    scu.setAETitle(c.AETitulo.c_str());
    scu.setPeerAETitle(destino.AETitulo.c_str());
    scu.setPeerHostName(destino.Host.c_str());
    scu.setPeerPort(static_cast<Uint16>(destino.Porta));
    scu.setConnectionTimeout(c.TempoLimite);
    scu.setACSETimeout(static_cast<Uint32>(c.TempoLimite));
    // Non-blocking DIMSE so the DIMSE timeout applies; connecting, association and each message
    // all wait at most TempoLimite seconds.
    scu.setDIMSEBlockingMode(DIMSE_NONBLOCKING);
    scu.setDIMSETimeout(static_cast<Uint32>(c.TempoLimite));
    return std::nullopt;
}

std::string MotivoAssociacao(const std::string &papel, const Nodo &nodo, const std::string &nossoAE, int tempoLimite,
                             const std::string &textoCondicao, bool rejeitada)
{
    const std::string onde = nodo.Host + ":" + std::to_string(nodo.Porta);
    // Rejection comes first, since its cause lies in the AE titles. After it the condition text is
    // matched: "refused" for a closed port, "imeout" for both "Timeout" and "timeout", or "timed
    // out". Anything else shows the library's own text.
    if (rejeitada)
        return "O " + papel + " (AE \"" + nodo.AETitulo + "\" em " + onde + ") recusou a associação com \"" + nossoAE +
               "\": verifique se o título AE deste computador está cadastrado no " + papel +
               " e se os títulos AE da seção [DICOM] estão corretos.";
    if (Contem(textoCondicao, "refused"))
        return "Não foi possível conectar ao " + papel + " em " + onde +
               " (conexão recusada): verifique se o servidor está ligado e se o endereço e a porta estão corretos.";
    if (Contem(textoCondicao, "imeout") || Contem(textoCondicao, "timed out"))
        return "O " + papel + " em " + onde + " não respondeu em " + std::to_string(tempoLimite) + " segundos.";
    return "Não foi possível conectar ao " + papel + " em " + onde + ": " + textoCondicao;
}

bool ResultadoEnvio::tudoEnviado() const
{
    // An association-level error means nothing was sent; an empty list with no error counts as all
    // sent.
    if (!erro.empty()) return false;
    for (const auto &o : objetos)
        if (!o.enviado) return false;
    return true;
}

std::string ResultadoEnvio::mensagem() const
{
    if (!erro.empty()) return erro + "\nNenhum objeto foi enviado.";
    int enviados = 0;
    std::string falhas;
    for (const auto &o : objetos) {
        if (o.enviado) ++enviados;
        else falhas += "\n- " + o.nome + ": " + o.motivo;
    }
    const std::string total = std::to_string(objetos.size());
    // With 5 objects and 4 stored, the message reads "4 de 5 objetos..." and then lists the failed
    // object with its reason.
    if (falhas.empty()) return "Exame enviado ao PACS: " + total + " objetos DICOM armazenados.";
    return std::to_string(enviados) + " de " + total + " objetos DICOM foram armazenados no PACS. Não enviados:" +
           falhas + "\nO exame continua intacto neste computador e pode ser enviado de novo.";
}

ResultadoEnvio EnviaAoPacs(const std::vector<ObjetoDicom> &objetos, const ConfiguracaoDicom &c,
                           const ProgressoEnvio &progresso)
{
    ResultadoEnvio r;
    if (!c.Pacs.configurado()) {
        r.erro = "O envio ao PACS não está configurado: informe AEPACS, HOSTPACS e PORTAPACS na seção [DICOM] de "
                 "VK7315.INI.";
        return r;
    }
    DcmSCU scu;
    if (auto erro = PreparaAssociacao(scu, c, c.Pacs)) {
        r.erro = *erro;
        return r;
    }
    std::set<std::string> classes;
    // The set keeps a single presentation context per distinct SOP class, however many objects
    // share it.
    for (const auto &o : objetos)
        if (classes.insert(o.classeSop).second) scu.addPresentationContext(o.classeSop.c_str(), Sintaxes());

    OFCondition cond = scu.initNetwork();
    if (cond.good()) cond = scu.negotiateAssociation();
    // A negotiation that fails for lack of accepted contexts does not stop the loop, so every
    // object gets the reason that its class is not accepted.
    const bool semContextos = cond == NET_EC_NoAcceptablePresentationContexts;
    if (cond.bad() && !semContextos) {
        r.erro = MotivoAssociacao("PACS", c.Pacs, c.AETitulo, c.TempoLimite, cond.text(),
                                  cond == DUL_ASSOCIATIONREJECTED);
        return r;
    }
    const int n = static_cast<int>(objetos.size());
    for (int i = 0; i < n; ++i) {
        const auto &o = objetos[static_cast<std::size_t>(i)];
        ResultadoObjeto ro{o.nome, false, {}};
        // The callback is asked before each object. A false answer marks only that object as
        // interrupted, and the callback is asked again for each later one.
        if (progresso && !progresso(i, n)) {
            ro.motivo = "envio interrompido pelo operador";
            r.objetos.push_back(ro);
            continue;
        }
        const T_ASC_PresentationContextID contexto =
            semContextos ? 0 : scu.findPresentationContextID(o.classeSop.c_str(), "");
        // Context 0 means the PACS accepted no context for this class.
        if (contexto == 0) {
            ro.motivo = "o PACS não aceita objetos desta classe (" + o.classeSop + ")";
        } else if (!scu.isConnected()) {
            ro.motivo = "a associação com o PACS foi encerrada antes do envio";
        } else {
            Uint16 estado = 0;
            cond = scu.sendSTORERequest(contexto, "", o.arquivo->getDataset(), estado);
            if (cond.bad()) ro.motivo = MotivoAssociacao("PACS", c.Pacs, c.AETitulo, c.TempoLimite, cond.text(), false);
            else if (estado != 0x0000 && (estado & 0xF000) != 0xB000)
                ro.motivo = "o PACS recusou o objeto (estado " + Estado(estado) + ")";
            else ro.enviado = true;
        }
        r.objetos.push_back(ro);
    }
    // A last call with the index equal to n tells the callback that sending is over; its answer is
    // ignored.
    if (progresso) progresso(n, n);
    if (scu.isConnected()) scu.releaseAssociation();
    return r;
}

}  // namespace vk::dicom
