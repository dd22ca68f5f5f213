/*
 * Decides whether a conversion came through whole and words its report: the expected trace count
 * is compared with what was written, warning lines from the programs are appended, and a checked
 * partial output takes the user's name only when that replaces nothing. Temporary file names in
 * any text are turned back into the user's.
 */
#include "conversion/shell/whole_check.hpp"

#include <algorithm>
#include <filesystem>

#include "common/files.hpp"
#include "common/su_join.hpp"
#include "common/text.hpp"

namespace keld::conversion {

int64_t ExpectedTraces(int64_t whole, bool cut, int64_t trmin, int64_t trmax) {
  const int64_t all = whole + (cut ? 1 : 0);
  // A zero bound on either side means no range was asked, so every trace counts, including a cut
  // one.
  if (trmin == 0 || trmax == 0) return all;
  // Example: 10 whole plus a cut trace with range 3..20 gives lo 3, hi 11, so 9; a range starting
  // past the end gives 0.
  const int64_t lo = std::max<int64_t>(trmin, 1), hi = std::min(trmax, all);
  return std::max<int64_t>(0, hi - lo + 1);
}

std::vector<std::string> WarningLines(const std::string& output) {
  std::vector<std::string> lines;
  for (std::string l : Split(output, '\n')) {
    while (!l.empty() && (l.back() == '\r' || l.back() == ' ')) l.pop_back();
    // Matching is done on a lowercased copy, but the line is kept as printed.
    if (LCase(l).find("warning") != std::string::npos) lines.push_back(l);
  }
  return lines;
}

std::string ShortfallText(const std::string& file, int64_t expected, int64_t written,
                          const std::vector<std::string>& warnings) {
  std::string t = file + ": " + std::to_string(expected) + " traces expected, " + std::to_string(written) + " written";
  for (const auto& w : warnings) t += "\n" + w;
  return t;
}

std::string LeftOutText(const std::vector<std::string>& left_out, const std::string& output, bool written) {
  std::string t;
  for (const auto& l : left_out) t += l + "\n";
  return t + (written ? std::string(kCheckFile) : output + kKeptWithoutThem);
}

Result<bool> PlaceOutput(const std::string& part, const std::string& output, bool whole) {
  // When the part is not whole and the output already exists, the part is left where it is and
  // false is returned.
  if (!whole && Existe_file(output)) return false;
  if (auto s = MoveFileOver(part, output); !s) return Result<bool>::failure(s.error);
  return true;
}

std::string UserNames(std::string text, const std::vector<StandsFor>& names) {
  for (const auto& n : names) Remplace_Chaine(text, n.temporary, n.user);
  namespace fs = std::filesystem;
  // Full paths are replaced first, because replacing bare names first would alter the paths so
  // they no longer match.
  for (const auto& n : names)
    Remplace_Chaine(text, fs::path(n.temporary).filename().string(), fs::path(n.user).filename().string());
  return text;
}

}  // namespace keld::conversion
