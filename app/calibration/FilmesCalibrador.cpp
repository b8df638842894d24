/*
 * Draws the calibrator disc with its four spheres and renders the six quarter-turn movies the
 * calibration dialog plays. DesenhaCalibrador paints one position, where the fraction of a quarter
 * turn comes from QuadrosMovimento's eased sequence. GravaFilmesCalibrador encodes each sequence
 * with CodificaGif and replaces the file under the names EstadoCalibracao loads.
 */
#include "FilmesCalibrador.h"

#include "Arquivos.h"
#include "FilmeGif.h"

#include <QPainter>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace vk {

namespace {

constexpr int kQuadros = 14;
constexpr int kCentesimosPorQuadro = 7;  // the turn ends before the dialog's 1200 ms
// These radii match the texts TextoRaio gives, and they are drawn at 2.7 px per mm, so sphere 4 is
// about 24 px across.
constexpr double kRaiosMm[4] = {7.73, 8.05, 8.34, 8.91};

}  // namespace

QImage DesenhaCalibrador(int topo, double fracao)
{
    QImage img(kLarguraCalibrador, kAlturaCalibrador, QImage::Format_RGB32);
    // The dark grey falls into the GIF's grey ramp rather than the colour cube.
    img.fill(QColor(40, 40, 40));  // greys: the movie palette holds 40 of them
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centro(122, 150);

    // Stand and body of the calibrator.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(72, 72, 72));
    p.drawRoundedRect(QRectF(92, 240, 61, 70), 6, 6);
    QRadialGradient corpo(centro, 110, centro - QPointF(30, 30));
    corpo.setColorAt(0, QColor(156, 156, 156));
    corpo.setColorAt(1, QColor(90, 90, 90));
    p.setBrush(corpo);
    p.setPen(QPen(QColor(30, 30, 34), 2));
    p.drawEllipse(centro, 108, 108);
    p.setBrush(QColor(60, 60, 60));
    p.drawEllipse(centro, 14, 14);

    // Sphere s sits (topo - s) quarters clockwise from the top.
    for (int s = 1; s <= 4; ++s) {
        // With topo 2 and fraction 0, sphere 2 sits at the top, sphere 1 on the right, sphere 3 on
        // the left and sphere 4 at the bottom. This matches the dialog's overlay positions for
        // antes(e, k).
        const double quartos = (topo - s) + fracao;
        const double angulo = quartos * std::numbers::pi / 2;
        // Image y grows downwards, so −cos puts angle 0 above the centre.
        const QPointF posicao = centro + QPointF(72 * std::sin(angulo), -72 * std::cos(angulo));
        const double raio = 2.7 * kRaiosMm[s - 1];
        p.setPen(QPen(QColor(20, 20, 24), 1.5));
        p.setBrush(QColor(52, 52, 52));
        p.drawEllipse(posicao, raio + 5, raio + 5);
        QRadialGradient brilho(posicao - QPointF(raio / 3, raio / 3), raio * 1.3);
        brilho.setColorAt(0, QColor(255, 255, 255));
        brilho.setColorAt(0.25, QColor(120, 170, 220));
        brilho.setColorAt(1, QColor(20, 40, 80));
        p.setPen(Qt::NoPen);
        p.setBrush(brilho);
        p.drawEllipse(posicao, raio, raio);
        // The sphere's number as dots beside it, pointing outwards.
        const QPointF fora(std::sin(angulo), -std::cos(angulo));
        // The dots are centred on the spoke, 7 px apart. Sphere 3 gets offsets −7, 0 and 7.
        const QPointF lado(fora.y(), -fora.x());
        p.setBrush(QColor(250, 220, 90));
        for (int k = 0; k < s; ++k) {
            const QPointF ponto = centro + fora * (72 + raio + 10) + lado * ((k - (s - 1) / 2.0) * 7);
            p.drawEllipse(ponto, 2.4, 2.4);
        }
    }
    return img;
}

std::vector<QImage> QuadrosMovimento(int de, int para)
{
    std::vector<QImage> quadros;
    // The sign sets whether the disc turns clockwise or counter-clockwise.
    const double sentido = para > de ? 1 : -1;
    for (int q = 0; q <= kQuadros; ++q) {
        // Eased: the turn starts and ends slowly, as a hand turns it.
        const double t = q / static_cast<double>(kQuadros);
        // The eased fraction is 0 at frame 0, 0.5 at frame 7 and 1 at frame 14. Those 15 frames at
        // 70 ms give 1050 ms.
        const double suave = (1 - std::cos(t * std::numbers::pi)) / 2;
        // Every frame is drawn from `de`. At fraction ±1 sphere `para` reaches the top, since (1 −
        // 2) + 1 = 0 for de 1 and para 2.
        quadros.push_back(DesenhaCalibrador(de, sentido * suave));
    }
    return quadros;
}

std::optional<std::string> GravaFilmesCalibrador(const std::filesystem::path &pasta)
{
    struct Filme {
        const char *nome;
        int de, para;
    };
    // Each name pairs with the movie choice in EstadoCalibracao::SelecionaEsfera. The "_ant" files
    // turn from n + 1 back to n.
    const Filme filmes[] = {{"cbr_mov1.dat", 1, 2},     {"cbr_mov2.dat", 2, 3},     {"cbr_mov3.dat", 3, 4},
                            {"cbr_mov1_ant.dat", 2, 1}, {"cbr_mov2_ant.dat", 3, 2}, {"cbr_mov3_ant.dat", 4, 3}};
    for (const Filme &f : filmes) {
        const QByteArray gif = CodificaGif(QuadrosMovimento(f.de, f.para), kCentesimosPorQuadro);
        // The first failure stops the loop, and files already replaced stay replaced.
        if (auto falha = SubstituiArquivo(pasta / f.nome, std::string_view(gif.constData(), gif.size())))
            return (pasta / f.nome).string() + ": " + falha->motivo;
    }
    return std::nullopt;
}

}  // namespace vk
