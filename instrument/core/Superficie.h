// Model corneas: a biconic base (sphere, conicoid or toric) with optional
// Gaussian protrusions (keratoconus, irregularities), as a height field.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vk::instrumento {

// A Gaussian protrusion towards the camera: `altura` mm at its peak,
// standard deviation `largura` mm, centred at (x, y) mm in the world frame
// (x right, y up in the frontal image; so y < 0 is inferior).
struct Bossa {
    double altura = 0;
    double largura = 1;
    double x = 0;
    double y = 0;
};

struct Superficie {
    double raio1 = 7.8;   // mm, along the meridian at `eixo`
    double raio2 = 7.8;   // mm, along the perpendicular meridian
    double eixo = 0;      // displayed degrees, counter-clockwise from +x
    double asfericidade = 0;  // conic constant Q (0 sphere, < 0 prolate)
    std::vector<Bossa> bossas;

    // Depth behind the apex plane (mm) at (x, y) and its gradient; false
    // where the surface does not exist (outside a conicoid's domain).
    bool sagita(double x, double y, double &s, double &sx, double &sy) const;
};

// Everything the virtual instrument images: the cornea, where it sits
// (decentration in mm), and the camera's imperfections.
struct Cena {
    Superficie superficie;
    double descentracaoX = 0;
    double descentracaoY = 0;
    double raioPupila = 1.75;  // mm; 0: no pupil, the iris everywhere
    double desfoque = 0.7;     // Gaussian sigma in pixels
    double ruido = 2.0;        // Gaussian sigma in grey levels
    double contraste = 150.0;  // grey levels the rings add to the background
    unsigned semente = 1;
};

// Parses "esfera:R", "conica:R,Q", "torica:R1,R2,eixo",
// "ceratocone:R,altura,largura,x,y", optionally followed by
// "+bossa:altura,largura,x,y", "+desc:dx,dy" (mm) and the camera's parts
// "+pupila:diâmetro" (mm, 0 none), "+desfoque:sigma" (px),
// "+ruido:sigma" and "+contraste:níveis" (grey levels). Numbers use ".".
std::optional<Cena> InterpretaSuperficie(const std::string &texto, std::string *erro = nullptr);

// A calibrator's reference sphere of radius `raio` mm ("." decimal): a
// polished ball with nothing behind its surface, so no pupil border
// crosses its rings. The calibration fits a straight line per ring through
// four such spheres of 7.7 to 8.9 mm; an eye's pupil border, crossing a
// different ring on each of them, would tilt those lines, and steep
// corneas far outside that range would read the tilt (a 6.5 mm cornea up
// to 0.05 D low on the rings beside its pupil).
std::string ModeloEsferaCalibracao(const std::string &raio);

// A readable one-line description ("Esfera R 7.80 mm", ...).
std::string DescreveSuperficie(const Superficie &s);

}  // namespace vk::instrumento
