/*
 * Reads a maker's per-channel ASCII records into an SU file. PlacedTextItems splits text into
 * items at commas and line feeds and serves both readers: ParseAdt takes four header words from
 * the information file, and ParseChannelSamples reads one channel file's samples. FindFileAnyCase,
 * CompanionAdt and SelectChannelFiles locate the files, and FileDateWords gives the date words.
 * ConvertKorvan writes one trace per channel file through an ImportWriter that is committed after
 * the last trace.
 */
#include "conversion/importers/korvan_ascii.hpp"

#include <sys/stat.h>

#include <cmath>
#include <ctime>
#include <filesystem>

#include "common/files.hpp"
#include "common/numtext.hpp"
#include "common/text.hpp"
#include "conversion/importers/number_items.hpp"
#include "conversion/importers/su_output.hpp"
#include "conversion/shell/module1.hpp"

namespace keld::conversion {

namespace fs = std::filesystem;

std::vector<std::string> TextItems(std::string_view text, size_t max_items) {
  std::vector<std::string> items;
  for (auto& item : PlacedTextItems(text, max_items)) items.push_back(std::move(item.text));
  return items;
}

// A quoted item is the text up to the next quote, left untrimmed, and whatever follows it up to
// the separator is dropped: "ab"x,1 gives "ab" and "1". An unclosed quote takes the rest of the
// text, and an empty line yields one empty item.
std::vector<TextItem> PlacedTextItems(std::string_view text, size_t max_items) {
  std::vector<TextItem> items;
  size_t i = 0;
  const size_t n = text.size();
  ItemPlace at;
  while (i < n && items.size() < max_items) {
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::string item;
    if (i < n && text[i] == '"') {
      size_t close = text.find('"', i + 1);
      if (close == std::string_view::npos) close = n;
      item = std::string(text.substr(i + 1, close - i - 1));
      i = close < n ? close + 1 : n;
      while (i < n && text[i] != ',' && text[i] != '\n') ++i;  // rest up to the separator
    } else {
      size_t b = i;
      while (i < n && text[i] != ',' && text[i] != '\n') ++i;
      // The separator is not part of the item; trailing CR, blanks and tabs are then cut, so CR LF
      // line ends act like LF.
      item = std::string(text.substr(b, i - b));
      while (!item.empty() && (item.back() == '\r' || item.back() == ' ' || item.back() == '\t')) item.pop_back();
    }
    items.push_back({std::move(item), at});
    // A line end right after a comma ends the same item, not a new empty one.
    bool line_end = false;
    if (i < n && text[i] == ',') {
      ++i;
      size_t j = i;
      while (j < n && (text[j] == ' ' || text[j] == '\t' || text[j] == '\r')) ++j;
      // Example: "1,\r\n2" gives "1", then "2" at place 1 of the next line; a comma at the very
      // end of the text adds no empty item.
      if (j < n && text[j] == '\n') i = j + 1, line_end = true;
    } else if (i < n) {
      ++i;  // the line feed
      line_end = true;
    }
    if (line_end)
      at = {at.line + 1, 1};
    else
      ++at.value;
  }
  return items;
}

Result<AdtInfo> ParseAdt(std::string_view text) {
  auto items = TextItems(text, 18);
  if (items.size() < 9)
    return Result<AdtInfo>::failure("The information file holds " + std::to_string(items.size()) +
                                    " items, 9 at least are needed");
  // k counts items from 1, and a number that CInt refuses is reported as too large.
  auto word = [&](int k, int16_t& out, const char* what) -> std::string {
    auto v = CInt(Val(items[static_cast<size_t>(k - 1)]));
    if (!v) return std::string(what) + " (" + items[static_cast<size_t>(k - 1)] + ") is too large";
    out = *v;
    return {};
  };
  AdtInfo info;
  // All four words are read before any error is checked, and the first failure in this order is
  // the one returned.
  for (auto e : {word(5, info.channels, "Number of channels"), word(6, info.records, "Number of records"),
                 word(8, info.recording_ms, "Recording time"), word(9, info.samples, "Samples per trace")})
    if (!e.empty()) return Result<AdtInfo>::failure(e);
  if (info.samples <= 0)
    return Result<AdtInfo>::failure("Samples per trace " + std::to_string(info.samples) + " in the information file");
  // Example: 500 ms over 1000 samples gives 0.5 x 1000 = 500 microseconds.
  auto dt = CInt(static_cast<double>(info.recording_ms) / info.samples * 1000.0);
  if (!dt || *dt < 0)
    return Result<AdtInfo>::failure("The sample interval of " + std::to_string(info.recording_ms) + " ms over " +
                                    std::to_string(info.samples) + " samples does not fit");
  info.sample_interval = *dt;
  return info;
}

Result<AdtInfo> ReadAdt(const std::string& path) {
  auto bytes = ReadWholeFile(path);
  if (!bytes) return Result<AdtInfo>::failure(bytes.error());
  const auto& b = bytes.value();
  auto r = ParseAdt(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
  if (!r) return Result<AdtInfo>::failure(path + ": " + r.error());
  return r;
}

std::string AdtOutputName(const std::string& adt_path) {
  // A name shorter than three characters gives just "SU".
  std::string base = adt_path.size() >= 3 ? adt_path.substr(0, adt_path.size() - 3) : std::string();
  return base + "SU";
}

std::optional<std::string> FindFileAnyCase(const std::string& path) {
  if (Existe_file(path)) return path;
  fs::path p(path);
  std::error_code ec;
  fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
  const std::string name = p.filename().string();
  // A folder that cannot be listed ends the search with nullopt; the returned name keeps a folder
  // only when `path` had one.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (IEquals(it->path().filename().string(), name) && Existe_file(it->path().string()))
      return p.has_parent_path() ? it->path().string() : it->path().filename().string();
  }
  return std::nullopt;
}

std::optional<std::string> CompanionAdt(const std::string& channel_file) {
  fs::path p(channel_file);
  // rec1.A01 becomes rec1.adt before FindBeside looks for it.
  p.replace_extension(".adt");
  return FindBeside(p.string());
}

ChannelSelection SelectChannelFiles(const std::vector<std::string>& paths) {
  ChannelSelection sel;
  for (const auto& path : BoundSelection(paths, 99)) {
    const char last = path.back();
    if (last >= '0' && last <= '9') sel.files.push_back(path);
  }
  // The output folder comes from the first name given, even when that name was dropped.
  if (!paths.empty()) sel.output = FolderOf(paths.front()) + "korvan.su";
  return sel;
}

Result<int> ParseChannelSamples(std::string_view text, int ns, float* out) {
  // A negative ns reads nothing, items past ns are never split off, and `out` must have room for
  // ns floats.
  auto items = PlacedTextItems(text, static_cast<size_t>(std::max(ns, 0)));
  int k = 0;
  for (const auto& item : items) {
    auto v = NumberItem(item.text, item.at, CSng, "a float sample");
    if (!v) return Result<int>::failure(v.error());
    out[k++] = *v;
  }
  return k;
}

std::optional<DateWords> FileDateWords(const std::string& path) {
  struct stat sb;
  if (::stat(path.c_str(), &sb) != 0) return std::nullopt;
  std::tm tm{};
  time_t t = sb.st_mtime;
  if (!localtime_r(&t, &tm)) return std::nullopt;
  // tm_yday counts from 0, hence the + 1; the year keeps only its last two digits.
  return DateWords{(tm.tm_year + 1900) % 100, tm.tm_yday + 1, tm.tm_hour, tm.tm_min};
}

KorvanResult ConvertKorvan(const KorvanImport& job, const std::function<void(int, const std::string&)>& progress) {
  KorvanResult res;
  if (job.channels < 1 || job.records < 1) {
    res.error = "Number of channels and number of records must be 1 or more";
    return res;
  }
  // This is the number of the last trace (2 records of 24 channels give 48); when it is absent,
  // the error reports more than 32767 traces.
  auto last = TraceNumber(job.records, job.channels, job.channels);
  if (!last) {
    res.error = std::to_string(job.records) + " records of " + std::to_string(job.channels) +
                " channels make more than 32767 traces";
    return res;
  }
  // Files beyond the ones needed are ignored.
  if (static_cast<size_t>(*last) > job.files.size()) {
    res.error = std::to_string(job.records) + " records of " + std::to_string(job.channels) + " channels need " +
                std::to_string(*last) + " channel files, the list holds " + std::to_string(job.files.size());
    return res;
  }
  FullShape w;
  w.trid = 1;
  w.ns = job.ns;
  w.dt = job.dt;
  w.year = job.date.year;
  w.day = job.date.day;
  w.hour = job.date.hour;
  w.minute = job.date.minute;
  // The header is built once with the trace words unset, so an ns or dt that its header word
  // cannot hold is refused before the output is opened.
  if (auto h = MakeFullHeader(w); !h) {
    res.error = h.error();
    return res;
  }
  ImportWriter out(job.output, job.files);
  if (!out.ok()) {
    res.error = out.error();
    return res;
  }
  // One buffer serves every trace; a file that fills fewer than ns of it is refused below, so no
  // trace carries the previous file's samples.
  std::vector<float> samples(static_cast<size_t>(job.ns));
  for (int r = 1; r <= job.records; ++r) {
    for (int c = 1; c <= job.channels; ++c) {
      // Traces run record by record: record 2, channel 3, with 24 channels, is trace 27, read from
      // files[26].
      const int t = (r - 1) * job.channels + c;
      const std::string& file = job.files[static_cast<size_t>(t - 1)];
      if (progress) progress(t, file);
      // The stop is checked after the progress call, which may handle events that set the stop.
      if (job.stopped && job.stopped()) {
        res.error = "Conversion stopped: nothing written";
        return res;
      }
      // A channel file that cannot be read, holds words or too few samples
      // ends the conversion: nothing is written and an older output stays.
      auto bytes = ReadWholeFile(file);
      if (!bytes) {
        res.error = bytes.error() + ": nothing written";
        return res;
      }
      const auto& b = bytes.value();
      auto got = ParseChannelSamples(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()), job.ns,
                                     samples.data());
      if (!got || *got < job.ns) {
        res.error = file + (got ? " holds " + std::to_string(*got) + " of " + std::to_string(job.ns) + " samples"
                                : ": " + got.error()) +
                    ": nothing written";
        return res;
      }
      w.fldr = r;
      w.tracf = c;
      auto h = MakeFullHeader(w);
      if (!out.add(*h, samples)) {
        res.error = out.error();
        return res;
      }
    }
  }
  // The commit after the last trace ends the run, and its failure is reported like any other.
  if (!out.commit()) {
    res.error = out.error();
    return res;
  }
  res.ok = true;
  res.traces = out.traces();
  return res;
}

}  // namespace keld::conversion
