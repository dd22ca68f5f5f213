/*
 * Reads and writes SU trace files through a layout taken from the first trace header. ReadSuLayout
 * reads the first 240 bytes and the file length, then passes them, with a positioned-read
 * callback, to CheckSuLayout. That check derives ns, dt, trace size and trace count, and refuses
 * big-endian files and files whose second trace differs. SuReader opens through that check and
 * reads traces by index: pos_ saves a seek when reads run in order, and checked_ counts the
 * leading headers known to agree. SuWriter encodes each trace into one reused buffer for an
 * AtomicFile, which needs commit.
 */
#include "common/su_file.hpp"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "common/bytes.hpp"
#include "common/files.hpp"

namespace keld {

int64_t SuTraceCount(int64_t file_bytes, int ns) {
  if (ns <= 0 || file_bytes <= 0) return 0;
  // Each trace is a 240-byte header plus 4 bytes per float sample; 3000 bytes with ns 100 give
  // 3000 / 640 = 4 traces, and the 440 left over are not counted.
  return file_bytes / (240 + 4 * static_cast<int64_t>(ns));
}

Result<SuLayout> CheckSuLayout(const std::string& path, const uint8_t* h, int64_t len,
                               const SuByteReader& read_at) {
  using R = Result<SuLayout>;
  // big is empty unless the header reads as big-endian; refuse appends it in parentheses to every
  // refusal below.
  const std::string big = SuBigEndianReading(h, len, true, read_at, SuSource::File);
  auto refuse = [&](std::string why) {
    return R::failure(path + ": " + why + (big.empty() ? "" : " (" + big + ")"));
  };
  SuLayout L;
  // ns, dt and delrt are little-endian 16-bit integers at header offsets 114, 116 and 108.
  L.ns = get_i16le(h + 114);
  L.dt = get_i16le(h + 116);
  L.delrt = get_i16le(h + 108);
  L.file_bytes = len;
  if (L.ns <= 0)
    return refuse("not a little-endian SU file (samples per trace " + std::to_string(L.ns) +
                  " in the first trace header)");
  L.trace_bytes = 240 + 4 * static_cast<int64_t>(L.ns);
  L.traces = SuTraceCount(len, L.ns);
  if (L.traces < 1)
    return refuse("not a little-endian SU file (" + std::to_string(len) + " bytes, shorter than one trace of " +
                  std::to_string(L.ns) + " samples)");
  // A cut last trace is tolerated in a little-endian file, but not when the
  // big-endian reading is whole: then the little-endian "traces" are noise.
  if (!big.empty() && len % L.trace_bytes != 0) return refuse("not a little-endian SU file");
  // An ns whose two bytes are equal (257, 514, 1028, ...) reads the same both
  // ways; then the interval tells: no usable one little-endian, one big-endian.
  if (!big.empty() && SuIntervalSaysBigEndian(h))
    return refuse("not a little-endian SU file (sample interval " + std::to_string(L.dt) + ")");
  // The second header lies at trace_bytes and is checked only when a second whole trace exists; a
  // failed read there is reported without the big-endian note.
  if (L.traces >= 2) {
    uint8_t h2[240];
    if (!read_at(L.trace_bytes, h2, sizeof h2)) return R::failure(path + ": read error");
    if (std::string fault = SuLengthFault(h2, 2, L.ns, SuSource::File); !fault.empty()) return refuse(fault);
  }
  return L;
}

Result<SuLayout> ReadSuLayout(const std::string& path) {
  using R = Result<SuLayout>;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return R::failure(path + ": cannot open (" + std::strerror(errno) + ")");
  uint8_t h[240];
  size_t got = std::fread(h, 1, sizeof h, f);
  // len stays -1 when the seek to the end fails; SuTraceCount then gives 0 and CheckSuLayout
  // refuses the file as shorter than one trace.
  int64_t len = -1;
  if (fseeko(f, 0, SEEK_END) == 0) len = ftello(f);
  if (got < sizeof h) {
    std::fclose(f);
    return R::failure(path + ": not an SU file (" + std::to_string(got) +
                      " bytes, shorter than one 240-byte trace header)");
  }
  // read_at captures f, which is closed right after CheckSuLayout returns, so the callback must
  // not be kept beyond that call.
  auto read_at = [f](int64_t offset, void* buf, size_t n) {
    return fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0 && std::fread(buf, 1, n, f) == n;
  };
  auto L = CheckSuLayout(path, h, len, read_at);
  std::fclose(f);
  return L;
}

Result<SuLayout> ReadSuLayoutWithDt(const std::string& path) {
  auto r = ReadSuLayout(path);
  // A failed layout passes through with its own error; only a good layout with dt <= 0 is turned
  // into a failure.
  if (r && r->dt <= 0)
    return Result<SuLayout>::failure(path + ": sample interval " + std::to_string(r->dt) +
                                     " in the first trace header is not usable");
  return r;
}

Result<SuLayout> ReadSuLayoutEveryTrace(const std::string& path, SuCutTrace cut) {
  using R = Result<SuLayout>;
  SuReader in;
  // open runs with the default Tolerated, which goes through ReadSuLayout; opening with Refused
  // would call back into this function.
  if (Status opened = in.open(path); !opened) return R::failure(opened.error);
  const SuLayout L = in.layout();
  // A successful open means at least one trace, so traces - 1 is a valid index; every header is
  // checked, then the bytes after the last whole trace.
  if (!in.check_through(L.traces - 1) || !in.check_after_last()) return R::failure(in.error());
  if (L.whole() || cut == SuCutTrace::Tolerated) return L;
  return R::failure(SuCutText(path, L));
}

std::string SuCutText(const std::string& path, const SuLayout& L) {
  // With 3000 bytes, 4 traces of 640 bytes: rest = 3000 - 2560 = 440, reported as 440 bytes of
  // trace 5.
  const int64_t rest = L.file_bytes - L.traces * L.trace_bytes;
  if (rest <= 0) return {};
  return path + ": not a whole number of traces (" + std::to_string(L.file_bytes) + " bytes: " +
         std::to_string(L.traces) + " traces of " + std::to_string(L.ns) + " samples, then " + std::to_string(rest) +
         " bytes of trace " + std::to_string(L.traces + 1) + ")";
}

std::string SuCutLeftOutText(const std::string& path, const SuLayout& L) {
  const std::string cut = SuCutText(path, L);
  if (cut.empty()) return cut;
  const std::string whole = L.traces == 1 ? " whole trace is used" : " whole traces are used";
  return cut + ": its " + std::to_string(L.traces) + whole + ", trace " + std::to_string(L.traces + 1) +
         " is left out.";
}

SuReader::~SuReader() { close(); }

// pos_ goes back to -1 so the first seek after a reopen is never skipped.
void SuReader::close() {
  if (fp_) std::fclose(fp_);
  fp_ = nullptr;
  pos_ = -1;
}

Status SuReader::open(const std::string& path, SuCutTrace cut) {
  close();
  auto L = cut == SuCutTrace::Refused ? ReadSuLayoutEveryTrace(path, cut) : ReadSuLayout(path);
  if (!L) return Status::failure(L.error());
  fp_ = std::fopen(path.c_str(), "rb");
  if (!fp_) return Status::failure(path + ": cannot open (" + std::strerror(errno) + ")");
  layout_ = *L;
  path_ = path;
  next_ = 0;
  pos_ = 0;
  // The layout check read the first two headers, or every one.
  checked_ = cut == SuCutTrace::Refused ? layout_.traces : std::min<int64_t>(layout_.traces, 2);
  // One trace's worth of bytes, reused by read and read_samples.
  buf_.resize(static_cast<size_t>(layout_.trace_bytes));
  return Status::good();
}

bool SuReader::seek_trace(int64_t i) {
  if (!fp_) {
    error_ = "no file open";
    return false;
  }
  if (i < 0 || i >= layout_.traces) {
    error_ = path_ + ": trace " + std::to_string(i + 1) + " is not in the file (" +
             std::to_string(layout_.traces) + " traces)";
    return false;
  }
  // The seek is skipped only when the last read ended exactly at the start of trace i; any read
  // that leaves the position unsure sets pos_ to -1.
  if (pos_ != i) {
    if (fseeko(fp_, static_cast<off_t>(i * layout_.trace_bytes), SEEK_SET) != 0) {
      error_ = path_ + ": seek failed";
      pos_ = -1;
      return false;
    }
  }
  pos_ = i;
  return true;
}

bool SuReader::same_length(int64_t i, const uint8_t* h) {
  std::string fault = SuLengthFault(h, i + 1, layout_.ns, SuSource::File);
  if (fault.empty()) return true;
  error_ = path_ + ": " + fault;
  return false;
}

bool SuReader::read(int64_t i, SuTrace& out) {
  if (!seek_trace(i)) return false;
  if (std::fread(buf_.data(), 1, buf_.size(), fp_) != buf_.size()) {
    error_ = path_ + ": read failed at trace " + std::to_string(i + 1);
    pos_ = -1;
    return false;
  }
  // The trace's bytes are consumed even if its header is refused, so the position is set first;
  // next_ moves only on success, so next() after a refusal fails again at the same trace.
  pos_ = i + 1;
  if (!same_length(i, buf_.data())) return false;
  next_ = i + 1;
  out.header = DecodeSuHeader(buf_.data());
  out.samples.resize(static_cast<size_t>(layout_.ns));
  const uint8_t* s = buf_.data() + 240;
  // On a little-endian host the stored bytes already are the float layout, so one memcpy fills the
  // samples; otherwise each sample is decoded.
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out.samples.data(), s, out.samples.size() * 4);
  } else {
    for (size_t k = 0; k < out.samples.size(); ++k) out.samples[k] = get_f32le(s + 4 * k);
  }
  return true;
}

