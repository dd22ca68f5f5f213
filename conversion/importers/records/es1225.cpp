/*
 * Derives the sample interval from the chosen record length and sample count. It reads each
 * channel's 16-bit samples from blocks that fill the end of the file, and the file header is
 * whatever bytes come before those blocks.
 */
#include "conversion/importers/records/es1225.hpp"

#include "common/numtext.hpp"
#include "conversion/importers/radar.hpp"

namespace keld::conversion {

int Es1225RecordLength(int item) {
  if (item < 0 || item >= static_cast<int>(std::size(kEs1225Lengths))) return 250;
  return kEs1225Lengths[item];
}

int Es1225Dt(const Es1225Params& p) {
  if (p.ns <= 0) return 0;
  // 250 ms over 1000 samples gives 250000 / 1000 = 250 us.
  return static_cast<int>(RoundHalfEven(p.record_length_ms * 1000.0 / p.ns));
}

std::string Es1225DtNote(const Es1225Params& p) {
  if (p.ns <= 0) return "";
  return SeismicDtNote(p.record_length_ms * 1000.0 / p.ns, Es1225Dt(p));
}

ReadEnd TypedValues(const Es1225Params& p) {
  if (p.ns <= 0) return ImportError{kDivisionByZero, "The number of samples must be 1 or more"};
  return ValuesRefused(p.ns, Es1225Dt(p), p.channels, "The trace number must be 1 or more");
}

ReadEnd ReadEs1225Record(RecordSource& file, const std::string& name, const Es1225Params& p, const TraceSink& give) {
  if (ReadEnd e = TypedValues(p)) return e;
  auto head = RecordHeader(name, p.ns, Es1225Dt(p), 0, 1, 0);
  if (!head) return head.error();
  const int64_t block = 48 + 2 * static_cast<int64_t>(p.ns);
  // 12 channels of 1000 samples take 12 x 2048 = 24576 bytes from the end, and the rest is the
  // header.
  const int64_t header = file.size() - p.channels * block;
  // Error number 0 makes message() return only this text.
  if (header - 1 < 48) return ImportError{0, "Wrong file length\r\n" + name, true};
  return GiveChannels(file, name, *head,
                      {.channels = p.channels, .first = header - 2, .stride = block, .n = p.ns, .width = 2}, give);
}

}  // namespace keld::conversion
