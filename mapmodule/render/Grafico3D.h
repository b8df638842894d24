// The 3D page's surface: the session's 50 x 50 grid as a surface whose
// bands follow the 15 standard levels in the standard palette, and its
// 640 x 480 picture for the report. Needs OpenGL (a real or virtual X
// display); without it (Qt's offscreen platform, a remote session without
// GLX) there is no chart, and the map page says so.
#pragma once

#include "Sessao.h"

#include <QImage>
#include <QPointer>
#include <QtDataVisualization/Q3DSurface>

#include <array>
#include <memory>

class QSurface3DSeries;

namespace vk::mapa {

class Grafico3D {
public:
    Grafico3D();
    ~Grafico3D();
    Grafico3D(const Grafico3D &) = delete;
    Grafico3D &operator=(const Grafico3D &) = delete;

    // The surface data and the bands (CarregaGrafico3D).
    void Carrega(const Sessao &sessao);
    // The bands only, after a scale change (RecarregaNiveis3D).
    void RecarregaNiveis(const Sessao &sessao);
    // The chart drawn into a 640 x 480 picture, always from the fixed view
    // of the report, however the operator has turned it on screen.
    QImage Imagem(int largura = 640, int altura = 480);

    // On screen the mouse turns (right button drag) and zooms (wheel) the
    // chart; without this the chart keeps its fixed view.
    void PermiteGirar();

    // The window the map page embeds; owned by this object until a widget
    // container takes it. Null where the computer offers no OpenGL.
    Q3DSurface *Janela() const { return grafico_; }
    bool Disponivel() const { return grafico_ != nullptr; }

private:
    QPointer<Q3DSurface> grafico_;  // a widget container may take and delete it
    QSurface3DSeries *serie_ = nullptr;
};

// The 15 colour stops of the bands: position of each level within the
// vertical range and its colour. The range runs from one step below the
// first level to one step above the last.
struct FaixaCor {
    double posicao;
    CorRGB cor;
};
std::array<FaixaCor, kClassesPadrao> FaixasDoGrafico(const Sessao &sessao, double &minimo, double &maximo);

}  // namespace vk::mapa
