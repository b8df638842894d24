/*
 * Builds the modal capture dialog for the virtual instrument. A combo picks one of four model
 * corneas, and ten spin boxes set the model's parameters and the camera decentration. Every edit
 * restarts a 150 ms single-shot timer, and when it fires renderiza draws the frontal picture into
 * the preview label. cena() turns the current fields into a Cena. renderiza keeps the last picture
 * in frontal_, which frontal() returns once the dialog closes. A title holding a number in
 * parentheses makes it a calibration capture that starts from that radius.
 */
#include "DialogoCaptura.h"

#include "Tracador.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

using namespace vk::instrumento;

namespace {
// The order must match the combo items added in the constructor, because these values are compared
// with currentIndex().
enum Modelo { kEsfera, kConica, kTorica, kCeratocone };
}

DialogoCaptura::DialogoCaptura(QWidget *pai, const QString &titulo) : QDialog(pai)
{
    setObjectName("frmDigitalizacao");
    setWindowTitle(titulo.isEmpty() ? QStringLiteral("Digitalização") : titulo);
    setModal(true);

    cmbModelo_ = new QComboBox(this);
    cmbModelo_->setObjectName("cmbModelo");
    cmbModelo_->addItems({"Esfera", "Cônica", "Tórica", "Ceratocone"});
    // The arguments are name, minimum, maximum, start value, decimals and step. For example, the
    // first radius runs from 5.5 to 12 mm, starts at 7.8 and shows two decimals.
    spnRaio1_ = campo("spnRaio1", 5.5, 12, 7.8, 2, 0.01);
    spnRaio2_ = campo("spnRaio2", 5.5, 12, 7.9, 2, 0.01);
    spnEixo_ = campo("spnEixo", 0, 180, 90, 0, 1);
    spnAsfericidade_ = campo("spnAsfericidade", -1.5, 1, -0.2, 2, 0.05);
    spnAltura_ = campo("spnAltura", 0, 0.1, 0.03, 3, 0.005);
    spnLargura_ = campo("spnLargura", 0.3, 3, 0.8, 2, 0.05);
    spnPosX_ = campo("spnPosX", -3, 3, 0, 2, 0.1);
    spnPosY_ = campo("spnPosY", -3, 3, -1, 2, 0.1);
    spnDescX_ = campo("spnDescX", -1, 1, 0, 2, 0.05);
    spnDescY_ = campo("spnDescY", -1, 1, 0, 2, 0.05);

    auto *formulario = new QFormLayout;
    formulario->addRow("Modelo", cmbModelo_);
    formulario->addRow("Raio (mm)", spnRaio1_);
    formulario->addRow("Segundo raio (mm)", spnRaio2_);
    formulario->addRow("Eixo do raio (º)", spnEixo_);
    formulario->addRow("Asfericidade Q", spnAsfericidade_);
    formulario->addRow("Altura do cone (mm)", spnAltura_);
    formulario->addRow("Largura do cone (mm)", spnLargura_);
    formulario->addRow("Cone x (mm)", spnPosX_);
    formulario->addRow("Cone y (mm)", spnPosY_);
    formulario->addRow("Descentração x (mm)", spnDescX_);
    formulario->addRow("Descentração y (mm)", spnDescY_);

    imgImagem_ = new QLabel(this);
    imgImagem_->setObjectName("imgImagem");
    // The 400 x 300 label keeps the 4:3 shape of the 640 x 480 frontal picture, which
    // setScaledContents shrinks to fit.
    imgImagem_->setFixedSize(400, 300);
    imgImagem_->setScaledContents(true);

    auto *botoes = new QDialogButtonBox(this);
    auto *btnCapturar = botoes->addButton("Capturar", QDialogButtonBox::AcceptRole);
    btnCapturar->setObjectName("btnCapturar");
    auto *btnCancelar = botoes->addButton("Cancelar", QDialogButtonBox::RejectRole);
    btnCancelar->setObjectName("btnCancelar");
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *lado = new QHBoxLayout;
    lado->addLayout(formulario);
    lado->addWidget(imgImagem_);
    auto *tudo = new QVBoxLayout(this);
    tudo->addLayout(lado);
    tudo->addWidget(botoes);

    // Re-rendering takes a moment: wait until the operator stops typing.
    atraso_ = new QTimer(this);
    atraso_->setSingleShot(true);
    atraso_->setInterval(150);
    connect(atraso_, &QTimer::timeout, this, &DialogoCaptura::renderiza);
    // The combo's items already exist, so filling them never called modeloMudou before the timer
    // was created.
    connect(cmbModelo_, &QComboBox::currentIndexChanged, this, &DialogoCaptura::modeloMudou);

    // The calibration names the sphere in its title: start from it.
    const auto achado = QRegularExpression(R"(\((\d+)[,.](\d+)\))").match(titulo);
    calibracao_ = achado.hasMatch();
    if (calibracao_) spnRaio1_->setValue((achado.captured(1) + "." + achado.captured(2)).toDouble());
    // Called directly, because the combo starts at index 0 without emitting a change. For the
    // sphere, this leaves enabled only the radius, the model and the decentration.
    modeloMudou();
    renderiza();
}

