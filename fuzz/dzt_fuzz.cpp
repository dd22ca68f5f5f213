// Arbitrary bytes taken as a GSSI DZT file: the header, then the text of
// every channel and what a cut last scan leaves out, never reading outside
// the bytes; the header from the file's first bytes and its length as from
// the whole.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "conversion/rtoaw/dzt.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  auto h = keld::rtoaw::ReadDztHeader(bytes);
  // The header read from the first 1024 bytes and the length says the same.
  auto front = keld::rtoaw::ReadDztHeader(bytes.first(std::min<size_t>(size, 1024)), static_cast<int64_t>(size));
  if (front.ok() != h.ok() || (h && (front->scans != h->scans || front->cut_bytes != h->cut_bytes))) __builtin_trap();
  if (!h) return 0;
  for (int c = 0; c < h->channels; ++c) (void)keld::rtoaw::DztColumnsText(bytes, *h, c);
  (void)keld::rtoaw::DztCutText("fuzz.DZT", *h);
  return 0;
}
