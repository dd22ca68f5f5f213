/*
 * Reads a record's header fields from fixed byte offsets, checks that each fits its trace-header
 * word, and hands the channels' samples from byte 6144 to the sink. ReadOyoRecord reads only the
 * first 2933 bytes for ReadOyoFields. It checks the delay and filters through Fits16 and the
 * record number and coordinates through CLng, copies them into the header, then reads blocks of 2-
 * or 4-byte integers.
 */
#include "conversion/importers/records/oyo.hpp"

#include <cmath>

#include "common/numtext.hpp"

namespace keld::conversion {

namespace {
std::string Field(Bytes file, std::size_t at, std::size_t n) {
  return std::string(reinterpret_cast<const char*>(file.data() + at), n);
}

std::optional<ImportError> Fits16(double v, const char* word, const std::string& name) {
  // A value CInt gives nothing for is refused as an overflow naming its header word.
  if (!CInt(v))
    return ImportError{kOverflow, name + ": the " + std::string(word) + " value " + CStr(v) + " does not fit its word"};
  return std::nullopt;
}
}  // namespace

Imported<OyoFields> ReadOyoFields(Bytes file, const std::string& name) {
  // The length is checked before any offset is read, so Field stays inside the buffer.
  if (file.size() < kOyoFieldsEnd)
    return ImportError{kPastEndOfFile, name + " holds " + std::to_string(file.size()) +
                                           " bytes: too short for a McSeis record header"};
  OyoFields f;
  f.record = Val(Field(file, 2816, 4));
  f.channels = Val(Field(file, 2866, 4));
  f.samples = Field(file, 2870, 4);
  f.interval_ms = Field(file, 2875, 5);
  f.delay = Val(Field(file, 2881, 9));
  f.low_cut = Val(Field(file, 2891, 4));
  f.high_cut = Val(Field(file, 2896, 4));
  f.notch = Val(Field(file, 2901, 4));
  f.sx = Val(Field(file, 2906, 6));
  f.sy = Val(Field(file, 2913, 6));
  return f;
}

ReadEnd TypedValues(const OyoParams& p) {
  // 0.25 ms gives 250 us, while 200 ms gives 200000, which is over 32767 and refused.
  const double dt = RoundHalfEven(p.interval_ms * 1000.0);
  if (!(dt >= 0 && dt <= 32767))
    return ImportError{kOverflow, "A sample interval of " + CStr(p.interval_ms) +
                                      " ms does not fit the dt word (at most 32.767 ms)"};
  return ValuesRefused(p.ns, static_cast<int>(dt), p.channels, "The trace number must be 1 or more");
}

ReadEnd ReadOyoRecord(RecordSource& file, const std::string& name, const OyoParams& p, const TraceSink& give) {
  if (ReadEnd e = TypedValues(p)) return e;
  const double dt = RoundHalfEven(p.interval_ms * 1000.0);
  // A file shorter than the fields gives a shorter buffer, which ReadOyoFields then refuses.
  std::vector<uint8_t> front(static_cast<std::size_t>(std::min<int64_t>(file.size(), kOyoFieldsEnd)));
  if (!file.read(0, front.size(), front.data())) return Unreadable(name);
  auto fields = ReadOyoFields(Bytes(front.data(), front.size()), name);
  if (!fields) return fields.error();
  for (auto [v, word] : {std::pair{fields->delay, "delay"}, {fields->low_cut, "low-cut"},
                         {fields->high_cut, "high-cut"}, {fields->notch, "notch"}})
    if (auto e = Fits16(v, word, name)) return *e;
  const auto record = CLng(fields->record), sx = CLng(fields->sx), sy = CLng(fields->sy);
  if (!record || !sx || !sy) return ImportError{kOverflow, name + ": a header value does not fit its word"};
  auto head = RecordHeader(name, p.ns, static_cast<int>(dt), *record, 1, 1);
  if (!head) return head.error();
  // With long_integers each channel block is 4 x ns bytes, otherwise 2 x ns.
  const int w = p.long_integers ? 4 : 2;
  if (auto e = ChannelsFit(file.size(), name, p.channels, kOyoSamplesOffset, static_cast<int64_t>(w) * p.ns))
    return *e;
  SuTraceHeader h = *head;
  h.sx = *sx;
  h.sy = *sy;
  // These dereferences rely on the Fits16 checks above having passed for the same values.
  h.delrt = *CInt(fields->delay);
  h.lcf = *CInt(fields->low_cut);
  h.hcf = *CInt(fields->high_cut);
  h.nofilf = *CInt(fields->notch);
  return GiveChannels(file, name, h,
                      {.channels = p.channels, .first = kOyoSamplesOffset, .stride = static_cast<int64_t>(w) * p.ns,
                       .n = p.ns, .width = w},
                      give);
}

}  // namespace keld::conversion
