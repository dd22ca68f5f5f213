#include "sutools/agc.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace keld::sutools {

int AgcHalfWindow(double wagc, double dt) {
  if (!(dt > 0) || !(wagc > 0)) return 0;
  const double n = std::round(wagc / dt);  // NINT: halves away from zero
  if (!(n < 2e9)) return 1000000000;
  return static_cast<int>(n) / 2;
}

namespace {

// Window sums of the samples of one run of w (the sums of q[i .. i + w - 1]
// for i = start .. end - 1): summed afresh at its first sample, then carried
// along.
void RunSums(const double* q, int start, int end, int w, double* sums) {
  double sum = 0;
  for (int j = start; j < start + w; ++j) sum += q[j];
  sums[start] = sum;
  for (int i = start + 1; i < end; ++i) {
    sum += q[i + w - 1] - q[i - 1];
    sums[i] = sum;
  }
}

// The same for four whole runs side by side: four sums that do not wait for
// each other, each added in the same order as RunSums adds it.
void FourRunSums(const double* q, int start, int w, double* sums) {
  const double* r[4] = {q + start, q + start + w, q + start + 2 * w, q + start + 3 * w};
  double* o[4] = {sums + start, sums + start + w, sums + start + 2 * w, sums + start + 3 * w};
  double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  for (int j = 0; j < w; ++j) {
    s0 += r[0][j];
    s1 += r[1][j];
    s2 += r[2][j];
    s3 += r[3][j];
  }
  o[0][0] = s0;
  o[1][0] = s1;
  o[2][0] = s2;
  o[3][0] = s3;
  for (int t = 1; t < w; ++t) {
    s0 += r[0][t + w - 1] - r[0][t - 1];
    s1 += r[1][t + w - 1] - r[1][t - 1];
    s2 += r[2][t + w - 1] - r[2][t - 1];
    s3 += r[3][t + w - 1] - r[3][t - 1];
    o[0][t] = s0;
    o[1][t] = s1;
    o[2][t] = s2;
    o[3][t] = s3;
  }
}

// Each sample divided by the RMS of its window, from the window sums; the
// window holds the samples i - h .. i + h - 1 that lie in the trace.
#if defined(__x86_64__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void Scale(float* x, const double* sums, int ns, int h) {
  for (int i = 0; i < ns; ++i) {
    const int count = std::min(ns - 1, i + h - 1) - std::max(0, i - h) + 1;
    const double s = sums[i];
    // Worked out for every sample and then kept or cleared to +0 by a mask,
    // so that the loop has no branch and becomes vector code; a window of
    // zeros gives an infinity or NaN here, which the mask drops.
    const float gained = static_cast<float>(x[i] * std::sqrt(count / s));
    const uint32_t keep = s > 0 ? 0xFFFFFFFFu : 0u;
    x[i] = std::bit_cast<float>(std::bit_cast<uint32_t>(gained) & keep);
  }
}

}  // namespace

void Agc::apply(float* x, int ns, int half) {
  if (ns <= 0) return;
  // A window wider than the trace holds the whole trace wherever it stands.
  const int h = std::clamp(half, 1, ns);
  const int w = 2 * h;
  // Squares with h zeros before and h after: the window sum of sample i is
  // the sum of sq[i .. i + w - 1] with no test for the trace ends. A float
  // squared is exact in a double.
  sq_.resize(static_cast<size_t>(ns) + w);
  double* q = sq_.data();
  std::fill(q, q + h, 0.0);
  std::fill(q + h + ns, q + ns + w, 0.0);
  for (int i = 0; i < ns; ++i) q[h + i] = static_cast<double>(x[i]) * x[i];
  sums_.resize(static_cast<size_t>(ns));
  double* sums = sums_.data();
  // Summed afresh once per window length, then carried along, so that
  // rounding left by a loud event cannot build up over a long trace. The
  // runs do not depend on each other: four at a time keep the adder busy.
  const int whole = ns / w;
  int run = 0;
  for (; run + 4 <= whole; run += 4) FourRunSums(q, run * w, w, sums);
  for (int start = run * w; start < ns; start += w) RunSums(q, start, std::min(ns, start + w), w, sums);
  Scale(x, sums, ns, h);
}

}  // namespace keld::sutools
