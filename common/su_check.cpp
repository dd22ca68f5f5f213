/*
 * Checks SU trace headers in place: ns sits at bytes 114-115 and the sample interval at 116-117 of
 * each 240-byte header, and a trace is that header plus 4 bytes per sample. SuStreamStartFault
 * walks a stream's first two traces with SuStreamTraceFault. On a fault, a cut end or an
 * interval-only sign, it asks SuBigEndianStream, which bounds reads to the buffered head for
 * SuBigEndianReading, and a big-endian reading's text replaces the fault.
 */
#include "common/su_check.hpp"

#include <algorithm>
#include <cstring>

#include "common/bytes.hpp"

namespace keld {

namespace {

const char* Noun(SuSource what) { return what == SuSource::File ? "file" : "stream"; }

}  // namespace

int SuHeaderNs(const uint8_t* h) { return get_i16le(h + 114); }

std::string SuLengthFault(const uint8_t* h, int64_t number, int first_ns, SuSource what) {
  const int ns = SuHeaderNs(h);
  if (ns == first_ns) return {};
  return std::string("not an SU ") + Noun(what) + " of fixed trace length (trace " + std::to_string(number) +
         " has " + std::to_string(ns) + " samples, the first trace " + std::to_string(first_ns) + ")";
}

bool SuIntervalSaysBigEndian(const uint8_t* h) {
  // Example: ns bytes 01 01 read 257 either way, while interval bytes 03 E8 give 1000 big-endian
  // but a negative 16-bit value little-endian.
  return h[114] == h[115] && get_i16le(h + 116) <= 0 && get_i16be(h + 116) > 0;
}

std::string SuBigEndianReading(const uint8_t* h, int64_t len, bool ends, const SuByteReader& read_at,
                               SuSource what) {
  const int ns = get_i16be(h + 114);
  if (ns <= 0 || len <= 0) return {};
  const int64_t trace = 240 + 4 * static_cast<int64_t>(ns);
  // With big-endian ns 50 a trace is 440 bytes. A whole 11000-byte file is then 25 traces, while
  // 11001 bytes, or an unended head under 880 bytes, gives no big-endian reading.
  if (ends ? (len < trace || len % trace != 0) : len < 2 * trace) return {};
  uint8_t next[2];
  // A second header is compared only where a second trace is there.
  if (len >= 2 * trace && (!read_at(trace + 114, next, 2) || get_i16be(next) != ns)) return {};
  const std::string noun = Noun(what);
  return "it reads as a big-endian " + noun + " of " + (ends ? std::to_string(len / trace) + " " : "") +
         "traces of " + std::to_string(ns) + " samples; only little-endian SU " + noun + "s are read";
}

std::string SuBigEndianStream(const uint8_t* head, size_t have, bool ends) {
  if (have < 240) return {};
  auto read_at = [head, have](int64_t offset, void* buf, size_t n) {
    if (offset < 0 || static_cast<size_t>(offset) > have || n > have - static_cast<size_t>(offset)) return false;
    std::memcpy(buf, head + offset, n);
    return true;
  };
  const std::string big = SuBigEndianReading(head, static_cast<int64_t>(have), ends, read_at, SuSource::Stream);
  if (big.empty()) return {};
  // An ns that reads the same both ways proves nothing, so in that case only the interval may
  // decide.
  if (head[114] == head[115] && !SuIntervalSaysBigEndian(head)) return {};
  return "not a little-endian SU stream (" + big + ")";
}

size_t SuStreamHeadNeed(const uint8_t* h) {
  auto trace = [](int ns) { return 240 + 4 * static_cast<size_t>(std::max(ns, 0)); };
  // Both byte orders are allowed for, since the order is not known yet; a negative ns counts as 0.
  return 2 * std::max(trace(get_i16le(h + 114)), trace(get_i16be(h + 114))) + 1;
}

std::string SuStreamStartFault(const uint8_t* head, size_t have, bool ends, bool need_dt) {
  if (have == 0) return {};  // no trace at all: the reader says so
  std::string fault;
  int ns = 0, dt = 0, first_ns = 0;
  size_t at = 0;
  for (int64_t number = 1; number <= 2; ++number) {
    const size_t left = have - at;
    // A second header cut short is no fault here.
    if (left < 240) {
      if (number == 1) fault = SuTruncatedHeader(1, left);
      break;
    }
    fault = SuStreamTraceFault(head + at, number, first_ns, need_dt, ns, dt);
    if (!fault.empty()) break;
    const size_t bytes = 240 + 4 * static_cast<size_t>(ns);
    if (number == 1 && left < bytes) {
      fault = SuTruncatedSamples(1, left - 240, bytes - 240);
      break;
    }
    first_ns = ns;
    at += bytes;
  }
  // As for a file: a cut end, or an ns that reads the same both ways with an
  // interval usable only big-endian, sends the stream to its big-endian
  // reading as a fault does.
  const bool cut = fault.empty() && ends && have % (240 + 4 * static_cast<size_t>(first_ns)) != 0;
  // A cut end or interval sign that does not read big-endian gives "", because the fault is empty.
  // For example, an ended 900-byte stream of ns 50 leaves 20 bytes over its 440-byte traces and so
  // counts as cut.
  if (fault.empty() && !cut && !(have >= 240 && SuIntervalSaysBigEndian(head))) return {};
  const std::string big = SuBigEndianStream(head, have, ends);
  return big.empty() ? fault : big;
}

std::string SuStreamTraceFault(const uint8_t* h, int64_t number, int first_ns, bool need_dt, int& ns,
                               int& dt_us) {
  ns = SuHeaderNs(h);
  dt_us = get_i16le(h + 116);
  // Length is compared before the sign of ns, so a later trace with ns 0 gets the length message.
  // ns and dt_us are set even when a fault is returned.
  if (first_ns > 0 && ns != first_ns) return SuLengthFault(h, number, first_ns, SuSource::Stream);
  if (ns > 0 && (!need_dt || dt_us > 0)) return {};  // every trace of a good stream: no text made
  const std::string at = "trace " + std::to_string(number) + ": ";
  if (ns <= 0)
    return at + "ns=" + std::to_string(ns) + " in the header (samples per trace must be positive; not an SU stream?)";
  return at + "dt=" + std::to_string(dt_us) + " in the header (the sample interval must be positive)";
}

std::string SuTruncatedHeader(int64_t number, size_t got) {
  return "trace " + std::to_string(number) + ": truncated header (" + std::to_string(got) + " of 240 bytes)";
}

std::string SuTruncatedSamples(int64_t number, size_t got, size_t want) {
  return "trace " + std::to_string(number) + ": truncated (" + std::to_string(got) + " of " + std::to_string(want) +
         " sample bytes)";
}

}  // namespace keld
