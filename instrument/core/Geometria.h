// The one geometry of the virtual instrument. Everything that renders or
// interprets an image takes its numbers from here.
//
// World frame: X to the right of the frontal image, Y up, Z from the eye
// towards the camera; the nominal corneal apex is the origin.
//  - Camera: a pinhole on the axis at Z = kDistanciaCamera, looking down -Z.
//    Its image is 640 x 480; the optical axis meets pixel (320, 240) and one
//    pixel spans kMmPorPixel millimetres in the apex plane Z = 0. That scale
//    is the correction factor (Geometria.cmake holds the same number).
//  - Placido target: a cone around the axis whose generatrix runs from
//    (rho = kConeRaioTraseiro, Z = kConeZTraseiro) at the camera end to
//    (kConeRaioFrontal, kConeZFrontal) near the eye. The camera looks
//    through the cone's rear opening (the dark centre of the image).
//  - The cone is painted with kAneisClaros bright rings on black. A target
//    point at angle theta from the axis, seen from the apex, has the band
//    coordinate q = (sin(theta / 2) - kU0) / kDeltaU; band k is [k, k + 1),
//    bright rings are the even bands 0, 2, ... 34. Equal steps of
//    sin(theta / 2) image as nearly equal steps of height on a sphere,
//    so the rings come out evenly spaced on a normal cornea.
//  - The cornea ends at the limbus (radius kRaioLimbo); beyond it the
//    sclera reflects nothing sharp.
#pragma once

namespace vk::instrumento {

inline constexpr int kLargura = 640;
inline constexpr int kAltura = 480;
inline constexpr double kEixoX = 320.0;  // image coordinate of the optical axis
inline constexpr double kEixoY = 240.0;
inline constexpr double kMmPorPixel = 0.024;
inline constexpr double kDistanciaCamera = 100.0;

inline constexpr double kConeRaioTraseiro = 5.0;
inline constexpr double kConeZTraseiro = 75.0;
inline constexpr double kConeRaioFrontal = 60.0;
inline constexpr double kConeZFrontal = 10.0;

inline constexpr int kAneisClaros = 18;
inline constexpr int kBandas = 2 * kAneisClaros;
inline constexpr double kU0 = 0.040;
inline constexpr double kDeltaU = 0.0160;

inline constexpr double kRaioLimbo = 6.0;
inline constexpr double kRaioPupila = 1.75;

// Rings the detector follows on each meridian (the 18th only closes the
// 17th). The program receives 17 points: point 0 is the pattern centre,
// carrying the directional limit of the innermost ring's power (the vertex
// has no ring of its own, and the maps read the central power there), and
// points 1 to 16 are rings 0 to 15; the 17th ring only confirms the 16th.
inline constexpr int kPontosAnel = 17;
inline constexpr int kAneisEntregues = 16;

inline constexpr double kConstanteCeratometrica = 337.5;

}  // namespace vk::instrumento
