#include "keysheet/core/su_summary.hpp"

#include "common/su_file.hpp"

namespace keld::keysheet {

Result<SuSummary> ReadSuSummary(const std::string& path) {
  // Every trace is looked at: the counts shown and the range offered hold
  // only traces of the first one's length, and a file with another one
  // anywhere (the last included) is refused as it is opened. A cut last
  // trace is not a trace: it is left out, and named.
  auto layout = ReadSuLayoutEveryTrace(path, SuCutTrace::Tolerated);
  if (!layout) return Result<SuSummary>::failure(layout.error());
  return SuSummary{layout->ns, layout->dt, layout->traces, SuCutLeftOutText(path, *layout)};
}

}  // namespace keld::keysheet
