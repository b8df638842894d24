// Robust statistics shared by the detection and the processing.
#pragma once

#include <algorithm>
#include <vector>

namespace vk::instrumento {

// Median absolute deviation to sigma, for normal noise.
inline constexpr double kMadParaDesvio = 1.4826;

// The upper median (0 for none).
template <typename T>
double Mediana(std::vector<T> v)
{
    if (v.empty()) return 0;
    const auto meio = v.begin() + v.size() / 2;
    std::nth_element(v.begin(), meio, v.end());
    return *meio;
}

}  // namespace vk::instrumento
