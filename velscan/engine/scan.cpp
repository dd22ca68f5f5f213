#include "velscan/engine/scan.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "common/numtext.hpp"

namespace keld::velscan {

KeyIndex::KeyIndex(const std::vector<int32_t>& keys) {
  // Trace numbers in key order, file order within a key: a stable radix
  // sort, 16 bits a pass, of each key (as unsigned, its sign bit flipped)
  // packed above its trace number, so that every pass reads and writes in
  // order; linear in the trace count whatever the keys (a comparison sort
  // of 3,000,000 traces held the window a quarter of a second).
  const size_t n = keys.size();
  std::vector<uint64_t> packed(n), moved(n);
  for (size_t i = 0; i < n; ++i) packed[i] = uint64_t{static_cast<uint32_t>(keys[i]) ^ 0x80000000u} << 32 | i;
  std::vector<size_t> start(0x10001);
  for (int shift : {32, 48}) {
    std::fill(start.begin(), start.end(), 0);
    for (uint64_t p : packed) ++start[(p >> shift & 0xFFFF) + 1];
    if (std::find(start.begin(), start.end(), n) != start.end()) continue;  // one digit for all: in order
    for (size_t d = 1; d < start.size(); ++d) start[d] += start[d - 1];
    for (uint64_t p : packed) moved[start[p >> shift & 0xFFFF]++] = p;
    packed.swap(moved);
  }
  order_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    order_[i] = static_cast<int64_t>(packed[i] & 0xFFFFFFFFu);
    const auto k = static_cast<int32_t>(static_cast<uint32_t>(packed[i] >> 32) ^ 0x80000000u);
    if (i == 0 || keys_.back().key != k) keys_.push_back({k, i, 0});
    ++keys_.back().count;
  }
}

std::optional<KeyIndex::Span> KeyIndex::find(int32_t wanted) const {
  if (keys_.empty() || wanted < keys_.front().key) return std::nullopt;
  auto it = std::lower_bound(keys_.begin(), keys_.end(), wanted, [](const Entry& e, int32_t k) { return e.key < k; });
  if (it == keys_.end()) return std::nullopt;
  Span s;
  s.key = it->key;
  s.traces.assign(order_.begin() + static_cast<std::ptrdiff_t>(it->begin),
                  order_.begin() + static_cast<std::ptrdiff_t>(it->begin + it->count));
  return s;
}

int32_t KeyIndex::min_key() const { return keys_.empty() ? 0 : keys_.front().key; }
int32_t KeyIndex::max_key() const { return keys_.empty() ? 0 : keys_.back().key; }

Result<ScanInfo> ScanSuFile(const std::string& path, const ScanProgress& progress) {
  using R = Result<ScanInfo>;
  const auto stopped = [&] { return R::failure(path + ": not opened (stopped)"); };
  SuReader r;
  if (Status s = r.open(path); !s) return R::failure(s.error);
  uint8_t first[240];
  int ns = 0, dt = 0;
  if (!r.read_bytes(0, first, sizeof first)) return R::failure(r.error());
  if (std::string fault = SuStreamTraceFault(first, 1, 0, true, ns, dt); !fault.empty())
    return R::failure(path + ": " + fault);
  ScanInfo info;
  info.layout = r.layout();
  const int64_t n = r.traces();
  // The index holds a trace number in 32 bits (a file of more is over 500 GB).
  if (n > INT32_MAX)
    return R::failure(path + ": " + std::to_string(n) + " traces, more than velscan opens (" +
                      std::to_string(INT32_MAX) + ")");
  if (progress && !progress(0, n)) return stopped();
  info.cdp.resize(static_cast<size_t>(n));
  info.fldr.resize(static_cast<size_t>(n));
  int previous = 0;
  bool dropped = false;
  SuTraceHeader h;
  // One pass: each header's ns is checked as it is read.
  for (int64_t i = 0; i < n; ++i) {
    if (!r.read_header(i, h)) return R::failure(r.error());
    if (progress && i % 8192 == 8191 && !progress(i + 1, n)) return stopped();
    info.cdp[static_cast<size_t>(i)] = h.cdp;
    info.fldr[static_cast<size_t>(i)] = h.fldr;
    if (i == 0) {
      info.scalco = h.scalco;
      info.offset = h.offset;
      int32_t w;
      std::memcpy(&w, &h.d2, 4);
      info.spacing_word = w;
    }
    if (i < 3) info.tracf[i] = h.tracf;
    if (i == 11) info.nhs12 = h.nhs;
    if (i <= 200 && !dropped) {
      if (previous > h.tracf) {
        info.detected_per_record = static_cast<int>(i);
        dropped = true;
      } else {
        previous = h.tracf;
      }
    }
  }
  // A cut last trace is left out and named; a trace of another length after
  // the last whole one is refused as any other.
  if (!r.check_after_last()) return R::failure(r.error());
  info.cut = SuCutLeftOutText(path, info.layout);
  info.first_fldr = info.fldr.front();
  info.last_fldr = info.fldr.back();
  info.first_cdp = info.cdp.front();
  info.last_cdp = info.cdp.back();
  info.cdp_index = KeyIndex(info.cdp);
  if (progress && !progress(n, n)) return stopped();
  info.fldr_index = KeyIndex(info.fldr);
  if (progress && !progress(n, n)) return stopped();
  return info;
}

double ApplyScalco(double v, int16_t scalco) {
  if (scalco > 0) return v * scalco;
  if (scalco < 0) return v / -static_cast<double>(scalco);
  return v;
}

double ReceiverSpacing(int32_t word, int16_t scalco) {
  // From 1 cm (as a float holds 0.01, a hair below it) to 10 km: a word
  // outside that is an integer read as a float or the reverse, never a
  // spacing (16777216 as a float is 2.35e-38).
  auto plausible = [](double s) { return s >= 0.0099999 && s <= 10000; };
  const double whole = ApplyScalco(word, scalco);
  if (plausible(whole)) return whole;
  // A small integer read as a float is a denormal: never a spacing.
  float f;
  std::memcpy(&f, &word, 4);
  const double real = ApplyScalco(f, scalco);
  if (std::isnormal(f) && plausible(real)) return real;
  return 0;
}

int32_t MiddleKey(int32_t first, int32_t last) {
  return static_cast<int32_t>(RoundHalfEven((static_cast<double>(first) + static_cast<double>(last)) / 2));
}

}  // namespace keld::velscan
