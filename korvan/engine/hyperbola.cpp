#include "korvan/engine/hyperbola.hpp"

#include <cmath>

namespace keld::korvan {

double TwoWayTimeMs(double h, double depth, double velocity) {
  const double path = 2.0 * std::sqrt((h / 2) * (h / 2) + depth * depth);
  return path / velocity * 1000;
}

std::vector<HyperbolaPoint> HyperbolaPoints(const HyperbolaInputs& in) {
  std::vector<HyperbolaPoint> pts;
  if (!(in.spacing > 0) || !(in.velocity > 0) || !(in.frequency > 0) || in.receivers <= 0)
    return pts;
  // Distance of column k's receiver from the first receiver.
  auto position = [&](int32_t k) { return (static_cast<double>(in.first_receiver) + k) * in.spacing; };
  auto add = [&](int32_t column, bool first) {
    HyperbolaPoint p;
    p.column = column;
    p.h = std::abs(position(column) - in.shot);
    // Each receiver sits on its trace's zero line, in the middle of its column.
    p.x = in.x0 + in.column * column + in.column / 2;
    p.y = TwoWayTimeMs(p.h, in.depth, in.velocity) * in.frequency / 1000;
    p.starts_run = first;
    pts.push_back(p);
  };
  const int32_t last = in.receivers - 1;
  int32_t split = 0;  // the columns before it hold the receivers before the shot
  while (split <= last && position(split) < in.shot) ++split;
  for (int32_t k = split - 1; k >= 0; --k) add(k, k == split - 1);
  for (int32_t k = split; k <= last; ++k) add(k, k == split);
  return pts;
}

}  // namespace keld::korvan
