// Inside the wizard form: each eye's controls and its captured and
// detected data (shared by TfrmWizard.cpp and PassosWizard.cpp).
#pragma once

#include "Exame.h"
#include "TfrmWizard.h"

#include <array>
#include <memory>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace vk {

class TLabelX;

struct OlhoWizard {
    QGroupBox *caixa = nullptr;
    std::array<TLabelX *, kEtapas> etiquetas{};
    std::array<QLabel *, kEtapas> marcas{};
    QLabel *seta = nullptr;
    QPushButton *btnExecutar = nullptr;
    QLabel *previa = nullptr;
    QWidget *painel = nullptr;
    QPlainTextEdit *diagnostico = nullptr, *observacoes = nullptr;

    // The last successful capture and detection. A capture goes into fresh
    // streams that replace these only when it succeeded.
    std::unique_ptr<FluxoMemoria> frontal = std::make_unique<FluxoMemoria>();
    std::unique_ptr<FluxoMemoria> lateral = std::make_unique<FluxoMemoria>();
    std::unique_ptr<TExame> resultados = std::make_unique<TExame>();
};

struct TfrmWizard::Olhos {
    OlhoWizard olho[2];  // index 1 right eye, 0 left eye
    OlhoWizard &operator[](Olho o) { return olho[int(o)]; }
};

}  // namespace vk
