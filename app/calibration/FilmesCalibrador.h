// The six calibrator movies: the calibrator seen from the front, turned by
// a quarter from one sphere to the next (or back). The sphere at the top
// is the one in front of the camera.
#pragma once

#include <QImage>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vk {

inline constexpr int kLarguraCalibrador = 245;
inline constexpr int kAlturaCalibrador = 317;

// Where the overlays of the four positions lie on the picture (top, right,
// bottom, left): the centre of each sphere.
inline constexpr std::array<std::array<int, 2>, 4> kPosicoesEsferas = {
    {{122, 78}, {194, 150}, {122, 222}, {50, 150}}};

// The calibrator with sphere `topo` at the top, turned on by `fracao` of a
// quarter turn towards the next sphere (negative: towards the one before).
QImage DesenhaCalibrador(int topo, double fracao);

// The frames of the move from sphere `de` to sphere `para` (next to each other).
std::vector<QImage> QuadrosMovimento(int de, int para);

// Writes "cbr_mov1.dat" ... "cbr_mov3_ant.dat" into `pasta`; the reason on failure.
std::optional<std::string> GravaFilmesCalibrador(const std::filesystem::path &pasta);

}  // namespace vk
