#include "conversion/shell/su_ascii.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>

#include <sys/resource.h>
#include <sys/stat.h>

#include "common/files.hpp"
#include "common/su_file.hpp"
#include "platform/temporaries.hpp"
#include "conversion/shell/module1.hpp"
#include "conversion/shell/move_together.hpp"

namespace keld::conversion {

namespace fs = std::filesystem;

namespace {

constexpr const char* kNoFileWritten = "; no file written";

// Each channel's new file waits for its name in a folder of its own, held
// open and registered to go with a killed program until every file takes its
// name, as is an old file's second name: an export writes at most
// kMostChannelFiles, each with two descriptors beside what the program holds
// open anyway, the process's limit of open files raised for them as far as
// the system allows. Beyond either the export is refused before it begins.
constexpr int64_t kMostChannelFiles = 1000;

Status RoomForChannelFiles(int64_t channels) {
  const auto refused = [&](int64_t most) {
    return Status::failure(std::to_string(channels) + " channel files are more than an export writes together here (" +
                           std::to_string(most) + " at most): export fewer channels at a time");
  };
  if (channels > kMostChannelFiles) return refused(kMostChannelFiles);
  constexpr rlim_t kHeld = 256;  // the program's own: windows, fonts, libraries
  const rlim_t need = 2 * static_cast<rlim_t>(channels) + kHeld;
  struct rlimit lim {};
  if (::getrlimit(RLIMIT_NOFILE, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY || lim.rlim_cur >= need)
    return Status::good();
  struct rlimit raised = lim;
  raised.rlim_cur = lim.rlim_max == RLIM_INFINITY ? need : std::min(need, lim.rlim_max);
  if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) lim = raised;
  if (lim.rlim_cur >= need) return Status::good();
  return refused(lim.rlim_cur > kHeld ? static_cast<int64_t>(lim.rlim_cur - kHeld) / 2 : 0);
}

// What a name leads to, so that two names of one file are told by one look
// at each: the file's device and number where there is one, else the whole
// name with the links of its folders followed (as SameFile compares them).
std::string FileOfName(const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) == 0) return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  std::error_code ec;
  return fs::weakly_canonical(name, ec).string();
}

}  // namespace

std::string FormatSample(float v) {
  // Words that strtod, Python and spreadsheets read back.
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-Inf" : "Inf";
  if (v == 0.0f) v = 0.0f;  // no "-0"
  // The shortest digits that read back as the same float (9 at most), padded
  // to eight decimals: -0.003f gives -3.00000000E-03, not -3.00000003E-03.
  char buf[48];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string s(buf, r.ptr);
  const size_t e = s.find('e');
  std::string mantissa = s.substr(0, e), exponent = s.substr(e + 1);
  if (mantissa.find('.') == std::string::npos) mantissa += '.';
  const size_t decimals = mantissa.size() - mantissa.find('.') - 1;
  if (decimals < 8) mantissa.append(8 - decimals, '0');
  return mantissa + "E" + exponent;
}

bool Calcul_Channel(ConversionState& st, const std::string& file, int32_t& traces, int16_t& channels,
                    int16_t& stacked) {
  traces = 0;
  channels = 0;
  stacked = 0;
  auto L = ReadSuLayoutEveryTrace(file, SuCutTrace::Refused);
  if (!L) return false;
  st.Ns = L->ns;
  st.Dt = L->dt;
  traces = static_cast<int32_t>(std::min<int64_t>(L->traces, INT32_MAX));
  Nb_Channel(file, st.Ns, traces, channels, stacked);
  return true;
}

std::string ChannelFileName(const std::string& su_file, int n) {
  std::string base = su_file.size() >= 2 ? su_file.substr(0, su_file.size() - 2) : std::string();
  std::string num = std::to_string(n);
  if (n < 100) num = std::to_string(1000 + n).substr(2);
  return base + num;
}

Result<std::vector<std::string>> ChannelFiles(const std::string& su_file, int first, int last, int64_t traces) {
  using R = Result<std::vector<std::string>>;
  if (first < 1 || first > last)
    return R::failure("First channel " + std::to_string(first) + " and last channel " + std::to_string(last) +
                      ": nothing to write");
  if (last > traces)
    return R::failure("Last channel " + std::to_string(last) + " is beyond the " + std::to_string(traces) +
                      " traces of " + su_file);
  if (Status room = RoomForChannelFiles(int64_t(last) - first + 1); !room) return R::failure(room.error);
  // Every name is checked before the first file is written: none may be the
  // SU file itself (rec.01 gives rec.01 for the first channel) nor another
  // file of this export.
  std::vector<std::string> names;
  std::set<std::string> files;
  for (int c = first; c <= last; ++c) {
    const std::string name = ChannelFileName(su_file, c - first + 1);
    if (SameFile(name, su_file))
      return R::failure(std::string(kSameInputOutput) + ": channel " + std::to_string(c) + " would be written over " +
                        su_file + "; nothing written");
    // Two names that lead to one file (a link between them) count as one.
    if (!files.insert(FileOfName(name)).second) return R::failure(name + " would be written twice; nothing written");
    // Only a file is replaced: a pipe or a device behind the name stays.
    std::error_code ec;
    if (const auto kind = fs::status(name, ec); fs::exists(kind) && !fs::is_regular_file(kind))
      return R::failure(CannotWrite(name, "not a regular file") + kNoFileWritten);
    // Nor a file the user may not replace.
    if (Status may = MayReplace(name); !may) return R::failure(may.error + kNoFileWritten);
    names.push_back(name);
  }
  return names;
}

