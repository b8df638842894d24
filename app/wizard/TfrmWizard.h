// The new-exam wizard "Assistente": both eyes of one patient, each through
// capture, ring detection, map and save, in any interleaving. The rules are
// FluxoAssistente's; this form binds them to its controls and runs each
// step's module through the call sequences.
#pragma once

#include "Disposicao.h"
#include "FluxoAssistente.h"
#include "TfrmWorklist.h"
#include "vkfluxo.hpp"

#include <QDialog>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vk {

class Programa;
class TLabelX;
struct TExame;

inline constexpr int kContextoAssistente = 17;

class TfrmWizard : public QDialog, private OperacoesAssistente {
    Q_OBJECT
public:
    TfrmWizard(Programa &programa, bool novoPaciente, const QString &paciente, QWidget *pai = nullptr);
    ~TfrmWizard() override;

    // At least one exam was saved during this opening.
    bool salvou() const { return fluxo_.salvou(); }
    QString paciente() const;
    // Closed with "Fechar" (which also closes the notice under it).
    bool fechouPeloBotao() const { return fechouPeloBotao_; }
    const FluxoAssistente &fluxo() const { return fluxo_; }
    // The last line of the status bar under the patient fields.
    QString status() const;

    // Escape and the window's close: only after the question about unsaved
    // exams (QDialog's close runs reject()).
    void reject() override;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    struct Olhos;
    // Construction (TfrmWizard.cpp).
    void criaControles();
    void criaOlho(Olho olho, QGroupBox *caixa);
    void FormShow();
    void RecarregaMedicos();
    void Executar(Olho olho);
    void EtiquetaClick(Olho olho, int etiqueta);
    void mostraResposta(Olho olho, const FluxoAssistente::Resposta &r);
    void mostraPassos(Olho olho);
    void aplicaDisposicao(const Disposicao &d);
    void FecharClick();
    // True when nothing unsaved would be lost, or the operator agrees to lose it.
    bool podeFechar();
    // RG and doctor of the patient's last exam, into fields still empty.
    void preencheDoUltimoExame();

    // Steps (PassosWizard.cpp).
    ResultadoPasso executaPasso(Olho olho, int passo, bool novoPaciente) override;
    bool pacienteExiste(const QString &paciente) override;
    bool adicionaAoPacienteExistente(const QString &paciente) override;
    ResultadoPasso Digitaliza(Olho olho);
    ResultadoPasso Detecta(Olho olho);
    ResultadoPasso Visualiza(Olho olho);
    ResultadoPasso Grava(Olho olho, bool novoPaciente);
    void mostraPrevia(Olho olho);
    VKHandle handle();

    Programa &programa_;
    FluxoAssistente fluxo_{*this};
    bool novoPacienteAoAbrir_;
    QString pacienteDoNavegador_;
    bool fechouPeloBotao_ = false;
    bool fechando_ = false;  // the close was already agreed to
    std::unique_ptr<Olhos> olhos_;

    QLineEdit *edtNovoPac_ = nullptr, *edtRG_ = nullptr;
    // The patient picked from the worklist (TfrmWorklist.h), if any.
    QPushButton *btnWorklist_ = nullptr;
    std::optional<dicom::PacienteAgendado> agendado_;
    void WorklistClick();
    QComboBox *cbResp_ = nullptr;
    QGroupBox *rgTipoMapa_ = nullptr;
    QButtonGroup *tiposMapa_ = nullptr;
    QLabel *lblStatus_ = nullptr;
    QFrame *bvlMeio_ = nullptr, *bvlInferior_ = nullptr;
    QCheckBox *cbDicas_ = nullptr;
    QPushButton *btnFechar_ = nullptr, *btnAjuda_ = nullptr;
};

}  // namespace vk