QDoubleSpinBox *DialogoCaptura::campo(const char *nome, double minimo, double maximo, double valor, int decimais,
                                      double passo)
{
    auto *s = new QDoubleSpinBox(this);
    s->setObjectName(nome);
    s->setRange(minimo, maximo);
    s->setDecimals(decimais);
    s->setSingleStep(passo);
    s->setValue(valor);
    // Each value change restarts the timer, so a burst of edits renders only once, 150 ms after
    // the last one. This connect follows setValue, so the initial value never reaches the lambda,
    // which runs before atraso_ exists.
    connect(s, &QDoubleSpinBox::valueChanged, this, [this] { atraso_->start(); });
    return s;
}

void DialogoCaptura::modeloMudou()
{
    const int m = cmbModelo_->currentIndex();
    spnRaio2_->setEnabled(m == kTorica);
    spnEixo_->setEnabled(m == kTorica);
    spnAsfericidade_->setEnabled(m == kConica);
    for (QDoubleSpinBox *s : {spnAltura_, spnLargura_, spnPosX_, spnPosY_}) s->setEnabled(m == kCeratocone);
    // The guard matters only if this runs before the timer exists; the constructor calls it after
    // creating the timer.
    if (atraso_) atraso_->start();
}

// Starts from a default Cena. In calibration mode with the sphere chosen, it is replaced by the
// calibrator's ball for the radius at two decimals (7.8 becomes "7.80"). If that model fails to
// parse, the default Cena is kept.
Cena DialogoCaptura::cena() const
{
    Cena c;
    // A calibration sphere is the calibrator's ball, as the tools capture it.
    if (calibracao_ && cmbModelo_->currentIndex() == kEsfera)
        if (auto bola = InterpretaSuperficie(
                ModeloEsferaCalibracao(QString::number(spnRaio1_->value(), 'f', 2).toStdString())))
            c = *bola;
    Superficie &s = c.superficie;
    // Both radii take the first radius for every model, so a sphere has equal radii and only the
    // toric model overrides raio2.
    s.raio1 = s.raio2 = spnRaio1_->value();
    switch (cmbModelo_->currentIndex()) {
    case kConica: s.asfericidade = spnAsfericidade_->value(); break;
    case kTorica:
        s.raio2 = spnRaio2_->value();
        s.eixo = spnEixo_->value();
        break;
    case kCeratocone:
        s.bossas.push_back({spnAltura_->value(), spnLargura_->value(), spnPosX_->value(), spnPosY_->value()});
        break;
    default: break;
    }
    // Decentration applies to every model, calibration ones included.
    c.descentracaoX = spnDescX_->value();
    c.descentracaoY = spnDescY_->value();
    return c;
}

void DialogoCaptura::renderiza()
{
    frontal_ = RenderizaFrontal(cena());
    // The QImage wraps frontal_'s buffer without copying, at one byte per grey pixel, so a row is
    // largura bytes long.
    const QImage img(frontal_.pixels.data(), frontal_.largura, frontal_.altura, frontal_.largura,
                     QImage::Format_Grayscale8);
    // copy() detaches the picture from frontal_'s buffer, which the next render replaces.
    imgImagem_->setPixmap(QPixmap::fromImage(img.copy()));
}
