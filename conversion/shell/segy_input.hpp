#pragma once
// What the SEG-Y import window reads from the first selected file: samples
// per trace, interval, byte order and the trace count, from whichever byte
// order makes the binary header's format code valid and fills the data with
// whole traces (a big-endian ns of 1025 must not pass for a little-endian
// 260). Counts in 64 bits.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace keld::conversion {

struct SegyInput {
  bool usable = false;  // a known format and a sample count that fits the file
  bool little = false;  // the file is little-endian (segyread endian=1)
  int ns = 0;
  int dt = 0;
  int format = 0;
  int64_t traces = 0;   // whole traces
  bool cut = false;     // bytes of a cut trace after them
  bool damaged = false; // refused as damaged: no trial of other parameters mends it
  bool no_trace = false;  // headers and no whole trace (or no room for one): no trial mends it either
  std::string why;      // when not usable: what is wrong
};

SegyInput DetectSegyInput(const std::string& path);

// The first of `paths` that is more than headers (not `no_trace`), else the
// first of them ("" for none). A record of headers and no trace is left out
// by the run wherever it stands; the selection's boxes, its test run and its
// byte order come from this one.
std::string FirstWithTraces(const std::vector<std::string>& paths);

// The samples per trace and the interval segyread gives the traces of
// `path` read with endian= `endian` (0 big, 1 little, anything else as the
// headers say), whatever the sample format code: ns from the binary header,
// else the first trace header; dt from the first trace header, else the
// binary header (segyread keeps a trace's own interval where it is set).
// segyread reads every record with one ns, so a record whose shape is not
// the first one's would come out as garbled traces. nullopt when the file is
// shorter than its reel header and a trace header.
struct SegyShape {
  int ns = 0, dt = 0;
};
std::optional<SegyShape> ReadSegyShape(const std::string& path, int endian);

// The traces segyread reads from `path` with its endian= (0 big, 1 little,
// anything else as the headers say), ns= (0: the headers') and over=: the
// whole ones, and whether a cut one follows them. Fails, saying why, when
// the file gives no layout of at least one whole trace (a file of headers
// and no trace: "no whole trace: 0 bytes after the headers, ...").
struct SegyTraceCount {
  int64_t whole = 0;
  bool cut = false;
};
Result<SegyTraceCount> CountSegyTraces(const std::string& path, int endian, int ns, bool over);

}  // namespace keld::conversion
