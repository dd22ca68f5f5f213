/*
 * Tests of the band-pass pieces: BandpassResponse's sine-squared shape between corners,
 * MakeBandpassSpec's refusals, the FFT sizes and padding, and BandpassFilter on synthetic traces.
 * The filter tests build sums of sines with Sines, filter them, and measure what is left with
 * Measure. Measurements are taken away from the trace ends over a whole number of periods of each
 * tone, so end effects and leakage between tones stay out of the result.
 */
#include "sutools/bandpass.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <vector>

namespace keld::sutools {
namespace {

constexpr double kPi = std::numbers::pi;

// Builds a spec and fails the test when MakeBandpassSpec refuses it. An empty amps stands for the
// default amplitudes.
BandpassSpec Spec(std::vector<double> f, std::vector<double> amps = {}) {
  auto s = MakeBandpassSpec(f, amps);
  EXPECT_TRUE(s.ok()) << s.error();
  return *s;
}

// Amplitude and phase of the sine at `freq` in x[from, to), by projection on
// sine and cosine over a whole number of periods.
struct Tone {
  double amp, phase;
};
// For x = A sin(w + p), the sine sum comes to about A cos p and the cosine sum to A sin p once
// scaled by 2 / N. hypot then gives A, and atan2(b, a) gives p.
Tone Measure(const std::vector<float>& x, double dt, double freq, int from, int to) {
  double a = 0, b = 0;
  for (int i = from; i < to; ++i) {
    double w = 2 * kPi * freq * i * dt;
    a += x[static_cast<size_t>(i)] * std::sin(w);
    b += x[static_cast<size_t>(i)] * std::cos(w);
  }
  a *= 2.0 / (to - from);
  b *= 2.0 / (to - from);
  return {std::hypot(a, b), std::atan2(b, a)};
}

// ns samples at dt of a sum of sines.
struct Sine {
  double freq, amp = 1, phase = 0;
};
// Samples are taken at i * dt from 0, the same time base Measure projects on, so a phase given
// here comes back out of Measure.
std::vector<float> Sines(int ns, double dt, std::initializer_list<Sine> sines) {
  std::vector<float> x(static_cast<size_t>(ns));
  for (int i = 0; i < ns; ++i) {
    double v = 0;
    for (const Sine& s : sines) v += s.amp * std::sin(2 * kPi * s.freq * i * dt + s.phase);
    x[static_cast<size_t>(i)] = static_cast<float>(v);
  }
  return x;
}

TEST(BandpassResponse, ShapeOfTheDefaultBand) {
  auto s = Spec({10, 20, 60, 80});
  EXPECT_EQ(BandpassResponse(s, 0), 0);
  EXPECT_EQ(BandpassResponse(s, 9.99), 0);
  EXPECT_NEAR(BandpassResponse(s, 10), 0, 1e-12);
  EXPECT_NEAR(BandpassResponse(s, 15), 0.5, 1e-12);          // sin^2(pi/4)
  // 12.5 Hz is a quarter of the way from 10 to 20 Hz, so the response is sin^2(pi/2 * 0.25) =
  // sin^2(pi/8).
  EXPECT_NEAR(BandpassResponse(s, 12.5), std::pow(std::sin(kPi / 8), 2), 1e-12);
  EXPECT_EQ(BandpassResponse(s, 20), 1);
  EXPECT_EQ(BandpassResponse(s, 40), 1);
  EXPECT_EQ(BandpassResponse(s, 60), 1);
  EXPECT_NEAR(BandpassResponse(s, 70), 0.5, 1e-12);
  // 75 Hz is three quarters of the way from 60 to 80 Hz, so the taper is cos^2(pi/2 * 0.75) =
  // cos^2(3pi/8).
  EXPECT_NEAR(BandpassResponse(s, 75), std::pow(std::cos(kPi / 4 * 1.5), 2), 1e-12);
  EXPECT_EQ(BandpassResponse(s, 80), 0);
  EXPECT_EQ(BandpassResponse(s, 1e6), 0);
}

TEST(BandpassResponse, AmplitudesAtTheCornersAndConstantOutside) {
  auto s = Spec({10, 20, 60, 80}, {0.5, 1, 2, 0.25});
  EXPECT_EQ(BandpassResponse(s, 0), 0.5);
  EXPECT_EQ(BandpassResponse(s, 10), 0.5);
  // Between corners the amplitude moves from one value to the next along the same curve. At 15 Hz
  // it is 0.5 + (1 - 0.5) * 0.5 = 0.75; at 70 Hz it is 2 + (0.25 - 2) * 0.5 = 1.125.
  EXPECT_NEAR(BandpassResponse(s, 15), 0.75, 1e-12);
  EXPECT_EQ(BandpassResponse(s, 20), 1);
  EXPECT_NEAR(BandpassResponse(s, 40), 1.5, 1e-12);  // sine-squared between f2 and f3 too
  EXPECT_EQ(BandpassResponse(s, 60), 2);
  EXPECT_NEAR(BandpassResponse(s, 70), 1.125, 1e-12);
  EXPECT_EQ(BandpassResponse(s, 80), 0.25);
  EXPECT_EQ(BandpassResponse(s, 500), 0.25);
}

TEST(BandpassResponse, EqualCornersMakeAStep) {
  // With equal corners the taper has no width, and each corner frequency takes the amplitude of
  // the side above it: 10 Hz gives 1 and 60 Hz gives 0.
  auto s = Spec({10, 10, 60, 60});
  EXPECT_EQ(BandpassResponse(s, 9.999), 0);
  EXPECT_EQ(BandpassResponse(s, 10), 1);
  EXPECT_EQ(BandpassResponse(s, 59.999), 1);
  EXPECT_EQ(BandpassResponse(s, 60), 0);
}

TEST(BandpassSpec, RefusesBadLists) {
  // Three corners, five corners, three amplitudes for four corners, and corners that go down are
  // each refused.
  EXPECT_FALSE(MakeBandpassSpec({10, 20, 60}, {}).ok());
  EXPECT_FALSE(MakeBandpassSpec({10, 20, 60, 80, 90}, {}).ok());
  EXPECT_FALSE(MakeBandpassSpec({10, 20, 60, 80}, {0, 1, 1}).ok());
  auto down = MakeBandpassSpec({10, 30, 20, 80}, {});
  ASSERT_FALSE(down.ok());
  EXPECT_NE(down.error().find("must not decrease"), std::string::npos);
}

TEST(FftSize, FriendlyAndPadded) {
  // Each expected size is at least n and a product of small primes, for example 97 becomes 120 =
  // 2^3 * 3 * 5.
  EXPECT_EQ(FftFriendlySize(1), 1);
  EXPECT_EQ(FftFriendlySize(7), 8);
  EXPECT_EQ(FftFriendlySize(2), 2);
  EXPECT_EQ(FftFriendlySize(1500), 1536);  // 3 * 2^9
  EXPECT_EQ(FftFriendlySize(1536), 1536);
  EXPECT_EQ(FftFriendlySize(1537), 1920);  // 15 * 2^7
  EXPECT_EQ(FftFriendlySize(97), 120);
  EXPECT_EQ(FftFriendlySize(1100), 1280);  // 5 * 2^8
  // The expected padded lengths are the friendly size of at least 1.5 * ns: 1000 gives 1500 and
  // then 1536, 1025 gives 1537.5 and then 1920, and 1 gives 1.5 and then 2.
  EXPECT_EQ(PaddedLength(1000), 1536);
  EXPECT_EQ(PaddedLength(1024), 1536);
  EXPECT_EQ(PaddedLength(1025), 1920);
  EXPECT_EQ(PaddedLength(1), 2);
  // Over a sweep of sizes, the friendly size is never below n and never more than a quarter above
  // it plus one.
  for (int n = 2; n < 100000; n += 97) {
    int m = FftFriendlySize(n);
    EXPECT_GE(m, n);
    EXPECT_LE(m, n * 1.25 + 1);
  }
  for (int ns = 1; ns < 3000; ns += 37) EXPECT_GE(PaddedLength(ns), 1.5 * ns) << ns;
}

TEST(BandpassFilter, KeepsThePassbandToneAndRemovesTheOthers) {
  const double dt = 0.001;
  const int ns = 4000;
  // The 5 Hz and 200 Hz tones lie outside the 10-80 Hz band. The 30 Hz tone sits in its flat part,
  // with a phase of 0.3 that must come back unchanged.
  std::vector<float> x = Sines(ns, dt, {{5}, {30, 1, 0.3}, {200}});
  BandpassFilter f(Spec({10, 20, 60, 80}));
  ASSERT_TRUE(f.apply(x.data(), ns, dt).ok());
  // Away from the ends: 1 s to 3 s, a whole number of periods of each tone.
  Tone t30 = Measure(x, dt, 30, 1000, 3000);
  EXPECT_NEAR(t30.amp, 1.0, 0.01);
  EXPECT_NEAR(t30.phase, 0.3, 0.01);
  EXPECT_LT(Measure(x, dt, 5, 1000, 3000).amp, 0.01);
  EXPECT_LT(Measure(x, dt, 200, 1000, 3000).amp, 0.01);
  // Sample by sample, too: what is left is the 30 Hz tone.
  double worst = 0;
  for (int i = 1000; i < 3000; ++i)
    worst = std::max(worst, std::fabs(x[static_cast<size_t>(i)] - std::sin(2 * kPi * 30 * i * dt + 0.3)));
  EXPECT_LT(worst, 0.02);
}

TEST(BandpassFilter, IsZeroPhase) {
  // A spike in the middle comes out symmetric about the same sample.
  const int ns = 501;
  std::vector<float> x(ns, 0.0f);
  x[250] = 1.0f;
  BandpassFilter f(Spec({10, 20, 60, 80}));
  ASSERT_TRUE(f.apply(x.data(), ns, 0.001).ok());
  // The largest sample must stay at the spike, and the samples k either side of it must match.
  int peak = 0;
  for (int i = 0; i < ns; ++i)
    if (x[static_cast<size_t>(i)] > x[static_cast<size_t>(peak)]) peak = i;
  EXPECT_EQ(peak, 250);
  for (int k = 1; k < 200; ++k) EXPECT_NEAR(x[static_cast<size_t>(250 - k)], x[static_cast<size_t>(250 + k)], 1e-5) << k;
}

TEST(BandpassFilter, PaddingStopsWrapAround) {
  // A spike at the very end must not leak onto the start of the trace.
  const int ns = 1000;
  // ns 1000 pads to 1536, leaving 536 zeros after the spike. The first 100 samples must stay near
  // zero.
  std::vector<float> x(ns, 0.0f);
  x[ns - 1] = 1.0f;
  BandpassFilter f(Spec({10, 20, 60, 80}));
  ASSERT_TRUE(f.apply(x.data(), ns, 0.001).ok());
  EXPECT_EQ(f.padded_length(), 1536);
  double head = 0;
  for (int i = 0; i < 100; ++i) head = std::max(head, std::fabs(double(x[static_cast<size_t>(i)])));
  EXPECT_LT(head, 1e-4);
}

TEST(BandpassFilter, AllPassLeavesTheTrace) {
  std::vector<float> x = {1, -2, 3, 0.5f, 0, 7, -1};
  auto orig = x;
  // Corners 0, 0, 1e9, 1e9 give a response of 1 from 0 Hz up to 1e9 Hz, so the trace must come
  // back as it went in.
  BandpassFilter f(Spec({0, 0, 1e9, 1e9}));
  ASSERT_TRUE(f.apply(x.data(), static_cast<int>(x.size()), 0.004).ok());
  for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], orig[i], 1e-5);
}

