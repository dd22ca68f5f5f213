#pragma once
// Comma-separated columns of sample values: one line per sample, one column
// per trace, trace 1 first. Read from text into SU traces with the header
// words of the ASCII importer window.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "common/su_file.hpp"

namespace keld::conversion {

// The values of a text fed in pieces, in reading order: fields separated by
// commas or line ends (LF or CR LF), blanks around a field ignored, blank
// lines skipped, and one comma at a line's end taken as the end of its last
// field (the columns export ends every line so), not as an empty field.
// Fails naming the line and field of a field that is not a number.
class ColumnValues {
 public:
  // Values go onto `out` (when given) while it holds fewer than `keep`; all
  // are read, checked and counted.
  explicit ColumnValues(std::vector<float>* out = nullptr, int64_t keep = INT64_MAX) : out_(out), keep_(keep) {}
  // The next piece of the text; a piece may end inside a line.
  Status feed(std::string_view piece);
  // The end of the text: its last line, when no line end closed it.
  Status end();
  int64_t count() const { return count_; }

 private:
  Status line(std::string_view l);
  std::vector<float>* out_;
  int64_t keep_;
  int64_t count_ = 0, line_ = 0;
  std::string partial_;  // the start of a line a piece cut
};

// The trace count that `values` values of `ns` samples make: values / ns,
// rounded to the nearest whole number (halves to even); 0 when ns <= 0.
int64_t ColumnTraces(int64_t values, int ns);

struct ColumnParams {
  int ns = 0;       // samples per trace (rows used)
  int traces = 0;   // columns used
  int dt = 0;       // the sample-rate box, written unchanged into dt
  bool radar = false;
};

// Refuses a count below 1, and `values` fewer than ns x traces (nothing is
// padded).
Status CheckColumns(int64_t values, const ColumnParams& p);
// Trace t (from 0) of values that passed CheckColumns: value k (from 0) is
// sample k / traces of trace k % traces.
Result<SuTrace> ColumnTrace(const std::vector<float>& values, const ColumnParams& p, int t);

}  // namespace keld::conversion
