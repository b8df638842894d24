// Animated GIF writing, for the calibrator movies the calibration plays.
#pragma once

#include <QByteArray>
#include <QImage>

#include <vector>

namespace vk {

// The frames (all of the first frame's size) as a GIF that plays once,
// `centesimos` hundredths of a second per frame. Colours are taken to a
// fixed palette of 216 colours and 40 greys.
QByteArray CodificaGif(const std::vector<QImage> &quadros, int centesimos);

}  // namespace vk
