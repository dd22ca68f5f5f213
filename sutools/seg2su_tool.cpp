#include "sutools/seg2su_tool.hpp"

#include <optional>

#include "common/files.hpp"
#include "common/su_join.hpp"
#include "sutools/formats/seg2_reader.hpp"
#include "sutools/tools.hpp"

namespace keld::sutools {

namespace {

// Why the traces of one file cannot join traces of `ns` samples every `dt`
// us (the first file's, or for the first file its own first trace's): ""
// when every trace agrees.
std::string Misfit(const std::vector<SuTrace>& traces, const SuTraceHeader* first) {
  for (size_t k = 0; k < traces.size(); ++k) {
    const SuTraceHeader& h = traces[k].header;
    const SuTraceHeader& to = first ? *first : traces.front().header;
    if (std::string odd = TraceShapeDifference(h.ns, h.dt, to.ns, to.dt, static_cast<int64_t>(k) + 1, !first);
        !odd.empty())
      return odd;
  }
  return "";
}

// What EachSeg2Trace gives back when `go_on` stopped it.
constexpr const char* kStopped = "stopped";

// Every file in turn, its traces handed to `give` (tracl numbered on across
// files) once the whole file is known to fit the first; a file that does not
// is left out, named in `refused`. A file that cannot be read fails the
// whole, as does a failure of `give`; `go_on` (when given) is asked before
// each file and after each trace, and a false ends it with kStopped.
Status EachSeg2Trace(const std::vector<std::string>& paths, std::vector<std::string>* notes, Seg2Refused& refused,
                     const std::function<Status(SuTrace&)>& give, const Seg2GoOn& go_on) {
  std::optional<SuTraceHeader> first;
  int next_tracl = 1;
  for (size_t k = 0; k < paths.size(); ++k) {
    if (go_on && !go_on(k + 1)) return Status::failure(kStopped);
    const std::string& path = paths[k];
    auto bytes = ReadWholeFile(path);
    if (!bytes) return Status::failure(bytes.error());
    auto file = formats::ReadSeg2(*bytes, path);
    if (!file) return Status::failure(file.error());
    std::vector<std::string> own_notes;
    auto traces = formats::Seg2ToSu(*file, path, next_tracl, &own_notes);
    if (!traces) return Status::failure(traces.error());
    if (traces->empty()) continue;
    if (const std::string odd = Misfit(*traces, first ? &*first : nullptr); !odd.empty()) {
      refused.files.push_back(path), refused.reasons.push_back(odd);
      continue;
    }
    if (notes) notes->insert(notes->end(), own_notes.begin(), own_notes.end());
    if (!first) first = traces->front().header;
    for (SuTrace& t : traces.value()) {
      if (Status s = give(t); !s) return s;
      if (go_on && !go_on(k + 1)) return Status::failure(kStopped);
    }
    next_tracl += static_cast<int>(traces->size());
  }
  return Status::good();
}

}  // namespace

Result<std::vector<SuTrace>> ConvertSeg2Files(const std::vector<std::string>& paths,
                                              std::vector<std::string>* notes, Seg2Refused* refused) {
  std::vector<SuTrace> all;
  Seg2Refused left_out;
  Status s = EachSeg2Trace(
      paths, notes, left_out,
      [&](SuTrace& t) {
        all.push_back(std::move(t));
        return Status::good();
      },
      {});
  if (refused) *refused = left_out;
  if (!s) return Result<std::vector<SuTrace>>::failure(s.error);
  return all;
}

Status ConvertSeg2ToSuFile(const std::vector<std::string>& inputs, const std::string& output,
                           std::vector<std::string>* notes, Seg2Refused* refused, const Seg2GoOn& go_on) {
  for (const std::string& in : inputs)
    if (SameFile(in, output)) return Status::failure("Same Input / Output");
  // Each trace goes out as it is made: a run of a thousand files holds one
  // file in memory, and the old output stays until the new one is whole.
  SuWriter out(output);
  if (!out.is_open()) return Status::failure(out.error());
  Seg2Refused left_out;
  int64_t written = 0;
  Status s = EachSeg2Trace(
      inputs, notes, left_out,
      [&](SuTrace& t) {
        ++written;
        return out.write(t) ? Status::good() : Status::failure(out.error());
      },
      go_on);
  if (refused) *refused = left_out;
  if (s.error == kStopped) return Status::failure(StoppedText("Conversion", output));
  if (!s) return s;
  if (written == 0 && !left_out.files.empty())
    return Status::failure(RefusedText(left_out) + "\nNone of the files could be converted; " + output + " not written");
  if (!out.commit()) return Status::failure(out.error());
  return Status::good();
}

std::string RefusedText(const Seg2Refused& refused) {
  JoinResult r;
  r.unreadable = refused.files;
  r.reasons = refused.reasons;
  r.refused.assign(refused.files.size(), true);
  return JoinLeftOutText(r);
}

int Seg2suMain(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  if (argc <= 1) {
    std::fputs("SEG2SU - SEG-2 files to an SU trace stream\n\n  seg2su FILE... >OUT.su\n\n"
               "Formats 1 to 5 of either byte order; the traces of every file in turn.\n"
               "Without arguments on a display, a window asks for the files.\n",
               err);
    return 1;
  }
  std::vector<std::string> paths(argv + 1, argv + argc);
  std::vector<std::string> notes;
  Seg2Refused refused;
  auto traces = ConvertSeg2Files(paths, &notes, &refused);
  if (!traces) {
    std::fprintf(err, "seg2su: %s\n", traces.error().c_str());
    return 1;
  }
  for (const std::string& n : notes) std::fprintf(err, "seg2su: %s\n", n.c_str());
  // The rest is written; the status says that not every file is in it.
  for (size_t k = 0; k < refused.files.size(); ++k)
    std::fprintf(err, "seg2su: %s left out: %s\n", refused.files[k].c_str(), refused.reasons[k].c_str());
  const int status = WriteSuTraces("seg2su", *traces, out, err);
  return status != 0 ? status : refused.files.empty() ? 0 : 1;
}

}  // namespace keld::sutools