TEST(BandpassFilter, CornersAboveNyquistAreEvaluated) {
  // dt 4 ms: Nyquist 125 Hz; a band 10-20-200-300 passes 50 Hz untouched.
  const double dt = 0.004;
  const int ns = 1000;
  std::vector<float> x(ns);
  for (int i = 0; i < ns; ++i) x[static_cast<size_t>(i)] = static_cast<float>(std::sin(2 * kPi * 50 * i * dt));
  BandpassFilter f(Spec({10, 20, 200, 300}));
  ASSERT_TRUE(f.apply(x.data(), ns, dt).ok());
  // 250 to 750 samples at 4 ms is 2 s, or 100 periods of 50 Hz. The response there is 1 even
  // though the upper corners lie past 125 Hz.
  EXPECT_NEAR(Measure(x, dt, 50, 250, 750).amp, 1.0, 0.01);
}

TEST(BandpassFilter, BandStopKeepsBothSides) {
  // dt 4 ms, Nyquist 125 Hz; amps 1,0,0,1 at 20-30-90-100 Hz: gain 1 up to
  // 20 Hz and from 100 Hz, 0 from 30 to 90 Hz. The passed bins are two runs,
  // one low and one near Nyquist, each with its own response.
  const double dt = 0.004;
  const int ns = 1000;
  std::vector<float> x = Sines(ns, dt, {{10}, {60}, {110, 0.5}});
  // Amplitudes 1, 0, 0, 1 invert the band. 10 Hz lies below f1 and 110 Hz above f4, so both keep
  // gain 1, while 60 Hz sits in the zero stretch.
  BandpassFilter f(Spec({20, 30, 90, 100}, {1, 0, 0, 1}));
  ASSERT_TRUE(f.apply(x.data(), ns, dt).ok());
  EXPECT_NEAR(Measure(x, dt, 10, 250, 750).amp, 1.0, 0.01);
  EXPECT_NEAR(Measure(x, dt, 110, 250, 750).amp, 0.5, 0.01);
  EXPECT_LT(Measure(x, dt, 60, 250, 750).amp, 0.01);
}

