/*
 * Runs a caller's per-trace process over the input in one of three ways, chosen by the input's
 * kind and size, and adapts each TraceProcess to the StreamTrace form those runners call. In the
 * in-place case each call to `shared` makes a fresh process; a pipe uses a single one.
 */
#include "sutools/trace_streams.hpp"

#include <algorithm>
#include <cstdint>
#include <thread>

#include "sutools/su_stream.hpp"
#include "sutools/trace_pool.hpp"
#include "sutools/whole_input.hpp"

namespace keld::sutools {

namespace {

// The processing of a whole trace, given its header and samples.
bool OnTrace(TraceProcess& process, StreamTrace& t, std::string& why) {
  TraceRef r;
  r.header = t.header;
  r.ns = t.ns;
  r.dt_us = t.dt_us;
  r.samples = t.samples.data();
  return process(r, why);
}

}  // namespace

int RunIndependentTraces(const char* prog, std::FILE* in, std::FILE* out, std::FILE* err,
                         const std::function<TraceProcess()>& make_process) {
  // hardware_concurrency may report 0, which the clamp lifts to 1.
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  const int64_t file = WholeInput::RegularFileSize(in);
  // An empty regular file (size 0) also takes this path.
  if (file >= 0 && file <= static_cast<int64_t>(kInPlaceFileBytes)) {
    auto shared = [&]() -> SharedProcess {
      return [p = make_process()](StreamTrace& t, std::string& why) mutable { return OnTrace(p, t, why); };
    };
    return RunTraceStreamShared(prog, in, out, err, threads, shared);
  }
  if (file > 0) return RunTraceStreamBatched(prog, in, out, err, threads, make_process);
  // Only -1 (not a regular file read from its start) reaches here.
  TraceProcess one = make_process();
  return RunTraceStream(prog, in, out, err, [&](StreamTrace& t, std::string& why) { return OnTrace(one, t, why); });
}

}  // namespace keld::sutools
