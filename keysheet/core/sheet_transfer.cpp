/*
 * Turns the header words of a run of traces into a worksheet and back, then writes the returned
 * words into the SU file. BuildSheet lays the traces under DescriptionRow, one row a trace, with
 * the trace number in kTraceColumn. ReadBackSheet walks the same layout and matches each row by
 * that number, turning every chosen cell into a stored value; it fails whole at the first wrong
 * cell. WriteWords takes that list, checks it against the file, then copies the file piece by
 * piece into an AtomicFile with the words put in, and commits only at the end.
 */
#include "keysheet/core/sheet_transfer.hpp"

#include <algorithm>
#include <cmath>

#include "common/files.hpp"
#include "common/folder_check.hpp"
#include "common/header_io.hpp"
#include "common/numtext.hpp"
#include "common/su_file.hpp"
#include "platform/sheet/ods.hpp"

namespace keld::keysheet {

// Drops the last two characters whatever they are, so "a.SU" also gives "a.ods"; a path of fewer
// than two characters keeps all of them.
std::string SheetCopyPath(const std::string& su_path) {
  if (su_path.size() < 2) return su_path + "ods";
  return su_path.substr(0, su_path.size() - 2) + "ods";
}

// One row more than the traces, for the descriptions; a negative count is clamped to no traces,
// giving a sheet of row 1 alone, kTraceColumn (87) columns wide.
Result<SheetSize> SheetLimits(int64_t traces) {
  if (traces + 1 > kMaxSheetRows)
    return Result<SheetSize>::failure("A worksheet holds at most " + std::to_string(kMaxSheetRows - 1) +
                                      " traces, one a row below the descriptions: choose at most that many "
                                      "between the first and the last trace.");
  return SheetSize{std::max<int64_t>(traces, 0) + 1, kTraceColumn};
}

Sheet DescriptionRow() {
  Sheet s;
  for (const HeaderWord& w : HeaderWords()) s.set_text(1, w.number, w.sheet);
  s.set_text(1, kTraceColumn, kTraceHeading);
  return s;
}

// `row` starts at 1, so the first trace lands in row 2, and go_on is asked with the count of
// traces already placed; unchosen words leave their cells empty, and `chosen` is indexed by word
// number while `values` starts at word 1 in index 0.
Sheet BuildSheet(const std::vector<TraceWords>& traces, const WordChoice& chosen, const GoOn& go_on) {
  Sheet s = DescriptionRow();
  int row = 1;
  for (const TraceWords& t : traces) {
    if (go_on && !go_on(row - 1)) break;
    ++row;
    for (int w = 1; w <= kHeaderWordCount; ++w)
      if (chosen[static_cast<size_t>(w)] == 1) s.set_number(row, w, t.values[static_cast<size_t>(w - 1)]);
    s.set_number(row, kTraceColumn, static_cast<double>(t.trace));
  }
  return s;
}

namespace {
std::string Cell(int row, int col) { return SheetCellName(row, col); }

// A number from a cell: a number cell, or a text that is a number as a whole
// (a value typed with a leading apostrophe).
bool NumberOf(const Sheet& sheet, int row, int col, double& v) {
  switch (sheet.kind(row, col)) {
    case SheetCell::Kind::Number: v = sheet.number(row, col); return std::isfinite(v);
    case SheetCell::Kind::Text: {
      auto d = CDbl(sheet.at(row, col).text);
      if (!d || !std::isfinite(*d)) return false;
      v = *d;
      return true;
    }
    default: return false;
  }
}

std::string Failure(int row, int col, const std::string& why) {
  return "Nothing was written: cell " + Cell(row, col) + " " + why;
}
}  // namespace

// An empty range (last < first) returns an empty list at once, without checking any cell or the
// rows below.
Result<std::vector<WordWrite>> ReadBackSheet(const Sheet& sheet, int64_t first, int64_t last,
                                              const WordChoice& chosen, int ns, const GoOn& go_on) {
  using R = Result<std::vector<WordWrite>>;
  std::vector<WordWrite> out;
  const int64_t count = last - first + 1;
  if (count < 1) return out;
  size_t words = 0;
  for (int w = 1; w <= kHeaderWordCount; ++w) words += chosen[static_cast<size_t>(w)] == 1;
  // The reservation is capped by the sheet's rows, so a long range on a short sheet does not
  // reserve for rows that will fail anyway.
  out.reserve(static_cast<size_t>(std::min<int64_t>(count, sheet.rows())) * words);
  for (int64_t i = 0; i < count; ++i) {
    if (go_on && !go_on(i)) return R::failure("Nothing was written: the reading of the worksheet was stopped.");
    // Row i + 2 must hold trace first + i: with first = 100, row 5 must hold 103.
    const int row = static_cast<int>(i + 2);
    const int64_t trace = first + i;
    double tn = 0;
    if (sheet.kind(row, kTraceColumn) == SheetCell::Kind::Empty)
      return R::failure(Failure(row, kTraceColumn, "should hold trace " + std::to_string(trace) +
                                                        " but is empty: rows were deleted or moved."));
    // An empty trace cell and a wrong one get different messages: the first means rows were
    // deleted or moved, the second also covers sorting, since the exact number no longer matches.
    if (!NumberOf(sheet, row, kTraceColumn, tn) || tn != static_cast<double>(trace))
      return R::failure(Failure(row, kTraceColumn, "should hold trace " + std::to_string(trace) +
                                                        ": rows were sorted, deleted or added."));
    for (int w = 1; w <= kHeaderWordCount; ++w) {
      if (chosen[static_cast<size_t>(w)] != 1) continue;
      double v = 0;
      if (sheet.kind(row, w) == SheetCell::Kind::Empty)
        return R::failure(Failure(row, w, "(word " + std::to_string(w) + ", trace " + std::to_string(trace) +
                                              ") is empty."));
      if (!NumberOf(sheet, row, w, v))
        return R::failure(Failure(row, w, "(word " + std::to_string(w) + ", trace " + std::to_string(trace) +
                                              ") holds \"" + sheet.at(row, w).text + "\", not a number."));
      // The number is taken unscaled (word 72 as stored), and a value that does not fit or would
      // change ns fails with the cell named.
      auto stored = StoredValueOfNumber(w, v, ns);
      if (!stored)
        return R::failure(Failure(row, w, "(trace " + std::to_string(trace) + "): " + stored.error()));
      out.push_back({trace, w, *stored});
    }
  }
  // Rows below the range mean that rows were added (or the range moved).
  const int below = static_cast<int>(count + 2);
  // With count = 3, rows 2 to 4 hold the traces, and every cell of row 5 onward must be empty.
  for (int row = below; row <= sheet.rows(); ++row)
    for (int col = 1; col <= sheet.cols_in_row(row); ++col)
      if (sheet.kind(row, col) != SheetCell::Kind::Empty)
        return R::failure(Failure(row, col, "lies below the last trace " + std::to_string(last) +
                                                ": rows were added."));
  return out;
}

// Every check is done before the AtomicFile is opened, so a refused list leaves no copy behind.
Status WriteWords(const std::string& su_path, int ns, const std::vector<WordWrite>& writes, const GoOn& go_on) {
  InPlaceFile f;
  if (Status s = f.open(su_path, true); !s) return s;  // a read-only file is refused here
  auto stored = ReadSuNs(f);
  if (!stored) return Status::failure(stored.error());
  if (*stored != ns)
    return Status::failure("Nothing was written: " + su_path + " has changed, its traces now hold " +
                           std::to_string(*stored) + " samples, not " + std::to_string(ns) + ".");
  // Only whole traces count, so a write to a cut last trace is refused below as no longer in the
  // file.
  const int64_t traces = SuTraceCount(f.size(), ns);
  for (const WordWrite& w : writes) {
    const HeaderWord* hw = FindHeaderWord(w.word);
    if (w.trace < 1 || w.trace > traces || !hw)
      return Status::failure("Nothing was written: trace " + std::to_string(w.trace) + " is no longer in " +
                             su_path + ".");
    if (!FitsHeaderWord(*hw, w.value))
      return Status::failure("Nothing was written: the value " + std::to_string(w.value) + " does not fit word " +
                             std::to_string(w.word) + " of trace " + std::to_string(w.trace) + ".");
  }
  // A worksheet's words come in the order of their traces: sorted only when
  // they do not, so that a whole line costs no copy.
  const auto by_trace = [](const WordWrite& a, const WordWrite& b) { return a.trace < b.trace; };
  std::vector<WordWrite> resorted;
  // The stable sort keeps writes to one trace in their given order, so when a word appears twice
  // the later value is the one put in last.
  if (!std::is_sorted(writes.begin(), writes.end(), by_trace)) {
    resorted = writes;
    std::stable_sort(resorted.begin(), resorted.end(), by_trace);
  }
  const std::vector<WordWrite>& sorted = resorted.empty() ? writes : resorted;

  // The copy goes in pieces of whole traces, so that every word lies inside
  // one piece; what follows the last whole trace is copied as it is.
  const int64_t trace_bytes = 240 + 4 * static_cast<int64_t>(ns);
  const int64_t per_piece = std::max<int64_t>(1, (int64_t(1) << 20) / trace_bytes);
  std::vector<uint8_t> piece(static_cast<size_t>(per_piece * trace_bytes));
  AtomicFile out(su_path);
  auto failed = [&](const std::string& why) {
    out.discard();
    return Status::failure("Nothing was written, " + su_path + " is as it was: " + why);
  };
  if (!out.is_open()) {
    // The file itself was opened for writing above: a folder that takes no
    // new file is the likely cause, and the one the user must hear of.
    if (auto folder = FolderRefusal(su_path))
      return failed(*folder + "; the changed copy is made there before it takes the file's place.");
    return failed(out.error());
  }
  size_t next = 0;
  for (int64_t at = 0; at < f.size();) {
    // `at` advances by whole pieces until the last one, so it always falls on a trace boundary.
    const int64_t first = at / trace_bytes + 1;  // the trace the piece starts with
    if (go_on && !go_on(first - 1)) return failed("the writing was stopped");
    // The last piece may be shorter and may end in a cut trace, whose bytes are copied unchanged.
    const int64_t n = std::min<int64_t>(static_cast<int64_t>(piece.size()), f.size() - at);
    if (Status s = f.read_at(at, piece.data(), static_cast<size_t>(n)); !s) return failed(s.error);
    const int64_t whole = n / trace_bytes;
    for (int64_t k = 0; k < whole; ++k)
      if (std::string fault = SuLengthFault(piece.data() + k * trace_bytes, first + k, ns, SuSource::File);
          !fault.empty())
        return failed(fault);
    // Writes are sorted and every trace was checked to be in the file, so each write is put in the
    // piece that holds it: with 247 traces a piece, trace 300 lies in the piece starting at 248,
    // at byte 52 × 4240.
    for (; next < sorted.size() && sorted[next].trace < first + whole; ++next) {
      const WordWrite& w = sorted[next];
      // FindHeaderWord was already found non-null for every write in the check loop.
      PutHeaderWord(piece.data() + (w.trace - first) * trace_bytes, *FindHeaderWord(w.word), w.value);
    }
    if (!out.write(piece.data(), static_cast<size_t>(n))) return failed(out.error().empty() ? "the copy could not be written" : out.error());
    at += n;
  }
  // Only the commit makes the copy take the file's place; until then the file is untouched.
  if (!out.commit()) return failed(out.error());
  return Status::good();
}

}  // namespace keld::keysheet
