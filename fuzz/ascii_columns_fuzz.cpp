// Arbitrary text converted as ASCII to SU converts it: read whole and in two
// pieces cut where the first byte says, it gives the same values or the same
// refusal, and so does the count of a file of it; its traces, with counts
// from its first bytes (absurd ones too) and with the count the window would
// propose, hold the values column by column or are refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "conversion/importers/columns_run.hpp"
#include "conversion/importers/records/tests/collect_traces.hpp"
#include "fuzz/scratch_file.hpp"

using namespace keld;
using namespace keld::conversion;

namespace {

void CheckTraces(const Bytes bytes, const std::vector<float>& values, const ColumnParams& p) {
  const auto traces = keld::conversion::testing::Collect(ReadColumnsRecord, bytes, std::string("f"), p);
  if (!traces) return;
  if (static_cast<int64_t>(traces->size()) != p.traces) std::abort();
  for (int t = 0; t < p.traces; ++t) {
    const std::vector<float>& s = (*traces)[static_cast<size_t>(t)].samples;
    if (static_cast<int>(s.size()) != p.ns) std::abort();
    for (int i = 0; i < p.ns; ++i)
      if (std::memcmp(&s[static_cast<size_t>(i)], &values[static_cast<size_t>(int64_t{i} * p.traces + t)],
                      sizeof(float)) != 0)
        std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<float> whole;
  ColumnValues all(&whole);
  Status ws = all.feed(text);
  if (ws) ws = all.end();
  const size_t cut = size ? data[0] % (size + 1) : 0;
  std::vector<float> pieces;
  ColumnValues reader(&pieces);
  Status s = reader.feed(text.substr(0, cut));
  if (s) s = reader.feed(text.substr(cut));
  if (s) s = reader.end();
  if (s.ok() != ws.ok() || s.error != ws.error || pieces.size() != whole.size() ||
      (!pieces.empty() && std::memcmp(pieces.data(), whole.data(), pieces.size() * sizeof(float)) != 0))
    std::abort();
  const fuzzing::MemoryFile memory(data, size);
  const ColumnCount counted = CountColumns(memory.path());
  if (counted.error.has_value() == ws.ok() || (ws && counted.values != static_cast<int64_t>(whole.size())))
    std::abort();
  if (!ws) return 0;
  const Bytes bytes(data, size);
  int32_t v[2] = {};
  if (size) std::memcpy(v, data, std::min(size, sizeof v));
  CheckTraces(bytes, whole, {v[0], v[1], 1, true});
  for (int ns : {1, 3, 512}) {
    const int64_t traces = ColumnTraces(static_cast<int64_t>(whole.size()), ns);
    if (traces > 0 && traces <= 32767) CheckTraces(bytes, whole, {ns, static_cast<int>(traces), 1, true});
  }
  return 0;
}
