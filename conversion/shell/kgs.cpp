/*
 * Converts between KGS trace files and SU files, one trace at a time. KgsLayoutOf derives the
 * trace length and count from the first header and the file length. KgsToSuHeader and
 * SuToKgsHeader map the 16-bit header words each way. ConvertKgsToSu reads the first header for
 * the layout, rewinds, then decodes each trace into an SuWriter, committing at the end.
 * ConvertSuToKgs reads through SuReader, re-encodes each trace and overwrites its first 240 bytes
 * with a KGS header before writing to an AtomicFile. Both poll the Progress callback before every
 * trace.
 */
#include "conversion/shell/kgs.hpp"

#include <cstring>
#include <vector>

#include "common/bytes.hpp"
#include "common/files.hpp"
#include "common/su_file.hpp"

namespace keld::conversion {

namespace {

// Reads the signed little-endian 16-bit word at a byte offset, so a word of 0xFFFF comes back as
// -1.
int16_t W(const uint8_t* h, int offset) { return get_i16le(h + offset); }

}  // namespace

Result<KgsLayout> KgsLayoutOf(const uint8_t* first240, int64_t file_bytes, KgsKind kind) {
  KgsLayout L;
  L.ns = W(first240, 114);
  L.dt = W(first240, 116);
  if (L.ns <= 0) return Result<KgsLayout>::failure("Samples per trace " + std::to_string(L.ns) + " in the KGS header");
  // Example: an Integer file with ns 500 has traces of 240 + 2 * 500 = 1240 bytes. A file of 13384
  // bytes then gives 10 traces and a rest of 984 bytes.
  L.trace_bytes = 240 + (kind == KgsKind::Integer ? 2 : 4) * static_cast<int64_t>(L.ns);
  L.traces = file_bytes / L.trace_bytes;
  L.rest = file_bytes % L.trace_bytes;
  // Because ns is positive here, trace_bytes is at least 242, so the division above never divides
  // by zero.
  if (L.traces < 1)
    return Result<KgsLayout>::failure("The file is shorter than one trace of " + std::to_string(L.ns) + " samples");
  return L;
}

SuTraceHeader KgsToSuHeader(const uint8_t* k, KgsKind kind, int32_t sdepth) {
  const bool integer = kind == KgsKind::Integer;
  SuTraceHeader h;
  // The kind picks the word for tracl, tracr and tracf. The other words are read from the same
  // offsets for both kinds.
  h.tracl = W(k, integer ? 170 : 172);
  h.tracr = W(k, integer ? 182 : 184);
  h.fldr = W(k, 12);
  h.tracf = W(k, integer ? 16 : 26);
  h.ep = W(k, 172);
  h.cdp = W(k, 22);
  h.cdpt = W(k, 26);
  h.trid = W(k, 28);
  h.nvs = W(k, 30);
  h.nhs = W(k, 32);
  // duse, scalel, counit and gain are fixed values and are not read from the KGS header.
  h.duse = 1;
  h.offset = W(k, 36);
  h.gelev = W(k, 40);
  h.selev = W(k, 44);
  h.sdepth = sdepth;
  h.gdel = W(k, 52);
  h.sdel = W(k, 56);
  h.scalel = 1;
  h.scalco = W(k, 70);
  h.sx = W(k, 76);
  h.sy = W(k, 78);
  h.gx = W(k, 70);
  h.gy = W(k, 72);
  h.counit = 1;
  h.sstat = W(k, 98);
  h.gstat = W(k, 100);
  h.tstat = W(k, 102);
  h.delrt = W(k, 108);
  h.ns = W(k, 114);
  h.dt = W(k, 116);
  h.gain = 3;
  h.lcf = W(k, 148);
  h.hcf = W(k, 150);
  return h;
}

Result<std::array<uint8_t, 240>> SuToKgsHeader(const SuTraceHeader& su, int64_t index, const KgsWriteParams& p) {
  std::array<uint8_t, 240> k{};
  std::string bad;
  // Each value is range-checked against int16. A value out of range leaves its word zero, and only
  // the first failing name is kept in `bad`. The remaining words are still written.
  auto put = [&](int offset, int64_t v, const char* name) {
    if (v < -32768 || v > 32767) {
      if (bad.empty()) bad = std::string(name) + " = " + std::to_string(v);
      return;
    }
    put_i16le(k.data() + offset, static_cast<int16_t>(v));
  };
  put(0, p.data_type, "data type");
  put(2, p.channels, "channels");
  put(4, p.record_key, "record key");
  put(6, p.trace_key, "trace key");
  put(8, p.direction, "direction");
  put(10, su.fldr, "fldr");
  // The trace number is the 1-based index, so trace 32768 and every later one fail here.
  put(22, index, "trace number");
  put(26, su.tracf, "tracf");
  put(28, su.trid, "trid");
  put(30, su.nvs, "nvs");
  put(32, su.nhs, "nhs");
  put(36, su.offset, "offset");
  put(40, su.gelev, "gelev");
  put(44, su.selev, "selev");
  put(52, su.gdel, "gdel");
  put(56, su.sdel, "sdel");
  put(70, su.gx, "gx");
  put(72, su.gy, "gy");
  put(76, su.sx, "sx");
  put(78, su.sy, "sy");
  put(98, su.sstat, "sstat");
  put(100, su.gstat, "gstat");
  put(102, su.tstat, "tstat");
  put(108, su.delrt, "delrt");
  put(114, su.ns, "ns");
  put(116, su.dt, "dt");
  put_u16le(k.data() + 118, kKgsMark);
  put(148, su.lcf, "lcf");
  put(150, su.hcf, "hcf");
  put(172, su.ep, "ep");
  put(174, su.tracl, "tracl");
  put(182, su.tracr, "tracr");
  // One word out of range fails the whole header, and the partly filled array is dropped.
  if (!bad.empty())
    return Result<std::array<uint8_t, 240>>::failure("Trace " + std::to_string(index) + ": " + bad +
                                                     " does not fit a 16-bit KGS word");
  return k;
}

// The cut trace follows the whole ones, so its number is traces + 1. A rest of 0 gives the empty
// string, which the converter takes to mean no trace was cut.
std::string KgsCutText(const std::string& input, const KgsLayout& L) {
  if (L.rest == 0) return "";
  return input + ": trace " + std::to_string(L.traces + 1) + " left out, cut after " + std::to_string(L.rest) +
         " of its " + std::to_string(L.trace_bytes) + " bytes";
}

Result<KgsToSu> ConvertKgsToSu(const std::string& input, const std::string& output, KgsKind kind, int32_t sdepth,
                               const Progress& progress) {
  using R = Result<KgsToSu>;
  auto len = FileLength(input);
  std::FILE* in = std::fopen(input.c_str(), "rb");
  // The length and the open are checked together. A stream that did open is closed by hand here,
  // because Closer does not hold it yet.
  if (!len || !in) {
    if (in) std::fclose(in);
    return R::failure("Cannot read " + input);
  }
  struct Closer {
    std::FILE* f;
    ~Closer() { std::fclose(f); }
  } closer{in};
  std::vector<uint8_t> trace(240);
  // Only the first header is needed for the layout. The rewind below makes the loop read trace 1
  // again, together with its samples.
  if (std::fread(trace.data(), 1, 240, in) != 240) return R::failure(input + " is shorter than a KGS header");
  auto L = KgsLayoutOf(trace.data(), *len, kind);
  if (!L) return R::failure(input + ": " + L.error());
  // The writer is opened only after the layout is accepted, so input that fails the layout check
  // makes no output.
  SuWriter out(output);
  if (!out.is_open()) return R::failure(CannotWrite(output, out.error()));
  trace.resize(static_cast<size_t>(L->trace_bytes));
  std::vector<float> samples(static_cast<size_t>(L->ns));
  std::fseek(in, 0, SEEK_SET);
  // Only whole traces are read; the `rest` bytes at the end are never touched.
  for (int64_t i = 1; i <= L->traces; ++i) {
    if (progress && !progress(i, L->traces)) return R::failure(kConversionStopped);
    if (std::fread(trace.data(), 1, trace.size(), in) != trace.size())
      return R::failure("Cannot read trace " + std::to_string(i) + " of " + input);
    SuTraceHeader h = KgsToSuHeader(trace.data(), kind, sdepth);
    // Every header's ns must equal the first header's ns, because the sample buffer and
    // trace_bytes were sized from the first.
    if (h.ns != L->ns)
      return R::failure("Trace " + std::to_string(i) + " of " + input + " has " + std::to_string(h.ns) +
                        " samples, the first has " + std::to_string(L->ns));
    const uint8_t* s = trace.data() + 240;
    for (int k = 0; k < L->ns; ++k)
      samples[static_cast<size_t>(k)] =
          kind == KgsKind::Integer ? static_cast<float>(get_i16le(s + 2 * k)) : get_f32le(s + 4 * k);
    if (!out.write(h, samples.data(), L->ns)) return R::failure(CannotWrite(output, out.error()));
  }
  KgsToSu r;
  r.traces = L->traces;
  r.left_out = KgsCutText(input, *L);
  // A file that lacks the cut trace never replaces an older one; the new one
  // then goes with the writer.
  r.written = r.left_out.empty() || !Existe_file(output);
  // When `written` is false, commit is never called, yet the trace count and the left-out text are
  // still returned for the caller to report.
  if (r.written && !out.commit()) return R::failure(CannotWrite(output, out.error()));
  return r;
}

Status ConvertSuToKgs(const std::string& input, const std::string& output, const KgsWriteParams& p,
                      const Progress& progress) {
  SuReader in;
  // A cut last trace is refused here, before any output file is opened.
  if (auto s = in.open(input, SuCutTrace::Refused); !s) return s;
  AtomicFile out(output);
  if (!out.is_open()) return Status::failure(CannotWrite(output, out.error()));
  SuTrace t;
  std::vector<uint8_t> bytes;
  // `i` counts from 1 for the progress callback and the KGS trace number, while the reader takes a
  // 0-based index.
  for (int64_t i = 1; i <= in.traces(); ++i) {
    if (progress && !progress(i, in.traces())) return Status::failure(kConversionStopped);
    if (!in.read(i - 1, t)) return Status::failure(in.error());
    auto k = SuToKgsHeader(t.header, i, p);
    if (!k) return Status::failure(k.error());
    // The samples pass as they are: the same bytes as in the SU file.
    EncodeSuTrace(t.header, t.samples.data(), in.ns(), bytes);
    // EncodeSuTrace lays out the 240-byte SU header followed by the samples. Overwriting its first
    // 240 bytes swaps in the KGS header and leaves the samples as they were.
    std::memcpy(bytes.data(), k->data(), 240);
    if (!out.write(bytes)) return Status::failure(CannotWrite(output, out.error()));
  }
  // Every failure above returns before this commit.
  if (!out.commit()) return Status::failure(CannotWrite(output, out.error()));
  return Status::good();
}

}  // namespace keld::conversion
