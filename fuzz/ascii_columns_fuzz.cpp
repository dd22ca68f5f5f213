// Arbitrary text taken as comma-separated columns, converted with the trace
// count the ASCII window would propose for a few sample counts; read whole
// and in two pieces cut where the first byte says, it gives the same values
// or the same refusal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "conversion/importers/ascii_columns.hpp"

using namespace keld;
using namespace keld::conversion;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto values = ReadColumnValues(text);
  const size_t cut = size ? data[0] % (size + 1) : 0;
  std::vector<float> pieces;
  ColumnValues reader(&pieces);
  Status s = reader.feed(text.substr(0, cut));
  if (s) s = reader.feed(text.substr(cut));
  if (s) s = reader.end();
  if (s.ok() != values.ok() || s.error != values.error()) std::abort();
  if (!values) return 0;
  if (pieces.size() != values->size() ||
      (!pieces.empty() && std::memcmp(pieces.data(), values->data(), pieces.size() * sizeof(float)) != 0))
    std::abort();
  for (int ns : {1, 3, 512}) {
    const int64_t traces = ColumnTraces(static_cast<int64_t>(values->size()), ns);
    if (traces > 0 && traces <= 32767) (void)ImportColumns(*values, {ns, static_cast<int>(traces), 1, true});
  }
  return 0;
}
