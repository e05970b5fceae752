// The plotter's unit of length, and the circle's constant.
#pragma once

#include <numbers>

namespace prep {

constexpr double kPi = std::numbers::pi;
// Plotter units in a millimetre: one is 0.025 mm.
constexpr double kUnitsPerMm = 40;

}  // namespace prep