TEST(BandpassFilter, NewShapesArePlannedAgain) {
  BandpassFilter f(Spec({10, 20, 60, 80}));
  // padded_length must follow each shape as it changes, including a return to an earlier size
  // after a larger one, and to 37.
  for (int ns : {100, 1000, 100, 37}) {
    for (double dt : {0.001, 0.002}) {
      std::vector<float> x(static_cast<size_t>(ns));
      for (int i = 0; i < ns; ++i) x[static_cast<size_t>(i)] = static_cast<float>(std::sin(2 * kPi * 40 * i * dt));
      ASSERT_TRUE(f.apply(x.data(), ns, dt).ok());
      EXPECT_EQ(f.padded_length(), PaddedLength(ns));
      // Only the longer traces are measured. At ns 1000, ns/4 to 3ns/4 is 500 samples: 20 periods
      // of 40 Hz at 1 ms, or 40 periods at 2 ms.
      if (ns >= 1000) {
        EXPECT_NEAR(Measure(x, dt, 40, ns / 4, 3 * ns / 4).amp, 1.0, 0.02);
      }
    }
  }
  std::vector<float> x(10);
  // A zero dt and a zero sample count must each give a status that is not ok.
  EXPECT_FALSE(f.apply(x.data(), 10, 0).ok());
  EXPECT_FALSE(f.apply(x.data(), 0, 0.001).ok());
}

}  // namespace
}  // namespace keld::sutools
