// velscan's scan of a big file as it is opened: 3,000,000 traces x 8
// samples (816 MB), CDP-sorted (cdp every 25 traces) with record numbers
// that repeat every 96 traces, so one key comes sorted and the other not.
// The whole scan (every header read once, both indexes made), and the
// longest stretch between two calls of its progress, which is how long the
// window goes without an answer: it must stay under 100 ms. On a busy
// 8-core machine (load 13-16): with the indexes made by a comparison sort,
// 1.64 s with a longest step of 261 ms (making the index of the unsorted
// record numbers); by the radix sort, 1.3-1.6 s with steps of 50-95 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "common/su_file.hpp"
#include "velscan/engine/scan.hpp"

namespace {

constexpr int kTraces = 3000000, kNs = 8;

std::string Input() {
  static std::string path = [] {
    auto dir = std::filesystem::temp_directory_path() / "keld-bench-velscan";
    std::filesystem::create_directories(dir);
    std::string p = (dir / "huge.su").string();
    keld::SuWriter w(p);
    keld::SuTraceHeader h;
    h.ns = kNs;
    h.dt = 1000;
    std::vector<float> s(kNs, 1.0f);
    for (int i = 0; i < kTraces; ++i) {
      h.tracf = i % 96 + 1;
      h.fldr = static_cast<int32_t>((int64_t{i} * 7919) % 31250 + 1);
      h.cdp = i / 25 + 1;
      w.write(h, s.data(), kNs);
    }
    w.commit();
    return p;
  }();
  return path;
}

void VelscanScan(benchmark::State& st) {
  const std::string in = Input();
  using Clock = std::chrono::steady_clock;
  double longest_ms = 0;
  for (auto _ : st) {
    Clock::time_point last = Clock::now();
    auto scan = keld::velscan::ScanSuFile(in, [&](int64_t, int64_t) {
      const auto now = Clock::now();
      longest_ms = std::max(longest_ms, std::chrono::duration<double, std::milli>(now - last).count());
      last = now;
      return true;
    });
    if (!scan) st.SkipWithError(scan.error().c_str());
    longest_ms = std::max(longest_ms, std::chrono::duration<double, std::milli>(Clock::now() - last).count());
  }
  st.counters["longest_step_ms"] = longest_ms;
}

}  // namespace

BENCHMARK(VelscanScan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
