// The calibration dialog: the calibrator picture with its movies, the four
// sphere overlays, and the buttons bound to EstadoCalibracao. Spheres are
// captured and processed through the instrument's modules; saving fits
// "Coef.txt" and records the date of the calibration.
#pragma once

#include "EstadoCalibracao.h"

#include <QDateTime>
#include <QDialog>

#include <filesystem>
#include <optional>

class QLabel;
class QMovie;
class QPushButton;
class QTimer;

namespace vk {

class ArquivoIni;
class SobreposicaoEsfera;

struct ContextoCalibracao {
    std::filesystem::path pastaDados;            // instrument data folder
    std::filesystem::path moduloCaptura;         // [MODULOS] DIGITALIZACAO
    std::filesystem::path moduloProcessamento;   // [MODULOS] PROCESSAMENTO
    double fatorCorrecao = 0;
    ArquivoIni *ini = nullptr;                   // where ULTIMACALIB goes
    std::optional<QDateTime> *ultimaCalib = nullptr;  // the program's copy
};

class TfrmCalib : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCalib(ContextoCalibracao contexto, QWidget *pai = nullptr);
    ~TfrmCalib() override;

    const EstadoCalibracao &estado() const { return estado_; }
    std::filesystem::path pastaCalibracao() const;

    void btnNextClick();
    void btnPrevClick();
    void btnProcEsfClick();
    void TimerTimer();

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void FormShow();
    void processaEsfera();
    void salvaCalibracao();
    void carregaFilme();
    void toca();
    void mostraEstado();
    void erroModulo(int codigo);

    ContextoCalibracao contexto_;
    EstadoCalibracao estado_;
    QLabel *flaCalibrador_;
    QMovie *filme_;
    std::array<SobreposicaoEsfera *, 4> imgEsf_{};
    QLabel *lblRaio_;
    QPushButton *btnPrev_, *btnNext_, *btnProcEsf_;
    QLabel *lblUltCalib_;
    QTimer *Timer_;
};

}  // namespace vk
