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

// Refuses, naming `name` and its `size` in bytes, counts whose values the
// file cannot hold (each value takes a character, and all but the last a
// separator), or a count below 1: asked before room is made for the values,
// and by the window before its run.
Status ColumnsFit(int64_t size, const std::string& name, const ColumnParams& p);

// The traces of a columns file, handed to `give` one by one: the typed
// counts checked against the file's length before room is made, the text
// read a piece at a time, `file.go_on()` asked before every trace.
ReadEnd ReadColumnsRecord(RecordSource& file, const std::string& name, const ColumnParams& p, const TraceSink& give);

// Converts `input` into `run.output` (the run's files, record count and
// trace limit are set here: as many traces as a 32-bit count holds).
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
