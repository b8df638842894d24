// The four step operations of the wizard form, each through its module's
// call sequence. A step that fails leaves the eye's images and results as
// they were and says why on the status line.
#include "Carregadores.h"
#include "Configuracao.h"
#include "Dialogos.h"
#include "Gravacao.h"
#include "ModulosMapa.h"
#include "NomePaciente.h"
#include "OlhosWizard.h"
#include "Programa.h"
#include "Sequencias.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateTime>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPixmap>

namespace vk {

namespace fs = std::filesystem;

namespace {

const QString kInformacao = QStringLiteral("Informação");

// Used only to name a module's path inside a status message.
QString caminho(const fs::path &p) { return QString::fromStdString(p.string()); }

// Why a sequence failed when its module does not even load; used only after
// a failure, to tell "module missing" from "nothing captured".
template <typename Carrega, typename Libera>
bool carrega(Carrega carregaModulo, Libera libera, const fs::path &modulo)
{
    // A probe only: the module is loaded and released again at once, and is released only if it
    // loaded. It tells a module that cannot load apart from a sequence that ran and got nothing.
    const bool ok = carregaModulo(modulo);
    if (ok) libera();
    return ok;
}

}  // namespace

// The form is cast to its QWidget base first, so the handle given to the modules is that widget's
// address.
VKHandle TfrmWizard::handle() { return reinterpret_cast<VKHandle>(static_cast<QWidget *>(this)); }

// Dispatches on the step number from Passo. Any other value, kConcluido (5) among them, fails with
// an empty text.
ResultadoPasso TfrmWizard::executaPasso(Olho olho, int passo, bool novoPaciente)
{
    switch (passo) {
    case kDigitalizar: return Digitaliza(olho);
    case kDetectar: return Detecta(olho);
    case kVisualizar: return Visualiza(olho);
    case kGravar: return Grava(olho, novoPaciente);
    default: return ResultadoPasso::falha({});
    }
}

// The error_code overload makes an unreadable or missing path count as "no such patient" instead
// of throwing.
bool TfrmWizard::pacienteExiste(const QString &paciente)
{
    std::error_code erro;
    return fs::is_directory(PastaPaciente(programa_.configuracao().Exames, paciente), erro);
}

bool TfrmWizard::adicionaAoPacienteExistente(const QString &paciente)
{
    // Only a "Sim" answer adds the exam to the existing patient; "Não" or closing the box counts
    // as no.
    return dialogos().mensagem(this,
                               QStringLiteral("O paciente \"%1\" já existe.\r\nDeseja adicionar o novo exame a este "
                                              "paciente?")
                                   .arg(paciente),
                               kInformacao, Icone::Pergunta, Botoes::SimNao) == Resposta::Sim;
}

// The capture writes into two new streams. The eye's current frontal and lateral images are
// replaced only after CapturaOlho reports success.
ResultadoPasso TfrmWizard::Digitaliza(Olho olho)
{
    OlhoWizard &o = (*olhos_)[olho];
    const fs::path modulo = programa_.configuracao().Digitalizacao;
    auto frontal = std::make_unique<FluxoMemoria>();
    auto lateral = std::make_unique<FluxoMemoria>();
    const QString nomeOlho = TextoOlho(olho);
    // int(olho) gives the module 1 for the right eye and 0 for the left.
    if (!CapturaOlho(modulo, handle(), int(olho), nullptr, *frontal, *lateral)) {
        // Only after a failure is the module probed, to choose between "module could not be
        // loaded" and "nothing captured".
        if (!carrega(CarregaCaptura, LiberaCaptura, modulo))
            return ResultadoPasso::falha(
                QStringLiteral("%1: o módulo de captura não pôde ser carregado (%2).").arg(nomeOlho, caminho(modulo)));
        return ResultadoPasso::falha(
            QStringLiteral("%1: nenhuma imagem foi capturada (captura cancelada ou incompleta).").arg(nomeOlho));
    }
    // Moving the new streams in destroys the previous capture's streams.
    o.frontal = std::move(frontal);
    o.lateral = std::move(lateral);
    mostraPrevia(olho);
    return ResultadoPasso::sucesso(QStringLiteral("%1: imagem digitalizada.").arg(nomeOlho));
}

// QImage::fromData works out the format from the bytes. An empty or undecodable frontal stream
// clears the preview instead of showing a stale image.
void TfrmWizard::mostraPrevia(Olho olho)
{
    OlhoWizard &o = (*olhos_)[olho];
    const auto &bytes = o.frontal->dados();
    const QImage imagem = QImage::fromData(reinterpret_cast<const uchar *>(bytes.data()), int(bytes.size()));
    if (imagem.isNull()) {
        o.previa->clear();
        return;
    }
    // The aspect ratio is ignored, so any capture fills the whole 120x90 preview; a 640x480 frame,
    // for example, is shrunk by 5.33 on both axes.
    o.previa->setPixmap(QPixmap::fromImage(
        imagem.scaled(o.previa->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

ResultadoPasso TfrmWizard::Detecta(Olho olho)
{
    OlhoWizard &o = (*olhos_)[olho];
    const fs::path modulo = programa_.configuracao().Processamento;
    const QString nomeOlho = TextoOlho(olho);
    std::string motivo;
    // motivo is read in both cases: after a failure it explains the failure, and after a success a
    // non-empty text is a warning about the reading.
    if (!DetectaAneis(modulo, handle(), *o.frontal, programa_.configuracao().FatorCorrecao, *o.resultados, &motivo)) {
        if (!carrega(CarregaProcessamento, LiberaProcessamento, modulo))
            return ResultadoPasso::falha(QStringLiteral("%1: o módulo de processamento não pôde ser carregado (%2).")
                                             .arg(nomeOlho, caminho(modulo)));
        if (!motivo.empty())
            return ResultadoPasso::falha(QStringLiteral("%1: os anéis não foram detectados nesta imagem (%2); "
                                                        "digitalize-a novamente.")
                                             .arg(nomeOlho, QString::fromStdString(motivo)));
        return ResultadoPasso::falha(
            QStringLiteral("%1: os anéis não foram detectados nesta imagem; digitalize-a novamente.").arg(nomeOlho));
    }
    // A reading with a sector the instrument could not read says so before
    // the operator saves it: in a box the operator must close, and on the
    // status line, which later steps replace.
    if (!motivo.empty()) {
        const QString aviso =
            QStringLiteral("%1: anéis detectados; atenção: %2.").arg(nomeOlho, QString::fromStdString(motivo));
        dialogos().mensagem(this, aviso, QStringLiteral("Atenção"), Icone::Atencao);
        return ResultadoPasso::sucesso(aviso);
    }
    return ResultadoPasso::sucesso(QStringLiteral("%1: anéis detectados.").arg(nomeOlho));
}

ResultadoPasso TfrmWizard::Visualiza(Olho olho)
{
    OlhoWizard &o = (*olhos_)[olho];
    // The checked radio button's text names the map module to load from DirMapas. With no button
    // checked, Axial is used.
    const QString tipo = tiposMapa_->checkedButton() ? tiposMapa_->checkedButton()->text() : QStringLiteral("Axial");
    const fs::path modulo = fs::path(programa_.configuracao().DirMapas) / nomeArquivoModulo(tipo.toStdString());
    const QDateTime agora = QDateTime::currentDateTime();
    // The map is shown from a copy of the detection results, so the header filled in below never
    // reaches the eye's stored results.
    auto exame = std::make_unique<TExame>(*o.resultados);
    // The header holds the name, an empty field, RG, eye text, date as dd/MM/yyyy, time as
    // HH:mm:ss, the doctor and two empty fields. At 14:05:09 the time field is "14:05:09".
    exame->Cabecalho = {edtNovoPac_->text().toStdString(),
                        "",
                        edtRG_->text().toStdString(),
                        TextoOlho(olho).toStdString(),
                        agora.toString(QStringLiteral("dd/MM/yyyy")).toStdString(),
                        agora.toString(QStringLiteral("HH:mm:ss")).toStdString(),
                        cbResp_->currentText().toStdString(),
                        "",
                        ""};
    const QString nomeOlho = TextoOlho(olho);
    // AbreMapa's false covers both a module that did not load and one that failed, so the message
    // names both causes.
    if (!AbreMapa(modulo, handle(), o.frontal->fluxo(), o.lateral->fluxo(), *exame, programa_.paramMapa()))
        return ResultadoPasso::falha(QStringLiteral("%1: o mapa não foi exibido: o módulo \"%2\" não pôde ser "
                                                    "carregado ou falhou (%3).")
                                         .arg(nomeOlho, tipo, caminho(modulo)));
    return ResultadoPasso::sucesso(QStringLiteral("%1: mapa %2 visualizado.").arg(nomeOlho, tipo));
}

ResultadoPasso TfrmWizard::Grava(Olho olho, bool novoPaciente)
{
    OlhoWizard &o = (*olhos_)[olho];
    PedidoGravacao pedido;
    pedido.pastaExames = programa_.configuracao().Exames;
    pedido.paciente = edtNovoPac_->text();
    pedido.novoPaciente = novoPaciente;
    pedido.olho = olho;
    pedido.rg = edtRG_->text();
    pedido.medico = cbResp_->currentText();
    pedido.diagnostico = o.diagnostico->toPlainText();
    pedido.observacoes = o.observacoes->toPlainText();
    // The save moment is taken here, once, and travels in the request to GravaOlho.
    pedido.momento = QDateTime::currentDateTime();
    // Our save dialog does not ask before replacing a file (checked): the
    // wizard asks, so that no exam is replaced unawares.
    const FiltroArquivos filtro{
        QStringLiteral("Exame Tradicional VK7315 (*.tpx);;Exame Orto VK7315 (*.ort)"), QStringLiteral("tpx")};
    // GravaOlho receives two callbacks. The first shows the save dialog with its proposed name and
    // returns what the operator picked. The second asks before an existing exam is replaced and
    // returns true only on "Sim".
    const ResultadoGravacao r = GravaOlho(pedido, *o.resultados, [&](const QString &proposto) {
        return dialogos().salvaArquivo(this, QStringLiteral("Gravar Exame"), proposto, filtro);
    }, [this](const QString &arquivo) {
        return dialogos().mensagem(this, QStringLiteral("O exame \"%1\" já existe. Deseja substituí-lo?").arg(arquivo),
                                   QStringLiteral("Atenção"), Icone::Pergunta, Botoes::SimNao) == Resposta::Sim;
    });
    const QString nomeOlho = TextoOlho(olho);
    // Cancelado and Recusado both return cancelado, which leaves the eye at the save step. Only
    // Gravado returns sucesso, and Falhou leaves the switch to the failure path below.
    switch (r.tipo) {
    case ResultadoGravacao::Tipo::Cancelado:
        return ResultadoPasso::cancelado(QStringLiteral("%1: gravação cancelada.").arg(nomeOlho));
    case ResultadoGravacao::Tipo::Recusado:
        // Nothing was written: the eye stays at the save step, as after a cancel.
        dialogos().mensagem(this, r.motivo, QStringLiteral("Atenção"), Icone::Atencao);
        return ResultadoPasso::cancelado(QStringLiteral("%1: o exame não foi gravado: %2").arg(nomeOlho, r.motivo));
    case ResultadoGravacao::Tipo::Gravado:
        dialogos().mensagem(this, QString::fromUtf8(kGravadoComSucesso), kInformacao, Icone::Informacao);
        // After a save, the worklist entry chosen for this exam (agendado_) is recorded together
        // with the patient, RG and the file written.
        GuardaAgendamento(this, agendado_, pedido.paciente, pedido.rg, r.arquivo);
        return ResultadoPasso::sucesso(QStringLiteral("%1: exame gravado em %2.").arg(nomeOlho, r.arquivo));
    case ResultadoGravacao::Tipo::Falhou:
        break;
    }
    // Reached for Falhou and for any other value of r.tipo. The box uses the information title and
    // icon even though it reports an error.
    dialogos().mensagem(this, QString::fromUtf8(kErroGravacao), kInformacao, Icone::Informacao);
    return ResultadoPasso::falha(QStringLiteral("%1: o exame não foi gravado: %2").arg(nomeOlho, r.motivo));
}

}  // namespace vk
