// The capture dialog of the virtual instrument: the operator picks a model
// cornea and its parameters, sees the camera picture and captures it.
#pragma once

#include "Imagem.h"
#include "Superficie.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QTimer;

class DialogoCaptura : public QDialog {
    Q_OBJECT
public:
    DialogoCaptura(QWidget *pai, const QString &titulo);

    vk::instrumento::Cena cena() const;
    const vk::instrumento::Imagem &frontal() const { return frontal_; }

private:
    QDoubleSpinBox *campo(const char *nome, double minimo, double maximo, double valor, int decimais, double passo);
    void modeloMudou();
    void renderiza();

    QComboBox *cmbModelo_ = nullptr;
    QDoubleSpinBox *spnRaio1_ = nullptr, *spnRaio2_ = nullptr, *spnEixo_ = nullptr, *spnAsfericidade_ = nullptr;
    QDoubleSpinBox *spnAltura_ = nullptr, *spnLargura_ = nullptr, *spnPosX_ = nullptr, *spnPosY_ = nullptr;
    QDoubleSpinBox *spnDescX_ = nullptr, *spnDescY_ = nullptr;
    QLabel *imgImagem_ = nullptr;
    QTimer *atraso_ = nullptr;
    bool calibracao_ = false;  // the title names a calibrator's sphere
    vk::instrumento::Imagem frontal_;
};
