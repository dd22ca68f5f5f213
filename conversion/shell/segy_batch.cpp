/*
 * Builds the shell lines that run the Seismic Unix programs on SEG-Y, SEG-D and SU files, and
 * writes them out as a batch file. Every line starts from a program named through ShellProgram in
 * su_dir and puts each path through ShellWord. Numbers are written with to_string, so only digits
 * and a sign come from the boxes. WriteBatch joins the lines, each ended by LF, and writes the
 * file through WriteFileAtomic.
 */
#include "conversion/shell/segy_batch.hpp"

#include <cmath>
#include <filesystem>

#include "common/files.hpp"
#include "common/numtext.hpp"
#include "common/shell.hpp"

namespace keld::conversion {

namespace {

std::string N(int64_t v) { return std::to_string(v); }
// The blank-prefixed form of the batch lines' trace numbers (" 1", "-1").
std::string Blank(int64_t v) { return (v >= 0 ? " " : "") + std::to_string(v); }

// The common start of every segyread line: the program, then its input given as tape=.
std::string Read(const std::string& su_dir, const std::string& in) {
  return ShellProgram(su_dir, "segyread") + " tape=" + ShellWord(in);
}

}  // namespace

// std::filesystem::absolute resolves a relative path against the current working directory. If it
// reports an error, or the path is empty, the text is returned unchanged.
std::string BatchPath(const std::string& path) {
  std::error_code ec;
  auto a = std::filesystem::absolute(path, ec);
  return ec || path.empty() ? path : a.string();
}

// A NaN fails both comparisons and gives INT32_MIN. A value that rounds to 3e9 gives INT32_MAX,
// and one that rounds to -3e9 gives INT32_MIN.
int32_t BoxNumber(const std::string& text) {
  const double v = std::round(Val(text));
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (!(v < 2147483647.0)) return INT32_MAX;
  return static_cast<int32_t>(v);
}

std::string SegyConvertLine(const std::string& su_dir, const SegyreadBoxes& b, const std::string& in,
                            const std::string& out) {
  // The ns= part is written only when ns is non-zero. The trace range is written only when both
  // bounds are non-zero, so trmin=5 with trmax=0 writes no range. Blank turns 5 into "trmin= 5"
  // and -1 into "trmin=-1".
  std::string line = Read(su_dir, in) + " conv=" + N(b.conv) + " over=" + N(b.over) + " endian=" + N(b.endian);
  if (b.ns != 0) line += " ns=" + N(b.ns);
  if (b.trmin != 0 && b.trmax != 0) line += " trmin=" + Blank(b.trmin) + " trmax=" + Blank(b.trmax);
  return line + " | " + ShellProgram(su_dir, "segyclean") + " >" + ShellWord(out);
}

std::string SegyTestLine(const std::string& su_dir, const SegyreadBoxes& b, const std::string& in,
                         const std::string& out) {
  // The shell accepts the redirection before segyread's parameters. The range is fixed at traces 1
  // to 24, whatever the boxes hold.
  return Read(su_dir, in) + " >" + ShellWord(out) + " conv=" + N(b.conv) + " over=" + N(b.over) +
         " endian=" + N(b.endian) + " trmin=1 trmax=24";
}

std::string SegyTrialLine(const std::string& su_dir, const std::string& in, const std::string& out, int ns, int over) {
  // The trial fixes endian=0 and conv=1 and reads a single trace; only over= and ns= vary.
  return Read(su_dir, in) + " >" + ShellWord(out) + " endian=0 conv=1 over=" + N(over) + " trmax=1 ns=" + Blank(ns);
}

std::string SegdLine(const std::string& su_dir, const std::string& in, const std::string& out) {
  return ShellProgram(su_dir, "segdread") + " tape=" + ShellWord(in) + " >" + ShellWord(out);
}

std::string SegyToSuLine(const std::string& su_dir, const std::string& in, const std::string& out, bool little) {
  return Read(su_dir, in) + (little ? " endian=1 | " : " endian=0 | ") + ShellProgram(su_dir, "segyclean") + " >" +
         ShellWord(out);
}

std::vector<std::string> AppendLines(const std::string& temp_su, const std::string& joined, bool remove_temp) {
  // Each call's cat appends with >>, so the joined file grows by one record per call. The
  // temporary file is removed only when asked.
  std::vector<std::string> lines = {"cat " + ShellWord(temp_su) + " >>" + ShellWord(joined)};
  if (remove_temp) lines.push_back("rm -f " + ShellWord(temp_su));
  return lines;
}

std::vector<std::string> SuToSegyLines(const std::string& su_dir, const std::string& in, const std::string& out,
                                       const SegywriteBoxes& b) {
  // The empty second element is written out as an empty line between segyhdrs and segywrite.
  return {ShellProgram(su_dir, "segyhdrs") + " <" + ShellWord(in), "",
          ShellProgram(su_dir, "segywrite") + " <" + ShellWord(in) + " tape=" + ShellWord(out) + " conv=" + N(b.conv) +
              " trmin=" + N(b.trmin) + " trmax=" + N(b.trmax) + " endian=" + N(b.endian) + " buffer=" + N(b.buffer) +
              " errmax=" + N(b.errmax)};
}

Status WriteBatch(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  // Every line gets its own LF, the last one included; no lines give an empty file.
  for (const auto& l : lines) text += l + "\n";
  return WriteFileAtomic(path, text);
}

}  // namespace keld::conversion
