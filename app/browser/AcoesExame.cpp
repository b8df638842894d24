// The browser's actions on exams: information panel, preview, notes, maps,
// new exams through the wizard, delete, rename, patient search, folder
// change and export.
#include "TfrmExames.h"

#include "AcoesDicom.h"
#include "Dialogos.h"
#include "Exportacao.h"
#include "ModeloPacientes.h"
#include "Programa.h"
#include "RegrasNavegador.h"
#include "Sequencias.h"
#include "TfrmAguarde.h"
#include "TfrmEdicao.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

#include <system_error>

namespace vk {

namespace fs = std::filesystem;

namespace {

// Item data roles of the exam list: the exam's index code, used for index deletion and renaming,
// and its type text, which ExtensaoExame turns into the file extension.
constexpr int kPapelCodigo = Qt::UserRole;
constexpr int kPapelTipo = Qt::UserRole + 1;

const QString kInformacao = QStringLiteral("Informação");
const QString kAtencao = QStringLiteral("Atenção");
const QString kExportacao = QStringLiteral("Exportação");
// Shown when the exam file to open is not on disk.
const QString kMapaNaoProcessado = QStringLiteral("Não foi possível processar o mapa selecionado. 3");

QString texto(const fs::path &p) { return QString::fromStdString(p.string()); }

// Message for a map module that AbreMapa or ExecutaMultiExame could not load.
QString moduloNaoCarregado(const QString &legenda)
{
    return QStringLiteral("Não foi possível carregar o módulo de mapas \"%1\": o arquivo falta ou não tem as funções "
                          "de que o navegador precisa.")
        .arg(legenda);
}

}  // namespace

// Offers to save diagnosis and notes edits before the panel leaves its exam. It works on a copy of
// linhasPainel_, which is replaced only after the file is written, so a declined or failed save
// leaves both the file and the panel state as they were. Nothing happens without a loaded panel or
// with a header too short to hold the notes line.
void TfrmExames::PerguntaNotasAlteradas()
{
    if (arquivoPainel_.isEmpty() || linhasPainel_.size() <= static_cast<size_t>(kObservacoes)) return;
    LinhasExame linhas = linhasPainel_;
    bool alteradas = false;
    for (const auto &[linha, memo] : {std::pair{kDiagnostico, mmDiag_}, std::pair{kObservacoes, mmObs_}}) {
        const size_t i = static_cast<size_t>(linha);
        // Each memo is compared with its file line converted by NotaDoArquivo, the same conversion
        // used when the panel was filled, so an untouched memo is not seen as changed.
        if (memo->toPlainText() == NotaDoArquivo(QString::fromStdString(linhas[i]))) continue;
        linhas[i] = NotaParaArquivo(memo->toPlainText()).toStdString();
        alteradas = true;
    }
    const fs::path arquivo = CaminhoTexto(arquivoPainel_);
    std::error_code e;
    // Nothing to ask about an exam that is gone (deleted or renamed meanwhile).
    if (!alteradas || !fs::exists(arquivo, e)) return;
    const QString nome = QString::fromStdString(arquivo.stem().string());
    if (dialogos().mensagem(this,
                            QStringLiteral("As anotações do exame \"%1\" foram alteradas e não foram salvas.\r\n"
                                           "Deseja salvá-las?")
                                .arg(nome),
                            kInformacao, Icone::Pergunta, Botoes::SimNao) != Resposta::Sim)
        return;
    if (auto erro = GravaLinhasExame(arquivo, linhas)) {
        dialogos().mensagem(this, QString::fromStdString(erro->mensagem()), kInformacao, Icone::Erro);
        return;
    }
    linhasPainel_ = std::move(linhas);
}

// Fills the information panel from the exam's header. The unsaved-notes question is asked only
// when the panel moves to a different file, before its state is replaced.
void TfrmExames::CarregaInfoExame(const QString &nome, const QString &tipo)
{
    const fs::path arquivo = CaminhoExame(pastaExames(), pacAtual_, nome, ExtensaoExame(tipo));
    if (texto(arquivo) != arquivoPainel_) PerguntaNotasAlteradas();
    // arqExameAtual_ names the exam even when its header cannot be read, while the panel state
    // below is cleared. MostraMiniatura compares against arquivoPainel_ and so draws nothing for
    // such an exam.
    arqExameAtual_ = texto(arquivo);
    LinhasExame linhas;
    if (auto erro = LeCabecalhoExame(arquivo, linhas)) {
        linhasPainel_.clear();
        arquivoPainel_.clear();
        for (QLabel *l : {lblOlhoExame_, lblDataExame_, lblHoraExame_, lblNomeMedico_}) l->clear();
        mmDiag_->clear();
        mmObs_->clear();
        dialogos().mensagem(this, QString::fromStdString(erro->mensagem()), kInformacao, Icone::Erro);
        return;
    }
    // Lines beyond a short header show as empty text instead of indexing past the end.
    const auto linha = [&](int i) { return i < static_cast<int>(linhas.size()) ? QString::fromStdString(linhas[i]) : QString(); };
    lblOlhoExame_->setText(linha(kOlho));
    lblDataExame_->setText(linha(kData));
    lblHoraExame_->setText(linha(kHora));
    lblNomeMedico_->setText(linha(kMedico));
    mmDiag_->setPlainText(NotaDoArquivo(linha(kDiagnostico)));
    mmObs_->setPlainText(NotaDoArquivo(linha(kObservacoes)));
    // Set last, so arquivoPainel_ names a file only when its header was read and linhasPainel_
    // holds that header.
    linhasPainel_ = std::move(linhas);
    arquivoPainel_ = arqExameAtual_;
}

// A black pixmap the size of the preview label stands for no preview.
void TfrmExames::LimpaMiniatura()
{
    QPixmap preto(imgVisualizar_->size());
    preto.fill(Qt::black);
    imgVisualizar_->setPixmap(preto);
}

// Draws the preview with the Axial map module from the exam whose header the panel already holds.
// It does nothing while the panel is hidden or no exam is selected.
void TfrmExames::MostraMiniatura()
{
    QListWidgetItem *item = itemSelecionado();
    if (!pnlInfoExame_->isVisible() || !item) return;
    const fs::path arquivo = CaminhoExame(pastaExames(), pacAtual_, item->text(), ExtensaoExame(item->data(kPapelTipo).toString()));
    // The panel could not read this exam and has said why: one exam, one message.
    if (arquivoPainel_ != texto(arquivo)) {
        LimpaMiniatura();
        return;
    }
    arqExameAtual_ = texto(arquivo);
    std::error_code e;
    if (!fs::exists(arquivo, e)) {
        dialogos().mensagem(this, kMapaNaoProcessado, kInformacao, Icone::Erro);
        return;
    }
    Aguarde espera(aguarde_);
    TExame exame;
    // LeCorpoExame is given the header lines already held in linhasPainel_ together with the file
    // path.
    if (auto erro = LeCorpoExame(linhasPainel_, exame, arquivo.string())) {
        LimpaMiniatura();
        dialogos().mensagem(this, QString::fromStdString(erro->mensagem()), kInformacao, Icone::Erro);
        return;
    }
    FluxoMemoria saida;
    TResultadoVisualizar resultado{};
    QImage imagem;
    // Miniatura writes a BMP into the memory stream. A false return or data QImage cannot decode
    // leaves imagem null and the preview black.
    if (Miniatura(pastaMapas() / nomeArquivoModulo("Axial"), static_cast<VKHandle>(handle()), exame,
                  programa_.configuracao().FatorCorrecao, saida, resultado))
        imagem.loadFromData(saida.dados().data(), static_cast<int>(saida.dados().size()), "BMP");
    if (imagem.isNull()) LimpaMiniatura();
    else imgVisualizar_->setPixmap(QPixmap::fromImage(imagem));
}

// Saves one note, kDiagnostico or otherwise the observations, into a copy of the panel lines. The
// panel copy is replaced only after the write succeeds, and the operator is told either way.
void TfrmExames::SalvaNota(int linha)
{
    // Requires a loaded panel whose header reaches the requested line.
    if (linhasPainel_.size() <= static_cast<size_t>(linha) || arquivoPainel_.isEmpty()) {
        dialogos().mensagem(this, QStringLiteral("Selecione um exame para salvar suas anotações."), kAtencao,
                            Icone::Informacao);
        return;
    }
    LinhasExame linhas = linhasPainel_;
    const QPlainTextEdit *memo = linha == kDiagnostico ? mmDiag_ : mmObs_;
    linhas[static_cast<size_t>(linha)] = NotaParaArquivo(memo->toPlainText()).toStdString();
    if (auto erro = GravaLinhasExame(CaminhoTexto(arquivoPainel_), linhas)) {
        dialogos().mensagem(this, QString::fromStdString(erro->mensagem()), kInformacao, Icone::Erro);
        return;
    }
    linhasPainel_ = std::move(linhas);
    dialogos().mensagem(this,
                        linha == kDiagnostico ? QStringLiteral("Diagnóstico salvo com sucesso!")
                                              : QStringLiteral("Observações salvas com sucesso!"),
                        kInformacao, Icone::Informacao);
}

// The click path tells the operator that no exam is selected; AbreMapa itself returns silently.
void TfrmExames::MapaClick(const QString &legenda)
{
    if (!itemSelecionado()) {
        dialogos().mensagem(this, QStringLiteral("Por favor, selecione um exame para que o mapa possa ser exibido."),
                            kInformacao, Icone::Informacao);
        return;
    }
    AbreMapa(legenda);
}

// Opens one map module on the selected exam, passing it a callback so the module's DICOM menu
// reaches ExportaDicom and EnviaAoPacs for the same file.
void TfrmExames::AbreMapa(const QString &legenda)
{
    QListWidgetItem *item = itemSelecionado();
    if (!item) return;
    // In examples mode the file is taken from the examples folder with the kExtensaoTpx extension,
    // whatever the item's type.
    const fs::path arquivo =
        modoExemplos_ ? CaminhoTexto(QString::fromStdString(programa_.configuracao().Exemplos)) / CaminhoTexto(item->text() + kExtensaoTpx)
                      : CaminhoExame(pastaExames(), pacAtual_, item->text(), ExtensaoExame(item->data(kPapelTipo).toString()));
    arqExameAtual_ = texto(arquivo);
    std::error_code e;
    if (!fs::exists(arquivo, e)) {
        dialogos().mensagem(this, kMapaNaoProcessado, kInformacao, Icone::Erro);
        return;
    }
    // carregou lives outside the block so that espera ends before the load failure message below
    // is shown.
    bool carregou = false;
    {
        Aguarde espera(aguarde_);
        TExame exame;
        if (auto erro = LeExame(arquivo, exame)) {
            // The wait window is hidden by hand because this return shows its message while espera
            // is still alive.
            aguarde_->hide();
            dialogos().mensagem(this, QString::fromStdString(erro->mensagem()), kInformacao, Icone::Erro);
            return;
        }
        // The map window's DICOM menu acts on this exam, as the browser's button does.
        const AcaoExame acaoExame = [this, arquivo](VKHandle janela, int acao) {
            // A non-null window handle from the module becomes the dialog parent; otherwise the
            // browser is. Unknown action codes return false as not handled.
            QWidget *pai = janela ? reinterpret_cast<QWidget *>(janela) : this;
            if (acao == VK_ACAO_EXPORTAR_DICOM) ExportaDicom(pai, programa_, arquivo);
            else if (acao == VK_ACAO_ENVIAR_PACS) EnviaAoPacs(pai, programa_, arquivo);
            else return false;
            return true;
        };
        carregou = vk::AbreMapa(pastaMapas() / nomeArquivoModulo(legenda.toStdString()), static_cast<VKHandle>(handle()),
                                nullptr, nullptr, exame, programa_.paramMapa(), acaoExame);
    }
    if (!carregou) dialogos().mensagem(this, moduloNaoCarregado(legenda), kInformacao, Icone::Erro);
}

// Runs a map that compares several exams. Every listed exam is passed with its type (all "T" in
// examples mode), and ListaMultiExame picks the ones the map needs.
void TfrmExames::MapasClick(const QString &legenda)
{
    // At least two exams must be listed.
    if (lswPrincipal_->count() <= 1) {
        dialogos().mensagem(this, QStringLiteral("Não há número suficiente de exames para gerar o mapa desejado."),
                            kInformacao, Icone::Informacao);
        return;
    }
    extAtual_ = kExtensaoTpx;
    std::vector<ExameListado> exames;
    for (int i = 0; i < lswPrincipal_->count(); ++i) {
        const QListWidgetItem *item = lswPrincipal_->item(i);
        exames.push_back({item->text().toStdString(),
                          modoExemplos_ ? std::string("T") : item->data(kPapelTipo).toString().toStdString()});
    }
    const auto lista = ListaMultiExame(legenda.toStdString(), exames, modoExemplos_);
    // When the exams do not fit the map, the message adds the map's required exams if
    // ExamesNecessarios gives any.
    if (!lista) {
        const std::string necessarios = ExamesNecessarios(legenda.toStdString());
        dialogos().mensagem(this,
                            QString::fromUtf8(kExamesInsuficientes) +
                                (necessarios.empty() ? QString() : "\n" + QString::fromStdString(necessarios)),
                            kAtencao, Icone::Informacao);
        return;
    }
    PedidoMultiExame pedido;
    pedido.modulo = pastaMapas() / nomeArquivoModulo(legenda.toStdString());
    pedido.listaExames = *lista;
    pedido.tipo = programa_.configuracao().Tipo;
    pedido.param = programa_.paramMapa();
    const fs::path exemplos = CaminhoTexto(QString::fromStdString(programa_.configuracao().Exemplos));
    // Captured by value into arquivoDoExame, so the paths it builds come from the folder, patient
    // and mode of this call.
    const fs::path exames_ = pastaExames();
    const QString paciente = pacAtual_;
    const bool emExemplos = modoExemplos_;
    pedido.arquivoDoExame = [=](const std::string &nome, const std::string &extensao) {
        const QString n = QString::fromStdString(nome);
        return emExemplos ? exemplos / CaminhoTexto(n + kExtensaoTpx)
                          : CaminhoExame(exames_, paciente, n, QString::fromStdString(extensao));
    };
    RespostaMultiExame resposta;
    {
        Aguarde espera(aguarde_);
        resposta = ExecutaMultiExame(pedido, static_cast<VKHandle>(handle()));
    }
    // Concluido and Recusado are silent; ExameInvalido shows the read error or, without one, the
    // file name.
    switch (resposta.resultado) {
    case ResultadoMultiExame::NaoCarregou:
        dialogos().mensagem(this, moduloNaoCarregado(legenda), kInformacao, Icone::Erro);
        break;
    case ResultadoMultiExame::ExameFaltando:
        dialogos().mensagem(this, QStringLiteral("Não foi possível processar o mapa selecionado 3."), kInformacao, Icone::Erro);
        break;
    case ResultadoMultiExame::ExameInvalido:
        dialogos().mensagem(this, QString::fromStdString(resposta.erro ? resposta.erro->mensagem() : resposta.arquivo),
                            kInformacao, Icone::Erro);
        break;
    case ResultadoMultiExame::Concluido:
    case ResultadoMultiExame::Recusado:
        break;
    }
}

// Runs the new-exam wizard, if installed, for the patient of the current tree node (the parent's
// name when an exam node is selected). When the wizard returns a patient name in patients mode,
// the method rebuilds the index and tree and lists that patient's exams.
void TfrmExames::NovoExameClick(bool novoPaciente)
{
    novoPaciente_ = novoPaciente;
    const Assistente &abre = assistenteInstalado();
    if (!abre) {
        dialogos().mensagem(this, QStringLiteral("O assistente de novo exame não está instalado nesta versão do programa."),
                            kInformacao, Icone::Informacao);
        return;
    }
    QString paciente;
    if (QTreeWidgetItem *no = trwExplorar_->currentItem()) paciente = (no->parent() ? no->parent() : no)->text(0);
    const auto salvo = abre(this, novoPaciente, paciente);
    if (!salvo || !modoPacientes_) return;
    // The index is rebuilt first so PacientePorNome can find a patient the wizard just created; an
    // unknown name gives code 0.
    RefazIndice();
    const auto registro = indice_->PacientePorNome(*salvo);
    pacProcurado_ = *salvo;
    codPacAtual_ = registro ? registro->Codigo : 0;
    ignoraMudanca_ = false;
    lswPrincipal_->clear();
    MontaArvore();
    SelecionaPaciente();
    codPacAtual_ = registro ? registro->Codigo : 0;
    ListaExamesPac();
}

// Deletes the selected exam's file, then its worklist file and index entry, and refreshes the tree
// and list. This happens only in patients mode and after a yes.
void TfrmExames::ExcluiExameClick()
{
    QListWidgetItem *item = itemSelecionado();
    if (!item || !modoPacientes_) {
        dialogos().mensagem(this, QStringLiteral("Selecione um exame para ser excluído!"), kAtencao, Icone::Informacao);
        return;
    }
    const QString nome = item->text();
    if (dialogos().mensagem(this, QStringLiteral("Confirma a exclusão do exame '%1' ?").arg(nome), kInformacao,
                            Icone::Pergunta, Botoes::SimNao) != Resposta::Sim)
        return;
    // The path uses the browser's current extension extAtual_, not the item's type role.
    const fs::path arquivo = CaminhoExame(pastaExames(), pacAtual_, nome, extAtual_);
    std::error_code erro;
    fs::remove(arquivo, erro);
    // The worklist file is removed only when the exam file's removal reported no error.
    if (!erro) MoveAgendamento(arquivo, {});
    // A file that is still there stays listed, and the operator is told why.
    if (erro || fs::exists(fs::symlink_status(arquivo))) {
        dialogos().mensagem(this,
                            QStringLiteral("Não foi possível excluir o exame '%1': %2").arg(nome,
                                QString::fromStdString(erro ? erro.message() : std::string("o arquivo continua na pasta"))),
                            kInformacao, Icone::Erro);
        return;
    }
    // The index changes only after the file is gone, so index and folder stay in step.
    indice_->ApagaExame(item->data(kPapelCodigo).toInt());
    pacProcurado_ = pacAtual_;
    ignoraMudanca_ = true;
    lswPrincipal_->clear();
    MontaArvore();
    // With no patient left the panel is hidden and new exams are disabled; otherwise the searched
    // patient is selected again.
    if (trwExplorar_->topLevelItemCount() == 0) {
        lswPrincipal_->clear();
        pnlInfoExame_->setVisible(false);
        tbNovoExame_->setEnabled(false);
    } else {
        SelecionaPaciente();
    }
    ListaExamesPac();
}

// Renames the selected exam through the edit dialog. The name is validated, then checked against
// the index and the folder. Only after the file rename succeeds are the worklist file and the
// index entry moved.
void TfrmExames::EditaExameClick()
{
    QListWidgetItem *item = itemSelecionado();
    if (!item || !modoPacientes_) {
        dialogos().mensagem(this, QStringLiteral("Selecione um exame para ser editado!"), kAtencao, Icone::Informacao);
        return;
    }
    const QString antigo = item->text();
    const int codigo = item->data(kPapelCodigo).toInt();
    // The dialog exists only while the rename runs.
    QString novo;
    {
        TfrmEdicao edicao(antigo, this);
        if (edicao.exec() != QDialog::Accepted) return;
        novo = edicao.novoNome();
    }
    // Rejected names are explained before any file is touched.
    if (const auto problema = ProblemaNomeExame(novo)) {
        dialogos().mensagem(this, *problema, kAtencao, Icone::Informacao);
        return;
    }
    const fs::path de = CaminhoExame(pastaExames(), pacAtual_, antigo, extAtual_);
    const fs::path para = CaminhoExame(pastaExames(), pacAtual_, novo, extAtual_);
    std::error_code e;
    // An unlisted file of that name is not overwritten either.
    if (indice_->ExisteExame(codPacAtual_, novo) || fs::exists(fs::symlink_status(para, e))) {
        dialogos().mensagem(this, QStringLiteral("Nome já existente."), kAtencao, Icone::Informacao);
        return;
    }
    // No file or index change has happened before this rename, so a failure here leaves everything
    // as it was.
    fs::rename(de, para, e);
    if (e) {
        dialogos().mensagem(this, QStringLiteral("Erro ao renomear arquivo."), kInformacao, Icone::Erro);
        return;
    }
    MoveAgendamento(de, para);
    indice_->RenomeiaExame(codigo, novo);
    pacProcurado_ = pacAtual_;
    MontaArvore();
    ignoraMudanca_ = false;
    SelecionaPaciente();
    trwExplorarChange(trwExplorar_->currentItem());
    ignoraMudanca_ = false;
}

// Deletes a patient only when its exam list is empty. The folder goes first, then the index entry,
// and the tree is rebuilt with the first patient selected.
void TfrmExames::ExcluiPacienteClick()
{
    if (lswPrincipal_->count() > 0) {
        dialogos().mensagem(this, QStringLiteral("Paciente não deve ter nenhum exame!"), kAtencao, Icone::Informacao);
        return;
    }
    if (dialogos().mensagem(this, QStringLiteral("Confirma a exclusão do Paciente '%1' ?").arg(pacAtual_), kInformacao,
                            Icone::Pergunta, Botoes::SimNao) != Resposta::Sim)
        return;
    // ApagaPastaVazia is tried when ApagaPasta fails; only when both fail is the deletion
    // abandoned.
    if (!ApagaPasta(pastaExames(), pacAtual_) && !ApagaPastaVazia(pastaExames(), pacAtual_)) {
        dialogos().mensagem(this, QStringLiteral("Não foi possivel excluir o paciente selecionado."), kAtencao, Icone::Atencao);
        return;
    }
    // The folder is already gone here, so an index failure only asks the operator to reopen the
    // browser.
    if (indice_->ApagaPaciente(codPacAtual_))
        dialogos().mensagem(this, QStringLiteral("Paciente excluido com sucesso."), kInformacao, Icone::Informacao);
    else
        dialogos().mensagem(this, QStringLiteral("Para efetivar a exclução feche o navegador e abra novamente."), kAtencao,
                            Icone::Atencao);
    pacAtual_.clear();
    codPacAtual_ = 0;
    MontaArvore();
    lswPrincipal_->clear();
    ignoraMudanca_ = false;
    if (QTreeWidgetItem *primeiro = trwExplorar_->topLevelItem(0)) {
        // setCurrentItem emits no change when the item is already current, so the change handler
        // is called directly in that case.
        if (trwExplorar_->currentItem() == primeiro) trwExplorarChange(primeiro);
        else trwExplorar_->setCurrentItem(primeiro);
    }
    ListaExamesPac();
}

// While pressed, swaps the exam list for the patient search panel, filled with all patients by
// name and the first row selected.
void TfrmExames::LocPacClick(bool pressionado)
{
    if (!pressionado) {
        pnlFindPac_->setVisible(false);
        lswPrincipal_->setVisible(true);
        return;
    }
    lswPrincipal_->setVisible(false);
    pnlFindPac_->setVisible(true);
    edtFind_->clear();
    edtFind_->setFocus();
    rgpPaciente_->button(0)->setChecked(true);
    modeloBusca_->define(indice_->PacientesIdxNome());
    if (modeloBusca_->rowCount() > 0) dbGridPacLoc_->selectRow(0);
}

void TfrmExames::LocalizaClick()
{
    const QString procurado = edtFind_->text();
    if (procurado.isEmpty()) {
        dialogos().mensagem(this, QStringLiteral("Campo de busca vazio"), kAtencao, Icone::Informacao);
        return;
    }
    // Button 1 filters to names containing the text. Otherwise the full list by name is shown and
    // the row PosicaoPrimeiroNome gives is selected.
    if (rgpPaciente_->checkedId() == 1) {
        modeloBusca_->define(indice_->PacientesComParteDoNome(procurado));
        if (modeloBusca_->rowCount() > 0) dbGridPacLoc_->selectRow(0);
    } else {
        modeloBusca_->define(indice_->PacientesIdxNome());
        // The row is clamped to the last one: a position of 15 with 10 rows selects row 9. An
        // empty model gives -1 and nothing is selected.
        const int linha = std::min(indice_->PosicaoPrimeiroNome(procurado), modeloBusca_->rowCount() - 1);
        if (linha >= 0) {
            dbGridPacLoc_->selectRow(linha);
            dbGridPacLoc_->scrollTo(modeloBusca_->index(linha, 0));
        }
    }
    btnLocTreeNode_->setEnabled(true);
}

// Records the clicked patient for VerPacienteClick; rows the model has no patient for are ignored.
void TfrmExames::GradeClick(int linha)
{
    const RegistroPaciente *p = modeloBusca_->paciente(linha);
    if (!p) return;
    pacEscolhido_ = true;
    pacProcurado_ = p->Nome;
    codPacAtual_ = p->Codigo;
}

void TfrmExames::VerPacienteClick()
{
    if (!pacEscolhido_) {
        dialogos().mensagem(
            this,
            QStringLiteral("Por favor, selecione um paciente na listagem do resultado da busca para poder exibí-lo."),
            kAtencao, Icone::Informacao);
        return;
    }
    pnlFindPac_->setVisible(false);
    lswPrincipal_->setVisible(true);
    SelecionaPaciente();
    pacEscolhido_ = false;
    // The search button is unchecked with its signals blocked, as the panels were already switched
    // back above.
    const QSignalBlocker bloqueio(tbLocPac_);
    tbLocPac_->setChecked(false);
}

// Points the browser at another exams folder for this run. It rebuilds the index and tree and
// selects the first patient, or disables the exam buttons when there is none.
void TfrmExames::DirPadraoClick()
{
    const auto pasta = dialogos().escolhePasta(this, QStringLiteral("Diretório de exames"),
                                               QString::fromStdString(programa_.configuracao().Exames));
    if (!pasta) return;
    // For this run only: the tools dialog is what writes it to the settings.
    programa_.configuracao().Exames = pasta->toStdString();
    lblDirExames_->setText(*pasta);
    RefazIndice();
    ignoraMudanca_ = true;
    {
        // Blocked so clearing the tree does not fire the change handling for a tree being torn
        // down.
        const QSignalBlocker bloqueio(trwExplorar_);
        trwExplorar_->clear();
    }
    lswPrincipal_->clear();
    pnlInfoExame_->setVisible(false);
    ignoraMudanca_ = false;
    MontaArvore();
    codPacAtual_ = 1;
    if (QTreeWidgetItem *primeiro = trwExplorar_->topLevelItem(0)) trwExplorar_->setCurrentItem(primeiro);
    else {
        tbNovoExame_->setEnabled(false);
        tbExcluirExame_->setEnabled(false);
        tbEditarExame_->setEnabled(false);
    }
    ignoraMudanca_ = false;
}

// Exports the selected exam to a .exp file. The key is checked first, and the lines are built and
// scrambled in memory. Only then is the destination asked for, so errors in the key or the data
// come before any dialog.
void TfrmExames::ExportaExame()
{
    QListWidgetItem *item = itemSelecionado();
    if (!item) {
        dialogos().mensagem(this, QStringLiteral("Por favor, selecione o exame que deseja exportar."), kInformacao,
                            Icone::Informacao);
        return;
    }
    const ArquivoIni *ini = programa_.ini();
    // A missing INI or key entry passes nothing, which LeChaveExportacao turns into the default
    // key; only an invalid key stops here.
    const auto chave = LeChaveExportacao(ini ? ini->le(kSecaoChaveExportacao, kChaveExportacao) : std::nullopt);
    if (!chave) {
        dialogos().mensagem(this,
                            QStringLiteral("A chave de exportação ([OPCOES] CHAVEEXPORTACAO de VK7315.INI) não está "
                                           "configurada ou não é válida: o exame não foi exportado."),
                            kExportacao, Icone::Erro);
        return;
    }
    const fs::path arquivo = CaminhoExame(pastaExames(), pacAtual_, item->text(), extAtual_);
    arqExameAtual_ = texto(arquivo);
    auto montada = MontaExportacao(arquivo, CaminhoTexto(QString::fromStdString(programa_.configuracao().DirCT)));
    if (const QString *erro = std::get_if<QString>(&montada)) {
        dialogos().mensagem(this, *erro, kInformacao, Icone::Erro);
        return;
    }
    auto linhas = std::get<std::vector<std::string>>(std::move(montada));
    EmbaralhaExportacao(linhas, *chave);
    const auto escolhido = dialogos().salvaArquivo(this, QStringLiteral("Exportação de Exame"), QString(),
                                                   {QStringLiteral("Arquivo Exportação  (*.exp)"), QString()});
    if (!escolhido) return;
    const QString destino = NomeArquivoExportacao(*escolhido);
    // An existing file is replaced only after a yes.
    if (QFileInfo::exists(destino) &&
        dialogos().mensagem(this, QStringLiteral("O arquivo \"%1\" já existe. Deseja substituí-lo?").arg(destino),
                            kExportacao, Icone::Pergunta, Botoes::SimNao) != Resposta::Sim)
        return;
    if (const auto erro = GravaExportacao(CaminhoTexto(destino), linhas)) {
        dialogos().mensagem(this, QStringLiteral("Erro ao exportar o exame.\n") + *erro, kExportacao, Icone::Erro);
        return;
    }
    dialogos().mensagem(this, QStringLiteral("Arquivo exportado com sucesso."), kExportacao, Icone::Informacao);
}


}  // namespace vk
