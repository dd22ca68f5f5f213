#include "sutools/seg2su_tool.hpp"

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

}  // namespace

Result<std::vector<SuTrace>> ConvertSeg2Files(const std::vector<std::string>& paths,
                                              std::vector<std::string>* notes, Seg2Refused* refused) {
  using R = Result<std::vector<SuTrace>>;
  std::vector<SuTrace> all;
  for (const std::string& path : paths) {
    auto bytes = ReadWholeFile(path);
    if (!bytes) return R::failure(bytes.error());
    auto file = formats::ReadSeg2(*bytes, path);
    if (!file) return R::failure(file.error());
    std::vector<std::string> own_notes;
    auto traces = formats::Seg2ToSu(*file, path, static_cast<int>(all.size()) + 1, &own_notes);
    if (!traces) return R::failure(traces.error());
    if (traces->empty()) continue;
    if (const std::string odd = Misfit(*traces, all.empty() ? nullptr : &all.front().header); !odd.empty()) {
      if (refused) refused->files.push_back(path), refused->reasons.push_back(odd);
      continue;
    }
    if (notes) notes->insert(notes->end(), own_notes.begin(), own_notes.end());
    for (SuTrace& t : traces.value()) all.push_back(std::move(t));
  }
  return all;
}

Status ConvertSeg2ToSuFile(const std::vector<std::string>& inputs, const std::string& output,
                           std::vector<std::string>* notes, Seg2Refused* refused) {
  for (const std::string& in : inputs)
    if (SameFile(in, output)) return Status::failure("Same Input / Output");
  Seg2Refused left_out;
  auto traces = ConvertSeg2Files(inputs, notes, &left_out);
  if (refused) *refused = left_out;
  if (!traces) return Status::failure(traces.error());
  if (traces->empty() && !left_out.files.empty())
    return Status::failure(RefusedText(left_out) + "\nNone of the files could be converted; " + output + " not written");
  return WriteSuFile(output, *traces);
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
