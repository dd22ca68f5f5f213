/*
 * Takes the sample interval, channel count and sample count a record's text header proposes, and
 * hands each channel's 16-bit samples to the sink. ReadAbemHeader only proposes values.
 * ReadAbemRecord checks the typed values, builds one trace header, confirms the channel blocks fit
 * after the 2048 header bytes, then reads them channel after channel.
 */
#include "conversion/importers/records/abem.hpp"

#include "common/numtext.hpp"

namespace keld::conversion {

AbemHeader ReadAbemHeader(Bytes front, int64_t file_size) {
  AbemHeader h;
  const auto lines = TextLines(front.first(std::min<std::size_t>(front.size(), kAbemHeaderBytes)), 113);
  if (lines.size() >= 7) {
    if (auto dt = WholeNumber(lines[6])) h.dt = *dt == 0 ? 100 : *dt;
  }
  if (lines.size() >= 113) {
    if (auto ch = WholeNumber(lines[112])) h.channels = *ch;
  }
  if (h.channels && *h.channels > 0 && file_size > kAbemHeaderBytes) {
    // Each sample takes two bytes, so a 26048-byte file with 12 channels gives (26048 - 2048) / 12
    // / 2 = 1000 samples.
    const double ns = static_cast<double>(file_size - kAbemHeaderBytes) / *h.channels / 2.0;
    if (auto n = CLng(ns)) h.ns = *n;
  }
  return h;
}

ReadEnd TypedValues(const AbemParams& p) {
  return ValuesRefused(p.ns, p.dt, p.channels, "The trace number must be 1 or more");
}

ReadEnd ReadAbemRecord(RecordSource& file, const std::string& name, const AbemParams& p, int record,
                       const TraceSink& give) {
  if (ReadEnd e = TypedValues(p)) return e;
  auto head = RecordHeader(name, p.ns, p.dt, record, 1, 0);
  if (!head) return head.error();
  if (auto e = ChannelsFit(file.size(), name, p.channels, kAbemHeaderBytes, 2 * static_cast<int64_t>(p.ns)))
    return *e;
  return GiveChannels(file, name, *head,
                      {.channels = p.channels, .first = kAbemHeaderBytes, .stride = 2 * static_cast<int64_t>(p.ns),
                       .n = p.ns, .width = 2},
                      give);
}

}  // namespace keld::conversion