bool SuReader::read_header(int64_t i, SuTraceHeader& out) {
  if (!seek_trace(i)) return false;
  uint8_t h[240];
  if (std::fread(h, 1, 240, fp_) != 240) {
    error_ = path_ + ": read failed at trace " + std::to_string(i + 1);
    pos_ = -1;
    return false;
  }
  // Only the header was read, leaving the file mid-trace, so the next access must seek.
  pos_ = -1;
  if (!same_length(i, h)) return false;
  out = DecodeSuHeader(h);
  return true;
}

// The whole trace is read so its header's ns can be checked; out must hold ns floats, and next_
// does not move.
bool SuReader::read_samples(int64_t i, float* out) {
  if (!seek_trace(i)) return false;
  // The header comes along: its ns is checked.
  if (std::fread(buf_.data(), 1, buf_.size(), fp_) != buf_.size()) {
    error_ = path_ + ": read failed at trace " + std::to_string(i + 1);
    pos_ = -1;
    return false;
  }
  pos_ = i + 1;
  if (!same_length(i, buf_.data())) return false;
  const uint8_t* s = buf_.data() + 240;
  for (int k = 0; k < layout_.ns; ++k) out[k] = get_f32le(s + 4 * k);
  return true;
}

bool SuReader::next(SuTrace& out) { return read(next_, out); }