Result<std::vector<std::string>> ExportChannels(const std::string& su_file, int first, int last,
                                                const ExportProgress& progress) {
  using R = Result<std::vector<std::string>>;
  SuReader in;
  if (auto s = in.open(su_file, SuCutTrace::Refused); !s) return R::failure(s.error);
  auto checked = ChannelFiles(su_file, first, last, in.traces());
  if (!checked) return checked;
  const std::vector<std::string>& names = *checked;
  // Each channel is written whole as a file of its own beside its name; all
  // take their names only when every one is complete, so a stopped or
  // failed export leaves the older files as they were. What is not moved
  // goes with the files' objects.
  std::vector<std::unique_ptr<AtomicFile>> files;
  std::vector<Move> moves;
  auto cannot = [&](const std::string& name, const std::string& error) {
    return R::failure(CannotWrite(name, error) + kNoFileWritten);
  };
  std::vector<float> s(static_cast<size_t>(in.ns()));
  const int64_t total = last - first + 1;
  for (int c = first; c <= last; ++c) {
    const int n = c - first + 1;
    if (progress && !progress(n, total)) return R::failure(kExportStopped);
    if (!in.read_samples(c - 1, s.data())) return R::failure(in.error());
    std::string text;
    text.reserve(s.size() * 17);
    for (float v : s) text += FormatSample(v) + "\r\n";
    const std::string& name = names[static_cast<size_t>(n - 1)];
    files.push_back(std::make_unique<AtomicFile>(name));
    if (!files.back()->is_open() || !files.back()->write(text)) return cannot(name, files.back()->error());
    auto beside = files.back()->commit_beside();
    if (!beside) return cannot(name, beside.error());
    moves.push_back({*beside, name});
  }
  // All take their names together: a failure on one puts every earlier
  // one back as it was. The error begins with the name that failed.
  if (auto st = MoveTogether(moves); !st) return R::failure("Cannot write " + st.error + kNoFileWritten);
  return names;
}

std::string ColumnsFileName(const std::string& su_file) {
  return (su_file.size() >= 3 ? su_file.substr(0, su_file.size() - 3) : std::string()) + ".txt";
}

void ClampTraceRange(int64_t& first, int64_t& last, int64_t traces) {
  if (first > last) std::swap(first, last);
  if (first < 1) first = 1;
  if (last > traces) last = traces;
}

Status ExportColumns(const std::string& su_file, const std::string& output, int64_t first, int64_t last,
                     const ExportProgress& progress) {
  SuReader in;
  if (auto s = in.open(su_file, SuCutTrace::Refused); !s) return s;
  ClampTraceRange(first, last, in.traces());
  if (first > last) return Status::failure("No trace to export from " + su_file);
  if (SameFile(su_file, output)) return Status::failure(kSameInputOutput);
  const size_t ns = static_cast<size_t>(in.ns());
  const size_t count = static_cast<size_t>(last - first + 1);
  // The block of traces is read once; the values are then written by sample.
  std::vector<float> block;
  block.resize(ns * count);
  // Progress runs over the traces read, then the lines written.
  const int64_t steps = static_cast<int64_t>(count + ns);
  for (size_t t = 0; t < count; ++t) {
    if (progress && !progress(static_cast<int64_t>(t + 1), steps)) return Status::failure(kExportStopped);
    if (!in.read_samples(first - 1 + static_cast<int64_t>(t), block.data() + t * ns)) return Status::failure(in.error());
  }
  AtomicFile out(output);
  if (!out.is_open()) return Status::failure(CannotWrite(output, out.error()));
  std::string line;
  for (size_t i = 0; i < ns; ++i) {
    if (progress && !progress(static_cast<int64_t>(count + i + 1), steps)) return Status::failure(kExportStopped);
    line.clear();
    for (size_t t = 0; t < count; ++t) line += FormatSample(block[t * ns + i]) + ",";
    line += "\r\n";
    if (!out.write(line)) return Status::failure(CannotWrite(output, out.error()));
  }
  if (!out.commit()) return Status::failure(CannotWrite(output, out.error()));
  return Status::good();
}

}  // namespace keld::conversion
