/*
 * Reads a columns file through a RecordSource in pieces of at most kPiece bytes and turns it into
 * traces for the record importers' run. ReadColumnsRecord first refuses counts that the file's
 * size cannot hold. It keeps only the ns x traces values it needs, checks the real count, then
 * hands the traces to the sink one at a time. CountColumns reads in the same way without keeping
 * values, to tell the window how many there are.
 */
#include "conversion/importers/columns_run.hpp"

#include <algorithm>
#include <vector>

namespace keld::conversion {

namespace {

constexpr int64_t kPiece = 1 << 20;

// Feeds the whole text of `file` to `values`, a piece at a time.
ReadEnd ReadColumnsText(RecordSource& file, const std::string& name, ColumnValues& values) {
  // The buffer is no larger than the file; an empty file reads nothing and gives a count of 0.
  std::vector<uint8_t> piece(static_cast<size_t>(std::min(file.size(), kPiece)));
  for (int64_t at = 0; at < file.size();) {
    const auto n = static_cast<size_t>(std::min(file.size() - at, kPiece));
    if (!file.read(at, n, piece.data())) return Unreadable(name);
    if (Status s = values.feed({reinterpret_cast<const char*>(piece.data()), n}); !s)
      return ImportError{0, name + ": " + s.error};
    at += static_cast<int64_t>(n);
  }
  if (Status s = values.end(); !s) return ImportError{0, name + ": " + s.error};
  return std::nullopt;
}

}  // namespace

Status ColumnsFit(int64_t size, const std::string& name, const ColumnParams& p) {
  // With INT64_MAX values the count check cannot fail, so only a count below 1 is refused here.
  if (Status s = CheckColumns(INT64_MAX, p); !s) return s;  // a count below 1
  const int64_t need = static_cast<int64_t>(p.ns) * p.traces;
  // n values need at least 2n - 1 bytes, one character each and a separator between them; 5 bytes
  // such as "1,2,3" hold 3 at most, (5 + 1) / 2.
  if (need > (size + 1) / 2)
    return Status::failure(name + ": " + std::to_string(size) + " bytes cannot hold the " + std::to_string(need) +
                           " values of " + std::to_string(p.traces) + " traces of " + std::to_string(p.ns) +
                           " samples");
  return Status::good();
}

ReadEnd ReadColumnsRecord(RecordSource& file, const std::string& name, const ColumnParams& p, const TraceSink& give) {
  if (Status s = ColumnsFit(file.size(), name, p); !s) return ImportError{0, s.error};
  const int64_t need = static_cast<int64_t>(p.ns) * p.traces;
  std::vector<float> kept;
  kept.reserve(static_cast<size_t>(need));
  ColumnValues values(&kept, need);
  if (ReadEnd e = ReadColumnsText(file, name, values)) return e;
  // More values than needed pass: the extra ones were counted but never kept.
  if (Status s = CheckColumns(values.count(), p); !s) return ImportError{0, name + ": " + s.error};
  for (int t = 0; t < p.traces; ++t) {
    if (!file.go_on()) return Unreadable(name);  // the run was stopped
    auto tr = ColumnTrace(kept, p, t);
    if (!tr) return ImportError{0, name + ": " + tr.error()};
    if (ReadEnd e = give(tr->header, tr->samples)) return e;
  }
  return std::nullopt;
}

RecordOutcome ConvertColumns(const std::string& input, RecordRun run, const ColumnParams& p) {
  run.files = {input};
  run.records = 1;
  run.limit = false;
  run.max_traces = INT32_MAX;  // the trace count is a 32-bit word
  return ConvertRecords(run, [&p](RecordSource& file, const std::string& name, int, const TraceSink& give) {
    return ReadColumnsRecord(file, name, p, give);
  });
}

ColumnCount CountColumns(const std::string& input, const std::function<bool()>& go_on) {
  ColumnCount out;
  FileSource file(input, go_on);
  ColumnValues values;
  const ReadEnd e = file.ok() ? ReadColumnsText(file, input, values) : ImportError{0, file.error()};
  out.stopped = file.stopped();
  // A stop is not reported as an error; the count of what was read before it is still given.
  if (e && !out.stopped) out.error = e->what;
  out.values = values.count();
  return out;
}

}  // namespace keld::conversion
