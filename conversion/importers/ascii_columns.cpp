/*
 * Turns comma-separated sample text into SU traces in three steps. ColumnValues takes the text in
 * pieces of any size, joins a line that a piece cut in partial_, and parses each whole line,
 * counting every value and keeping the first keep_. CheckColumns compares that count with the
 * typed rows times columns, and ColumnTrace picks one column out of the kept values, which are
 * stored row by row.
 */
#include "conversion/importers/ascii_columns.hpp"

#include <charconv>
#include <cmath>
#include <string>

#include "conversion/importers/number_items.hpp"
#include "conversion/importers/su_output.hpp"

namespace keld::conversion {

// A line lying wholly inside the piece is parsed in place, and only a cut line is copied. With
// pieces "1,2\n3," and "4\n", "1,2" is parsed from the first piece, "3," waits in partial_, and
// "3,4" is parsed when the second piece arrives.
Status ColumnValues::feed(std::string_view piece) {
  while (!piece.empty()) {
    const size_t lf = piece.find('\n');
    if (lf == std::string_view::npos) {
      partial_.append(piece);
      break;
    }
    Status s;
    if (partial_.empty()) {
      s = line(piece.substr(0, lf));
    } else {
      partial_.append(piece.substr(0, lf));
      s = line(partial_);
      partial_.clear();
    }
    if (!s) return s;
    piece.remove_prefix(lf + 1);
  }
  return Status::good();
}

Status ColumnValues::end() {
  if (partial_.empty()) return Status::good();
  const std::string last = std::move(partial_);
  // Clearing the moved-from string leaves partial_ empty, so a second end() parses nothing.
  partial_.clear();
  return line(last);
}

Status ColumnValues::line(std::string_view l) {
  // The count goes up before the blank check, so blank lines still advance the line numbers that
  // errors name.
  ++line_;
  const size_t last = l.find_last_not_of(" \t\r");
  if (last == std::string_view::npos) return Status::good();  // a blank line
  l = l.substr(0, last + 1);
  if (l.back() == ',') l.remove_suffix(1);  // ends the last field; "1,2," holds two
  int64_t field = 0;
  size_t f = 0;
  while (true) {
    const size_t comma = l.find(',', f);
    std::string_view v = l.substr(f, comma == std::string_view::npos ? std::string_view::npos : comma - f);
    ++field;
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    float x = 0;
    auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), x);
    // The whole field must be a number: "1.5x", an empty field (as in "1,,2" or a line of a lone
    // comma) and a value out of float range all fail.
    if (v.empty() || ec != std::errc() || ptr != v.data() + v.size())
      return Status::failure(NotANumberText({line_, field}, v));
    // Values past keep_ are still counted, so count() reports the file's whole total.
    if (out_ && static_cast<int64_t>(out_->size()) < keep_) out_->push_back(x);
    ++count_;
    if (comma == std::string_view::npos) return Status::good();
    f = comma + 1;
  }
}

int64_t ColumnTraces(int64_t values, int ns) {
  if (ns <= 0) return 0;
  // Example: 25 values of 10 samples make 2.5, rounded to 2; 35 values make 3.5, rounded to 4.
  return static_cast<int64_t>(std::nearbyint(static_cast<double>(values) / ns));
}

Status CheckColumns(int64_t values, const ColumnParams& p) {
  if (p.ns < 1) return Status::failure("The number of samples per trace must be at least 1");
  if (p.traces < 1) return Status::failure("The number of traces must be at least 1");
  const int64_t need = static_cast<int64_t>(p.ns) * p.traces;
  if (values < need)
    return Status::failure("The file holds " + std::to_string(values) + " values, fewer than the " +
                           std::to_string(need) + " of " + std::to_string(p.traces) + " traces of " +
                           std::to_string(p.ns) + " samples");
  return Status::good();
}

Result<SuTrace> ColumnTrace(const std::vector<float>& values, const ColumnParams& p, int t) {
  ShortShape w;
  w.fldr = 1;
  w.tracf = w.cdp = t + 1;
  w.trid = w.nvs = w.duse = 1;
  w.nhs = p.radar ? 95 : 1;
  w.ns = p.ns;
  w.dt = p.dt;
  auto h = MakeShortHeader(w);
  if (!h) return Result<SuTrace>::failure(h.error());
  SuTrace tr;
  tr.header = *h;
  tr.samples.resize(static_cast<size_t>(p.ns));
  // Values are stored row by row: with 3 traces, sample 2 of trace 1 is value 2 x 3 + 1 = 7.
  for (int i = 0; i < p.ns; ++i)
    tr.samples[static_cast<size_t>(i)] = values[static_cast<size_t>(static_cast<int64_t>(i) * p.traces + t)];
  return tr;
}

}  // namespace keld::conversion
