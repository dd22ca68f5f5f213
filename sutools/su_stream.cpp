/*
 * Reads SU traces one at a time, either from a FILE or from a block already in memory, and writes
 * them back out. Before the first trace, start() has ReadStreamStart read ahead into head_ far
 * enough for SuStreamStartFault to judge the stream. fetch then serves those buffered bytes before
 * reading the file further, so no byte is read twice. Each reader call takes the header through
 * check() first, which ends cleanly on zero bytes, and then the 4*ns sample bytes. Any fault is
 * kept in error_ and makes every later call return false.
 */
#include "sutools/su_stream.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "common/bytes.hpp"
#include "common/su_check.hpp"

namespace keld::sutools {

// File mode hands out head_ first. Once it is all used, swapping with an empty vector frees its
// memory, so a long stream keeps only the trace buffers.
size_t SuStreamReader::fetch(uint8_t* dst, size_t n) {
  if (in_) {
    size_t got = 0;
    if (head_used_ < head_.size()) {
      got = std::min(n, head_.size() - head_used_);
      std::memcpy(dst, head_.data() + head_used_, got);
      head_used_ += got;
      if (head_used_ == head_.size()) std::vector<uint8_t>().swap(head_), head_used_ = 0;
    }
    if (got < n) got += std::fread(dst + got, 1, n - got, in_);
    return got;
  }
  // Memory mode copies what is left, up to n bytes, and advances pos_. At the end it copies
  // nothing and returns 0.
  const size_t got = std::min(n, size_ - pos_);
  if (got > 0) std::memcpy(dst, data_ + pos_, got);
  pos_ += got;
  return got;
}

namespace {

// Reads from `in` until `head` holds `need` bytes; true when the stream ends first.
bool ReadOn(std::FILE* in, std::vector<uint8_t>& head, size_t need) {
  // A short fread, at end of file or on a read error, stops the loop. The caller tells the two
  // apart with ferror.
  uint8_t chunk[16 << 10];
  while (head.size() < need) {
    const size_t want = std::min(sizeof chunk, need - head.size());
    const size_t got = std::fread(chunk, 1, want, in);
    head.insert(head.end(), chunk, chunk + got);
    if (got < want) return true;
  }
  return false;
}

}  // namespace

std::string ReadStreamStart(std::FILE* in, std::vector<uint8_t>& head, bool need_dt, bool& ends) {
  // First one 240-byte header is read, then as many bytes as SuStreamHeadNeed asks for given that
  // header. The second read happens only when the first did not end, so SuStreamHeadNeed always
  // sees a whole header.
  ends = ReadOn(in, head, 240);
  if (!ends) ends = ReadOn(in, head, SuStreamHeadNeed(head.data()));
  if (ends && std::ferror(in)) {
    // A read that failed is not the stream's end: nothing is judged on it.
    const int ns = head.size() >= 240 ? get_i16le(head.data() + 114) : 0;
    const size_t trace = 240 + 4 * static_cast<size_t>(std::max(ns, 0));
    return "read error on standard input at trace " + std::to_string(head.size() / trace + 1);
  }
  std::string fault = SuStreamStartFault(head.data(), head.size(), ends, need_dt);
  // kSuStreamHeadBytes: two traces of any length and a byte, or a short
  // stream whole, so that the big-endian reading can count its traces.
  if (!fault.empty() && !ends) {
    ends = ReadOn(in, head, kSuStreamHeadBytes);
    fault = SuStreamStartFault(head.data(), head.size(), ends, need_dt);
  }
  return fault;
}

bool SuStreamReader::fault(std::string why) {
  error_ = std::move(why);
  return false;
}

bool SuStreamReader::start() {
  started_ = true;
  bool ends = false;
  // Memory mode has the whole stream at hand, so it is judged with ends set to true.
  std::string why = in_ ? ReadStreamStart(in_, head_, need_dt_, ends) : SuStreamStartFault(data_, size_, true, need_dt_);
  // An empty verdict passes; otherwise fault stores it and yields false.
  return why.empty() || fault(std::move(why));
}

bool SuStreamReader::check(const uint8_t* h, size_t got, int& ns, int& dt_us) {
  // The 1-based number of the trace being read, used in messages.
  const int64_t number = count_ + 1;
  // Zero bytes is the clean end, unless the file has reported a read error.
  if (got == 0) {
    if (in_ && std::ferror(in_)) error_ = "read error on standard input at trace " + std::to_string(number);
    return false;
  }
  if (got < 240) return fault(SuTruncatedHeader(number, got));
  if (std::string why = SuStreamTraceFault(h, number, first_ns_, need_dt_, ns, dt_us); !why.empty())
    return fault(std::move(why));
  // The first trace's ns becomes the value every later trace is checked against.
  if (count_ == 0) first_ns_ = ns;
  return true;
}

bool SuStreamReader::truncated(size_t got, size_t want) { return fault(SuTruncatedSamples(count_ + 1, got, want)); }

bool SuStreamReader::readRaw(uint8_t* dst, int& ns, int& dt_us) {
  // A stored error stops every later call, and start runs only on the first call. dst needs room
  // for kMaxTraceBytes, because ns is known only after the header is in.
  if (!error_.empty() || (!started_ && !start()) || !check(dst, fetch(dst, 240), ns, dt_us)) return false;
  const size_t want = 4 * static_cast<size_t>(ns);
  const size_t got = fetch(dst + 240, want);
  if (got < want) return truncated(got, want);
  // count_ rises only after a whole trace, so it also numbers the traces in messages.
  ++count_;
  return true;
}

bool SuStreamReader::nextRaw(const uint8_t*& trace, int& ns, int& dt_us) {
  if (in_) {
    // One buffer of the largest trace size serves every file read. The pointer handed out stays
    // valid until the next call reuses the buffer.
    buf_.resize(kMaxTraceBytes);
    trace = buf_.data();
    return readRaw(buf_.data(), ns, dt_us);
  }
  if (!error_.empty() || (!started_ && !start())) return false;
  const uint8_t* h = data_ + pos_;
  const size_t left = size_ - pos_;
  // check refuses fewer than 240 bytes, so past it left is at least 240 and left - 240 cannot
  // wrap.
  if (!check(h, std::min<size_t>(left, 240), ns, dt_us)) return false;
  const size_t want = 4 * static_cast<size_t>(ns);
  if (left - 240 < want) return truncated(left - 240, want);
  trace = h;
  // In memory nothing is copied: trace points into data_, and pos_ moves past the header and the
  // samples.
  pos_ += 240 + want;
  ++count_;
  return true;
}

bool SuStreamReader::next(StreamTrace& t) {
  if (!error_.empty() || (!started_ && !start()) || !check(t.header, fetch(t.header, 240), t.ns, t.dt_us)) return false;
  size_t got = 0;
  const size_t bytes = 4 * static_cast<size_t>(t.ns);
  t.samples.resize(static_cast<size_t>(t.ns));
  // On a little-endian host the stream's bytes already are the floats. Elsewhere each float is
  // decoded from buf_ with get_f32le.
  if constexpr (std::endian::native == std::endian::little) {
    got = fetch(reinterpret_cast<uint8_t*>(t.samples.data()), bytes);
  } else {
    buf_.resize(bytes);
    got = fetch(buf_.data(), bytes);
    for (int k = 0; k < t.ns; ++k) t.samples[static_cast<size_t>(k)] = get_f32le(buf_.data() + 4 * k);
  }
  if (got < bytes) return truncated(got, bytes);
  ++count_;
  return true;
}

int EndOfStream(const char* prog, const std::string& reader_error, int64_t traces, SuOutput& out, std::FILE* err) {
  std::string why = reader_error;
  // The order of precedence is the reader's error, then an empty stream, then a failed flush. The
  // flush is tried only when nothing before it failed.
  if (why.empty() && traces == 0) why = "no trace on standard input";
  if (why.empty() && !out.flush()) why = out.error();
  if (why.empty()) return 0;
  std::fprintf(err, "%s: %s\n", prog, why.c_str());
  return 1;
}

bool WriteStreamTrace(SuOutput& out, const StreamTrace& t) {
  if (!out.write(t.header, 240)) return false;
  const size_t n = t.samples.size();
  if constexpr (std::endian::native == std::endian::little) {
    return out.write(t.samples.data(), 4 * n);
  } else {
    std::vector<uint8_t> b(4 * n);
    for (size_t k = 0; k < n; ++k) put_f32le(b.data() + 4 * k, t.samples[k]);
    return out.write(b.data(), b.size());
  }
}

}  // namespace keld::sutools

#include "sutools/tools.hpp"

namespace keld::sutools {

int WriteSuTraces(const char* prog, const std::vector<SuTrace>& traces, std::FILE* out, std::FILE* err) {
  SuOutput output(out);
  std::vector<uint8_t> buf;
  // The first trace that fails to write stops the loop. The flush result then decides the status,
  // and output.error() gives the message.
  for (const SuTrace& t : traces) {
    buf.clear();
    EncodeSuTrace(t.header, t.samples.data(), static_cast<int>(t.samples.size()), buf);
    if (!output.write(buf.data(), buf.size())) break;
  }
  if (output.flush()) return 0;
  std::fprintf(err, "%s: %s\n", prog, output.error().c_str());
  return 1;
}

}  // namespace keld::sutools