// Any offset may be read, so the trace position is forgotten before reading.
bool SuReader::read_bytes(int64_t offset, void* buf, size_t n) {
  pos_ = -1;
  if (fp_ && fseeko(fp_, static_cast<off_t>(offset), SEEK_SET) == 0 && std::fread(buf, 1, n, fp_) == n) return true;
  error_ = path_ + ": read failed at byte " + std::to_string(offset);
  return false;
}

// seek_trace only checks that last is in range; headers from checked_ onward are read one by one,
// and checked_ advances past each that agrees, so a later call resumes where this one stopped.
bool SuReader::check_through(int64_t last) {
  if (!seek_trace(last)) return false;
  uint8_t h[240];
  for (; checked_ <= last; ++checked_) {
    pos_ = -1;
    if (fseeko(fp_, static_cast<off_t>(checked_ * layout_.trace_bytes), SEEK_SET) != 0 ||
        std::fread(h, 1, sizeof h, fp_) != sizeof h) {
      error_ = path_ + ": read failed at trace " + std::to_string(checked_ + 1);
      return false;
    }
    if (!same_length(checked_, h)) return false;
  }
  return true;
}

bool SuReader::check_after_last() {
  const int64_t end = layout_.traces * layout_.trace_bytes;
  // Fewer than 240 trailing bytes cannot hold a header: a cut trace or nothing, and no fault here.
  // Otherwise the header is checked as the trace numbered traces + 1.
  if (layout_.file_bytes - end < 240) return true;
  uint8_t h[240];
  return read_bytes(end, h, sizeof h) && same_length(layout_.traces, h);
}

