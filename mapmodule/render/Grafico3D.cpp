/*
 * Shows a session's surface grid as a Qt Data Visualization 3D surface and renders it to an image.
 * FaixasDoGrafico turns the session's standard levels into gradient positions inside a Y range
 * padded by one step on each side. Carrega fills the grid and then calls RecarregaNiveis, which
 * applies that range and a stepped gradient. Imagem always renders from one fixed camera preset
 * and then restores the operator's view.
 */
#include "Grafico3D.h"

#include <QLinearGradient>
#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/QSurface3DSeries>
#include <QtDataVisualization/QSurfaceDataProxy>
#include <QtDataVisualization/QValue3DAxis>
#include <QtDataVisualization/Q3DTheme>
#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DInputHandler>

#include <algorithm>

namespace vk::mapa {

std::array<FaixaCor, kClassesPadrao> FaixasDoGrafico(const Sessao &sessao, double &minimo, double &maximo)
{
    const auto &n = sessao.Escala.NiveisPadrao;
    // The step is the mean gap between neighbouring levels, at least 0.01: levels from 1 to 8
    // across eight classes give a step of 1, so minimo is 0 and maximo 9.
    const double passo = std::max(0.01, std::fabs(n[kClassesPadrao - 1] - n[0]) / (kClassesPadrao - 1));
    // min and max let the levels run in either order.
    minimo = std::min(n[0], n[kClassesPadrao - 1]) - passo;
    maximo = std::max(n[0], n[kClassesPadrao - 1]) + passo;
    std::array<FaixaCor, kClassesPadrao> faixas{};
    for (int i = 0; i < kClassesPadrao; ++i) {
        // Class i + 1 starts at level i (class 1 covers everything below level 1).
        const double inicio = i == 0 ? minimo : n[i];
        // Positions are fractions of the Y range: with a range of 0 to 9, level 3 sits at 3/9 ≈
        // 0.33. The clamp keeps each stop inside 0..1.
        faixas[i] = {std::clamp((inicio - minimo) / (maximo - minimo), 0.0, 1.0), sessao.PaletaPadrao[i]};
    }
    return faixas;
}

namespace {

// The same preset is used when the graph is built and before each rendered image, so saved
// pictures do not depend on how the operator rotated the chart.
constexpr Q3DCamera::CameraPreset kVistaFixa = Q3DCamera::CameraPresetIsometricRightHigh;

void PoeVistaFixa(Q3DSurface &grafico)
{
    Q3DCamera *camera = grafico.scene()->activeCamera();
    camera->setCameraPreset(kVistaFixa);
    camera->setZoomLevel(100.0f);
    camera->setTarget(QVector3D(0, 0, 0));
}

}  // namespace

Grafico3D::Grafico3D()
{
    grafico_ = new Q3DSurface();
    // Without OpenGL (a remote session without GLX, Qt's offscreen
    // platform) the graph has no context and no theme: it is not shown.
    if (!grafico_->hasContext()) {
        delete grafico_;
        return;
    }
    grafico_->setFlags(grafico_->flags() ^ Qt::FramelessWindowHint);
    grafico_->activeTheme()->setType(Q3DTheme::ThemeQt);
    grafico_->activeTheme()->setBackgroundColor(Qt::black);
    grafico_->activeTheme()->setWindowColor(Qt::black);
    grafico_->activeTheme()->setLabelTextColor(Qt::white);
    grafico_->activeTheme()->setGridEnabled(false);
    grafico_->activeTheme()->setLabelBackgroundEnabled(false);
    // The operator may not change the chart.
    grafico_->setSelectionMode(QAbstract3DGraph::SelectionNone);
    grafico_->setActiveInputHandler(nullptr);
    PoeVistaFixa(*grafico_);
    grafico_->setShadowQuality(QAbstract3DGraph::ShadowQualityNone);
    serie_ = new QSurface3DSeries(new QSurfaceDataProxy());
    serie_->setDrawMode(QSurface3DSeries::DrawSurface);
    serie_->setFlatShadingEnabled(true);
    serie_->setColorStyle(Q3DTheme::ColorStyleRangeGradient);
    grafico_->addSeries(serie_);
    // Columns and rows sit at 1..kGrade, matching the positions Carrega gives the points.
    grafico_->axisX()->setRange(1, kGrade);
    grafico_->axisZ()->setRange(1, kGrade);
    grafico_->axisY()->setLabelFormat(QStringLiteral("%.1f"));
}

Grafico3D::~Grafico3D() { delete grafico_; }

void Grafico3D::Carrega(const Sessao &sessao)
{
    if (!grafico_) return;
    // resetArray takes ownership of this array and its rows.
    auto *dados = new QSurfaceDataArray;
    dados->reserve(kGrade);
    for (int i = 0; i < kGrade; ++i) {
        auto *linha = new QSurfaceDataRow(kGrade);
        for (int j = 0; j < kGrade; ++j)
            (*linha)[j].setPosition(QVector3D(float(j + 1), float(sessao.GradeSuperficie[i][j]), float(i + 1)));
        dados->append(linha);
    }
    serie_->dataProxy()->resetArray(dados);
    RecarregaNiveis(sessao);
}

void Grafico3D::RecarregaNiveis(const Sessao &sessao)
{
    if (!grafico_) return;
    double minimo = 0, maximo = 1;
    const auto faixas = FaixasDoGrafico(sessao, minimo, maximo);
    grafico_->axisY()->setRange(float(minimo), float(maximo));
    QLinearGradient gradiente(0, 0, 0, 1);
    for (int i = 0; i < kClassesPadrao; ++i) {
        const QColor cor(faixas[i].cor.r, faixas[i].cor.g, faixas[i].cor.b);
        // Hard steps: each band one colour, as the contour levels colour it.
        const double fim = i + 1 < kClassesPadrao ? faixas[i + 1].posicao : 1.0;
        gradiente.setColorAt(faixas[i].posicao, cor);
        gradiente.setColorAt(std::max(faixas[i].posicao, fim - 1e-4), cor);
    }
    serie_->setBaseGradient(gradiente);
}

// Only changes on-screen interaction; Imagem still renders from the fixed view.
void Grafico3D::PermiteGirar()
{
    // The graph owns the handler it is given.
    if (grafico_) grafico_->setActiveInputHandler(new Q3DInputHandler(grafico_));
}

QImage Grafico3D::Imagem(int largura, int altura)
{
    if (!grafico_) return {};
    Q3DCamera *camera = grafico_->scene()->activeCamera();
    // The operator's camera is saved so the fixed view can be used for the picture.
    const float x = camera->xRotation(), y = camera->yRotation(), zoom = camera->zoomLevel();
    const QVector3D alvo = camera->target();
    PoeVistaFixa(*grafico_);
    QImage imagem = grafico_->renderToImage(0, QSize(largura, altura));
    // The operator's view back on screen.
    camera->setXRotation(x);
    camera->setYRotation(y);
    camera->setZoomLevel(zoom);
    camera->setTarget(alvo);
    // A failed render still yields a black picture of the requested size.
    if (imagem.isNull()) {
        imagem = QImage(largura, altura, QImage::Format_ARGB32);
        imagem.fill(Qt::black);
    }
    // Converted to ARGB32 whatever format the render produced.
    return imagem.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace vk::mapa
