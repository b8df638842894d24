// Reference marks drawn over the map pictures: angle labels, dotted circle,
// pupil, keratometry zones and axes, centre cross, millimetre grid, probe
// marks. They draw on the visible picture and never touch a bare map.
#pragma once

#include "Sessao.h"

#include <QColor>
#include <QImage>

#include <array>
#include <string>
#include <vector>

namespace vk::mapa {

// Labels every 20 degrees at radius R showing the ophthalmic angle (90 at
// the top); labels on the left half sit 10 pixels further left.
void RotulosAngulo(QImage &imagem, int raio, int cx, int cy, int tamanhoFonte, QColor cor);

// One pixel every 5 degrees on a circle of radius r. The centre is wide so
// that callers can offset any int centre without overflowing.
void CirculoPontilhado(QImage &imagem, long long cx, long long cy, int raio, QColor cor);

// The pupil's ellipse at scale s; nothing when the box says no pupil
// (left and top both 0).
void DesenhaPupila(QImage &imagem, const TPupila &pupila, double escala);

// One keratometry zone as the overlay needs it.
struct ZonaEixos {
    double diametro = 3;        // mm: 3, 5 or 7
    int EixoCurvo = 0;          // ophthalmic degrees
    int EixoPlano = 0;
    bool insuficiente = false;  // its label reads "Dados Insuficiente": not drawn
};

struct OpcoesEixos {
    double FatorCorrecao = 0;   // mm per frontal-image pixel
    bool MostraValoresK = false;
    QColor CorValoresK = Qt::black;
};

// Dotted grey zone circles with long ticks on the steep axis and short ones
// on the flat axis; with MostraValoresK the powers at the tick ends. A
// correction factor of 0 or below gives no zone size: nothing is drawn.
void EixosCeratometria(QImage &imagem, int cx, int cy, const std::array<ZonaEixos, 3> &zonas, double escala,
                       const OpcoesEixos &opcoes, const TabelaPolar &tabela);

// A cross of arm `braco` that inverts the pixels under it; the centre
// pixel itself is left as it is.
void CruzCentro(QImage &imagem, int x, int y, int braco);

// Dotted millimetre grid from the picture's origin. Returns false, drawing
// nothing, when the step round(s / FatorCorrecao) is not at least 1 pixel.
bool Grade(QImage &imagem, double escala, double FatorCorrecao);

// Probe marks, one "X%Y%T" line each: the text T at (X, Y) and a small
// cross there. Lines without two "%" or with a bad number are skipped.
void DesenhaMarcas(QImage &imagem, const std::vector<std::string> &ListaMarcas, int tamanhoFonte = 7);

}  // namespace vk::mapa