void EncodeSuTrace(const SuTraceHeader& h, const float* samples, int ns, std::vector<uint8_t>& out) {
  // out holds exactly one trace: the header encoded into its first 240 bytes, the samples after
  // it.
  out.resize(240 + 4 * static_cast<size_t>(ns));
  EncodeSuHeader(h, out.data());
  if constexpr (std::endian::native == std::endian::little) {
    // For ns 0 nothing is copied, so samples is not touched.
    if (ns > 0) std::memcpy(out.data() + 240, samples, 4 * static_cast<size_t>(ns));
  } else {
    for (int k = 0; k < ns; ++k) put_f32le(out.data() + 240 + 4 * k, samples[k]);
  }
}

// Holds the output file and one encode buffer reused by every write.
struct SuWriter::Impl {
  explicit Impl(const std::string& p) : file(p) {}
  AtomicFile file;
  std::vector<uint8_t> buf;
};

SuWriter::SuWriter(const std::string& path) : impl_(new Impl(path)) {
  impl_->file.useLargeBuffer();
}
SuWriter::~SuWriter() { delete impl_; }
bool SuWriter::is_open() const { return impl_->file.is_open(); }
const std::string& SuWriter::error() const { return impl_->file.error(); }

// ns is not compared with earlier traces; each trace is written at the size it is given.
bool SuWriter::write(const SuTraceHeader& h, const float* samples, int ns) {
  EncodeSuTrace(h, samples, ns, impl_->buf);
  return impl_->file.write(impl_->buf);
}

// Nothing reaches the target name until this succeeds.
bool SuWriter::commit() { return impl_->file.commit(); }

Result<std::vector<SuTrace>> ReadSuFile(const std::string& path) {
  SuReader r;
  if (auto s = r.open(path); !s) return Result<std::vector<SuTrace>>::failure(s.error);
  // One slot per whole trace, filled in order; the first failed read drops everything read so far.
  std::vector<SuTrace> out(static_cast<size_t>(r.traces()));
  for (int64_t i = 0; i < r.traces(); ++i)
    if (!r.read(i, out[static_cast<size_t>(i)])) return Result<std::vector<SuTrace>>::failure(r.error());
  return out;
}

// The first failed write returns before commit, so the target is never replaced by a partial file.
Status WriteSuFile(const std::string& path, const std::vector<SuTrace>& traces) {
  SuWriter w(path);
  if (!w.is_open()) return Status::failure(w.error());
  for (const auto& t : traces)
    if (!w.write(t)) return Status::failure(w.error());
  if (!w.commit()) return Status::failure(w.error());
  return Status::good();
}

}  // namespace keld
