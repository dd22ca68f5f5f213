/*
 * Builds SU trace headers from an importer's header shapes and writes traces through one SU writer
 * into one output. The header builders refuse any value that does not fit its header word.
 * MakeShortHeader and MakeFullHeader share a Fitter that keeps the first misfit. ShortWords fills
 * the common words, and Finish checks ns and dt, applies the additions, then turns a kept misfit
 * into a failure. ImportWriter checks the output name when constructed; add appends traces of one
 * sample count up to a limit, and commit completes the file once. After any error or a commit, add
 * and commit both return false.
 */
#include "conversion/importers/su_output.hpp"

#include <limits>

#include "common/files.hpp"
#include "conversion/shell/state.hpp"

namespace keld::conversion {

namespace {

// Collects the first word that does not fit, so the message names it.
struct Fitter {
  std::string bad;
  // An out-of-range value yields 0 and is recorded only if nothing was recorded before, so year
  // 70000 then hour 40000 leaves bad as "year = 70000".
  int16_t i16(const char* name, int32_t v) {
    if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max()) {
      if (bad.empty()) bad = std::string(name) + " = " + std::to_string(v);
      return 0;
    }
    return static_cast<int16_t>(v);
  }
};

// The ns and dt checks come first and return at once; the additions then overwrite words already
// set by the shape, and the fitter's misfits are only turned into a failure after every addition
// has been tried.
Result<SuTraceHeader> Finish(SuTraceHeader h, Fitter& f, const ShortShape& w, const HeaderAdditions& add) {
  if (w.ns < 1 || w.ns > 32767)
    return Result<SuTraceHeader>::failure("Samples per trace " + std::to_string(w.ns) +
                                          " out of range (1 to 32767)");
  if (w.dt < 0 || w.dt > 32767)
    return Result<SuTraceHeader>::failure("Sample interval " + std::to_string(w.dt) +
                                          " microseconds out of range (0 to 32767)");
  h.ns = static_cast<int16_t>(w.ns);
  h.dt = static_cast<int16_t>(w.dt);
  if (add.sx) h.sx = *add.sx;
  if (add.year) h.year = f.i16("year", *add.year);
  if (add.day) h.day = f.i16("day", *add.day);
  if (add.hour) h.hour = f.i16("hour", *add.hour);
  if (add.minute) h.minute = f.i16("minute", *add.minute);
  if (add.d1) h.d1 = *add.d1;
  if (add.d2) h.d2 = *add.d2;
  // The message names the first misfit, e.g. "Header value hour = 40000 does not fit its 16-bit
  // word".
  if (!f.bad.empty())
    return Result<SuTraceHeader>::failure("Header value " + f.bad + " does not fit its 16-bit word");
  return h;
}

// The 32-bit words are copied as they are; only trid, nvs, nhs and duse pass through the fitter,
// and ns and dt are left for Finish to check.
SuTraceHeader ShortWords(const ShortShape& w, Fitter& f) {
  SuTraceHeader h;
  h.tracl = w.tracl;
  h.tracr = w.tracr;
  h.fldr = w.fldr;
  h.tracf = w.tracf;
  h.cdp = w.cdp;
  h.cdpt = w.cdpt;
  h.trid = f.i16("trid", w.trid);
  h.nvs = f.i16("nvs", w.nvs);
  h.nhs = f.i16("nhs", w.nhs);
  h.duse = f.i16("duse", w.duse);
  return h;
}

}  // namespace

Result<SuTraceHeader> MakeShortHeader(const ShortShape& w, const HeaderAdditions& add) {
  Fitter f;
  // The fitter is passed by reference, so the misfits ShortWords records are the ones Finish
  // reports.
  return Finish(ShortWords(w, f), f, w, add);
}

Result<SuTraceHeader> MakeFullHeader(const FullShape& w, const HeaderAdditions& add) {
  Fitter f;
  SuTraceHeader h = ShortWords(w, f);
  h.ep = w.ep;
  h.offset = w.offset;
  h.gelev = w.gelev;
  h.selev = w.selev;
  h.sdepth = w.sdepth;
  h.gdel = w.gdel;
  h.sdel = w.sdel;
  h.swdep = w.swdep;
  h.gwdep = w.gwdep;
  h.scalel = f.i16("scalel", w.scalel);
  h.scalco = f.i16("scalco", w.scalco);
  h.sx = w.sx;
  h.sy = w.sy;
  h.gx = w.gx;
  h.gy = w.gy;
  h.year = f.i16("year", w.year);
  h.day = f.i16("day", w.day);
  h.hour = f.i16("hour", w.hour);
  h.minute = f.i16("minute", w.minute);
  return Finish(h, f, w, add);
}

// Worked in 64 bits so the limit is checked before narrowing: record 2 of 24 channels, channel 3
// gives 27; record 1366, channel 24 gives 32784, past 32767, so nullopt.
std::optional<int32_t> TraceNumber(int64_t record, int64_t channels, int64_t channel) {
  if (record < 1 || channels < 1 || channel < 1) return std::nullopt;
  int64_t t = (record - 1) * channels + channel;
  if (t > kMaxTraceNumber) return std::nullopt;
  return static_cast<int32_t>(t);
}

// For example, 150 records become 99 and true is returned; 99 stays and gives false.
bool LimitRecords(int& records) {
  if (records <= kMaxRecords) return false;
  records = kMaxRecords;
  return true;
}

std::string OutputRefusal(const std::string& output, const std::vector<std::string>& inputs) {
  // An empty name also counts as missing, since find_first_not_of finds nothing; only spaces are
  // treated as blanks.
  if (output.find_first_not_of(' ') == std::string::npos) return kFileNameMissing;
  for (const auto& in : inputs)
    if (SameFile(in, output)) return kSameInputOutput;
  return "";
}

// When the name is refused, writer_ stays empty, and ok() being false keeps add and commit from
// ever touching it.
ImportWriter::ImportWriter(const std::string& output, const std::vector<std::string>& inputs, int64_t max_traces)
    : output_(output), error_(OutputRefusal(output, inputs)), max_traces_(max_traces) {
  if (!error_.empty()) return;
  writer_.emplace(output);
  if (!writer_->is_open()) error_ = CannotWrite(output, writer_->error());
}

bool ImportWriter::add(const SuTraceHeader& h, const float* samples, int ns) {
  if (!ok() || done_) return false;
  // ns_ is 0 until a trace is accepted, so the first trace fixes the count every later trace must
  // match.
  if (ns < 1 || h.ns != ns || (ns_ != 0 && ns != ns_)) {
    error_ = "Every trace of " + output_ + " must have the same number of samples";
    return false;
  }
  // traces_ only grows on success, so with the default limit the 32768th add is refused.
  if (traces_ >= max_traces_) {
    error_ = "More than " + std::to_string(max_traces_) + " traces in " + output_;
    return false;
  }
  if (!writer_->write(h, samples, ns)) {
    error_ = CannotWrite(output_, writer_->error());
    return false;
  }
  // Recorded only after a successful write, so a refused first trace does not fix the sample
  // count.
  ns_ = ns;
  ++traces_;
  return true;
}

bool ImportWriter::commit() {
  if (!ok() || done_) return false;
  if (traces_ == 0) {
    error_ = "No trace to write into " + output_;
    return false;
  }
  // Set before the writer's commit, so a failed commit is not tried again either.
  done_ = true;
  if (!writer_->commit()) {
    error_ = CannotWrite(output_, writer_->error());
    return false;
  }
  return true;
}

}  // namespace keld::conversion
