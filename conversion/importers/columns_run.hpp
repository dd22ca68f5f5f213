#pragma once
// A columns file converted in steps through the record importers' run: its
// text read a piece at a time and its values gathered (no more than the
// typed counts take, and those checked against the file's length first),
// then the traces written one by one, `run.go_on` asked before every piece
// and every trace, so the window answers and a close stops the run. The
// output is written beside its name and takes it only when whole.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "conversion/importers/ascii_columns.hpp"
#include "conversion/importers/records/record_run.hpp"

namespace keld::conversion {

// The traces of a columns file, handed to `give` one by one: the typed
// counts checked against the file's length before room is made, the text
// read a piece at a time, `file.go_on()` asked before every trace.
ReadEnd ReadColumnsRecord(RecordSource& file, const std::string& name, const ColumnParams& p, const TraceSink& give);

// Converts `input` into `run.output` (the run's files and record count are
// set here).
RecordOutcome ConvertColumns(const std::string& input, RecordRun run, const ColumnParams& p);

// The number of values of `input`, read as the conversion reads them; `go_on`
// is asked before every piece.
struct ColumnCount {
  int64_t values = 0;
  std::optional<std::string> error;  // why the file cannot be converted
  bool stopped = false;
};
ColumnCount CountColumns(const std::string& input, const std::function<bool()>& go_on = {});

}  // namespace keld::conversion
