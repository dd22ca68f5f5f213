// The hyperbola's points against the two-way time of a horizontal reflector.
#include "korvan/engine/hyperbola.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace keld::korvan {
namespace {

HyperbolaInputs Inputs(double spacing, double depth, double velocity, double shot, int receivers,
                       int freq = 1000) {
  HyperbolaInputs in;
  in.spacing = spacing;
  in.depth = depth;
  in.velocity = velocity;
  in.shot = shot;
  in.frequency = freq;
  in.x0 = 1000;  // the first trace's column starts at 1000
  in.receivers = receivers;
  return in;
}

TEST(Hyperbola, TwoWayTime) {
  EXPECT_DOUBLE_EQ(TwoWayTimeMs(0, 10, 1000), 20);
  EXPECT_NEAR(TwoWayTimeMs(20, 10, 1000), 2 * std::sqrt(200.0), 1e-12);  // 28.28 ms
  EXPECT_DOUBLE_EQ(TwoWayTimeMs(30, 0, 1500), 20);
}

TEST(Hyperbola, ShotAtTheFirstReceiver) {
  auto pts = HyperbolaPoints(Inputs(5, 10, 1000, 0, 6));
  ASSERT_EQ(pts.size(), 6u);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(pts[k].column, k);
    EXPECT_DOUBLE_EQ(pts[k].h, 5.0 * k);
    EXPECT_DOUBLE_EQ(pts[k].x, 1000 + 1000 * k + 500);  // on the trace's zero line
    EXPECT_EQ(pts[k].starts_run, k == 0);
    double t = 2 * std::sqrt(std::pow(5.0 * k / 2, 2) + 100) / 1000 * 1000;
    EXPECT_NEAR(pts[k].y, t * 1000 / 1000, 1e-9) << k;
  }
  EXPECT_DOUBLE_EQ(pts[0].y, 20);            // row 20 at 1000 Hz
  EXPECT_NEAR(pts[4].y, 28.2842712, 1e-6);   // h = 20 m
  // At 2000 Hz every row doubles.
  auto fast = HyperbolaPoints(Inputs(5, 10, 1000, 0, 6, 2000));
  EXPECT_DOUBLE_EQ(fast[0].y, 40);
}

TEST(Hyperbola, ShotBeforeTheSpread) {
  auto pts = HyperbolaPoints(Inputs(5, 10, 1000, -10, 4));
  ASSERT_EQ(pts.size(), 4u);
  EXPECT_DOUBLE_EQ(pts[0].h, 10);
  EXPECT_DOUBLE_EQ(pts[3].h, 25);
  EXPECT_DOUBLE_EQ(pts[0].y, TwoWayTimeMs(10, 10, 1000));
}

// 24 receivers 10 m apart, V 1000 m/s, rows at 1000 Hz (a row is a ms).
// Times worked by hand from the shot-receiver distance h:
// t = 2 sqrt((h / 2)^2 + D^2) / V.
TEST(Hyperbola, EveryReceiverAtItsTrueDistanceWhereverTheShotIs) {
  const struct {
    const char* where;
    double shot, depth;
    int first;  // receiver of the first trace drawn: a zoom to traces 20-24
    std::vector<std::pair<int, double>> ms;  // of traces among those drawn, from 1
  } rows[] = {
      {"10 m before the spread: traces 1, 24 at h 10, 240", -10, 100, 0, {{1, 200.2498}, {24, 312.4100}}},
      {"midway between 20 and 30 m: traces 1, 3, 4, 24 at h 25, 5, 5, 205", 25, 100, 0,
       {{1, 201.5564}, {3, 200.0625}, {4, 200.0625}, {24, 286.4001}}},
      {"midway, traces 20-24 drawn: trace 24 at h 205", 25, 100, 19, {{5, 286.4001}}},
      {"a spacing past the last receiver: traces 1, 20, 24 at h 240, 50, 10", 240, 20, 0,
       {{1, 243.3105}, {20, 64.0312}, {24, 41.2311}}},
  };
  for (const auto& r : rows) {
    HyperbolaInputs in = Inputs(10, r.depth, 1000, r.shot, 24 - r.first);
    in.first_receiver = r.first;
    const auto pts = HyperbolaPoints(in);
    ASSERT_EQ(pts.size(), static_cast<size_t>(24 - r.first)) << r.where;
    for (const auto& [trace, ms] : r.ms) {
      SCOPED_TRACE(std::string(r.where) + ", trace " + std::to_string(trace));
      auto p = std::find_if(pts.begin(), pts.end(), [&](const HyperbolaPoint& q) { return q.column == trace - 1; });
      ASSERT_NE(p, pts.end());
      EXPECT_NEAR(p->y, ms, 1e-4);
      EXPECT_DOUBLE_EQ(p->x, 1000 + 1000 * (trace - 1) + 500);
    }
  }
}

// Each run starts at the receiver nearest the shot, as a dot (*), and goes
// out to its end of the spread.
TEST(Hyperbola, RunsGoOutFromTheShot) {
  auto order = [](double shot) {
    std::string o;
    for (const auto& p : HyperbolaPoints(Inputs(5, 10, 1000, shot, 6)))
      o += (p.starts_run ? "*" : "") + std::to_string(p.column);
    return o;
  };
  EXPECT_EQ(order(-10), "*012345");
  EXPECT_EQ(order(12), "*210*345");  // the receivers at 10, 5, 0 m, then 15 to 25 m
  EXPECT_EQ(order(10), "*10*2345");  // on a receiver: it starts the run after the shot
  EXPECT_EQ(order(100), "*543210");
}

TEST(Hyperbola, NothingWithoutSpacingVelocityOrTraces) {
  EXPECT_TRUE(HyperbolaPoints(Inputs(0, 10, 1000, 0, 6)).empty());
  EXPECT_TRUE(HyperbolaPoints(Inputs(5, 10, 0, 0, 6)).empty());
  EXPECT_TRUE(HyperbolaPoints(Inputs(5, 10, -100, 12, 6)).empty());
  EXPECT_TRUE(HyperbolaPoints(Inputs(0, 10, 1000, 12, 6)).empty());
  EXPECT_TRUE(HyperbolaPoints(Inputs(5, 10, 1000, 0, 0)).empty());
  EXPECT_TRUE(HyperbolaPoints(Inputs(5, 10, 1000, 0, 6, 0)).empty());
}

}  // namespace
}  // namespace keld::korvan
