// The exam browser "Navegador do VK7315": the patient tree and the examples
// over the index, the content list, the exam's information panel with its
// notes and preview, the map module buttons, and the actions on exams.
#pragma once

#include "Exame.h"
#include "IndiceExames.h"
#include "ModulosMapa.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QIcon>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace vk {

class Programa;
class TfrmAguarde;
class ModeloPacientes;

inline constexpr int kContextoNavegador = 16;

class TfrmExames : public QDialog {
    Q_OBJECT
public:
    // The new-exam wizard, opened modally for a new patient or for `paciente`;
    // returns the patient of the exam it saved, or nothing when none was saved.
    using Assistente = std::function<std::optional<QString>(QWidget *pai, bool novoPaciente, const QString &paciente)>;
    static void defineAssistente(Assistente assistente);

    TfrmExames(Programa &programa, QWidget *pai = nullptr);
    ~TfrmExames() override;

    // Opens the browser maximised and modal. It does not open when BLOCPAC is
    // not a whole number. The window frees itself when closed.
    int exec() override;
    // Reads BLOCPAC, builds the index and the tree (what exec() does before
    // showing). False, after saying why, when the browser cannot open.
    bool Prepara();

    // The map toolbar from the module discovery.
    void MontaBarraMapas(const BarraMapas &barra);

    // The patient and exam to be selected when the browser opens (an exam
    // found by the advanced search).
    void MostraAoAbrir(const QString &paciente, const QString &exame);

    // After the wizard saved: the index rebuilt and the patient selected.
    void ReconstroiIndice();

    // State, for the wizard and for tests.
    const IndiceExames &indice() const { return *indice_; }
    int CodPacAtual() const { return codPacAtual_; }
    const QString &PacAtual() const { return pacAtual_; }
    const QString &ArqExameAtual() const { return arqExameAtual_; }
    bool IgnoraMudanca() const { return ignoraMudanca_; }
    bool NovoPaciente() const { return novoPaciente_; }

protected:
    void closeEvent(QCloseEvent *evento) override;
    void changeEvent(QEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    static Assistente &assistenteInstalado();

    // Index and tree (TfrmExames.cpp).
    bool FormShow();
    void RefazIndice();
    void atualizaIndice();
    void confereDepois();
    void atualizaAoVoltar();
    void BuscaExamesClick();
    void selecionaPacienteEExame(const QString &paciente, const QString &exame);
    void MontaArvore();
    void ListaExamesPac();
    QTreeWidgetItem *AdicionaPaciente(const QString &nome, int codigo);
    void AdicionaExame(const QString &nome, int codigo, const QString &tipo);
    void NomePaciente(int codigo);
    void SelecionaPaciente();
    void MontaExemplos();
    void pcExamesChange(int pagina);
    void trwExplorarChange(QTreeWidgetItem *no);
    void trwExplorar2Change(QTreeWidgetItem *no);
    void lswPrincipalSelectItem();
    void lswPrincipalChange();
    void lswPrincipalDblClick(QListWidgetItem *item);
    void habilitaBotoesArvore(bool habilita);
    QListWidgetItem *itemSelecionado() const;
    QListWidgetItem *adicionaItemLista(const QString &texto, int codigo, const QString &tipo, int imagem);

    // Actions (AcoesExame.cpp).
    void CarregaInfoExame(const QString &nome, const QString &tipo);
    void MostraMiniatura();
    void LimpaMiniatura();
    void SalvaNota(int linha);
    // Notes typed in the panel and not saved: asks whether to save them
    // before the panel shows another exam or the browser closes.
    void PerguntaNotasAlteradas();
    void MapaClick(const QString &legenda);
    void MapasClick(const QString &legenda);
    void AbreMapa(const QString &legenda);
    void NovoExameClick(bool novoPaciente);
    void ExcluiExameClick();
    void EditaExameClick();
    void ExcluiPacienteClick();
    void LocPacClick(bool pressionado);
    void LocalizaClick();
    void GradeClick(int linha);
    void VerPacienteClick();
    void DirPadraoClick();
    void ExportaExame();
    std::filesystem::path pastaExames() const;
    std::filesystem::path pastaMapas() const;
    void *handle();

    // Construction (TfrmExames.cpp).
    void criaControles();
    QWidget *criaPainelInfo();
    QWidget *criaPainelBusca();

    Programa &programa_;
    std::unique_ptr<IndiceExames> indice_;
    std::filesystem::path pastaCache_;  // the exams folder the index's cache file is for
    int blocoPac_ = 0;
    int codPacAtual_ = 0;
    QString pacAtual_;
    QString pacProcurado_;
    QString extAtual_ = QStringLiteral(".tpx");
    QString arqExameAtual_;
    bool modoPacientes_ = true;
    bool modoExemplos_ = false;
    bool ignoraMudanca_ = false;
    bool pacEscolhido_ = false;
    bool novoPaciente_ = false;
    QTreeWidgetItem *paiAtual_ = nullptr;  // where AdicionaExame adds children
    QIcon iconePasta_;  // the patients' icon, taken from the style once

    // The exam shown in the panel: its file and decoded lines (for the notes).
    LinhasExame linhasPainel_;
    QString arquivoPainel_;

    QLabel *pnlPrincipalAtual_ = nullptr;
    QToolBar *tlbExame_ = nullptr;
    QToolButton *tbNovoPac_ = nullptr, *toolButton1_ = nullptr, *tbLocPac_ = nullptr, *tbNovoExame_ = nullptr,
                *tbExcluirExame_ = nullptr, *tbEditarExame_ = nullptr, *tbExportar_ = nullptr;
    QToolBar *tlbMulti_ = nullptr;
    QToolBar *tlbZorlit_ = nullptr;
    QTabWidget *pcExames_ = nullptr;
    QTreeWidget *trwExplorar_ = nullptr, *trwExplorar2_ = nullptr;
    QWidget *pnlPrincipal_ = nullptr;
    QListWidget *lswPrincipal_ = nullptr;
    QWidget *pnlInfoExame_ = nullptr;
    QLabel *lblOlhoExame_ = nullptr, *lblDataExame_ = nullptr, *lblHoraExame_ = nullptr, *lblNomeMedico_ = nullptr;
    QPlainTextEdit *mmDiag_ = nullptr, *mmObs_ = nullptr;
    QLabel *imgVisualizar_ = nullptr;
    QCheckBox *checkBox1_ = nullptr;
    QWidget *pnlFindPac_ = nullptr;
    QButtonGroup *rgpPaciente_ = nullptr;
    QLineEdit *edtFind_ = nullptr;
    QAbstractButton *btnLocTreeNode_ = nullptr;
    QTableView *dbGridPacLoc_ = nullptr;
    ModeloPacientes *modeloBusca_ = nullptr;
    QLabel *lblDirExames_ = nullptr;
    QLineEdit *edtBuscaExames_ = nullptr;
    bool preparado_ = false;
    QString pacienteAoAbrir_, exameAoAbrir_;
    QElapsedTimer relogioFoco_;  // since the index was last brought up to date
    QAbstractButton *bbtDirPadrao_ = nullptr;
    TfrmAguarde *aguarde_ = nullptr;
    // The check of the trusted folders' exam files, on its own thread after
    // a refresh that took them as the cache has them (TfrmExames.cpp).
    struct ConferenciaEmCurso;
    std::unique_ptr<ConferenciaEmCurso> conferencia_;
    int numeroConferencia_ = 0;
    bool confereTudo_ = false;  // the next refresh stats every exam file
};

}  // namespace vk
