// The number-text parsers on arbitrary text, and every formatter on the
// numbers they give and on the input's bytes taken as a double.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/numtext.hpp"

namespace {
// Feeds one value to every formatter. FormatThousands is reached only inside about ±9.2e18, since
// casting a double outside the int64 range is undefined.
void Format(double v) {
  (void)keld::CStr(v);
  (void)keld::Str(v);
  (void)keld::CStrSingle(static_cast<float>(v));
  (void)keld::StrSingle(static_cast<float>(v));
  (void)keld::Format0_0hh(v);
  (void)keld::Format0_h(v);
  (void)keld::CInt(v);
  (void)keld::CLng(v);
  (void)keld::RoundHalfEven(v);
  if (v >= -9.2e18 && v <= 9.2e18) (void)keld::FormatThousands(static_cast<int64_t>(v));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Format(keld::Val(text));
  (void)keld::IsNumeric(text);
  const keld::NumberScan inside = keld::ScanNumber(text, true);
  // used counts the characters taken, so it may never exceed the text length.
  if (inside.used > size) __builtin_trap();
  Format(inside.value);
  (void)keld::CSng(inside.value);
  if (auto v = keld::CDbl(text)) Format(*v);
  // The flag follows the parity of the input length, so both modes get exercised.
  const keld::NumberScan collected = keld::CollectNumber(text, size % 2 == 1);
  if (collected.used > size) __builtin_trap();
  Format(collected.value);
  // The first eight bytes also serve as a raw double (NaNs, infinities and subnormals included)
  // and as an int64.
  if (size >= sizeof(double)) {
    double raw;
    std::memcpy(&raw, data, sizeof raw);
    Format(raw);
    int64_t whole;
    std::memcpy(&whole, data, sizeof whole);
    (void)keld::FormatThousands(whole);
  }
  return 0;
}
