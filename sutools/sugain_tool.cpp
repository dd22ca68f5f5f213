/*
 * Command-line entry for sugain. It checks agc= and wagc=, then runs the stream through
 * RunIndependentTraces with a process that, when agc is on, applies Agc to each trace in place.
 * The half window is worked out per trace from wagc and that trace's own dt. Traces with different
 * intervals therefore get the same window in seconds.
 */
#include <memory>

#include "sutools/agc.hpp"
#include "sutools/args.hpp"
#include "sutools/su_stream.hpp"
#include "sutools/trace_streams.hpp"
#include "sutools/tools.hpp"

namespace keld::sutools {

namespace {

const char* const kDoc =
    "SUGAIN - automatic gain control of SU traces\n"
    "\n"
    "  sugain <stdin >stdout agc=1 [wagc=0.5]\n"
    "\n"
    "Parameters:\n"
    "  agc=1     apply automatic gain control (agc=0, the default, passes the\n"
    "            traces through unchanged)\n"
    "  wagc=W    length in seconds of the window centred on each sample\n"
    "            (default 0.5)\n"
    "\n"
    "Each sample is divided by the RMS amplitude of the samples in its window;\n"
    "near the trace ends the window is cut short. A sample whose window holds\n"
    "only zeros stays 0. The sample interval dt (microseconds) and the sample\n"
    "count ns come from each trace header; headers pass through unchanged.\n";

}  // namespace

int SugainMain(int argc, const char* const* argv, std::FILE* in, std::FILE* out, std::FILE* err) {
  if (WantsSelfDoc(argc, in)) {
    std::fputs(kDoc, out);
    return 1;
  }
  auto kv = ParseKeyValues(argc, argv, {"agc", "wagc"});
  if (!kv) {
    std::fprintf(err, "sugain: %s\n", kv.error().c_str());
    return 1;
  }
  bool agc = false;
  if (auto it = kv->find("agc"); it != kv->end()) {
    // Only the exact strings "0" and "1" are accepted.
    if (it->second != "0" && it->second != "1") {
      std::fprintf(err, "sugain: agc=%s: give agc=1 or agc=0\n", it->second.c_str());
      return 1;
    }
    agc = it->second == "1";
  }
  double wagc = 0.5;
  if (auto it = kv->find("wagc"); it != kv->end()) {
    auto w = ParseNumber(it->second);
    if (!w) {
      std::fprintf(err, "sugain: wagc=: %s\n", w.error().c_str());
      return 1;
    }
    // Written as a negated test so that a NaN window is refused along with zero and negative ones.
    if (!(*w > 0)) {
      std::fprintf(err, "sugain: wagc=%s: the window must be longer than 0 s\n", it->second.c_str());
      return 1;
    }
    wagc = *w;
  }
  // Traces are independent: a shot is shared out among the processors, each
  // thread with its own work space.
  auto make = [agc, wagc]() -> TraceProcess {
    // make builds one Agc per call, so each process built from it has a work space of its own.
    auto gain = std::make_shared<Agc>();
    return [agc, wagc, gain](TraceRef& t, std::string&) {
      // With agc=0 the trace goes through unchanged. For example, wagc 0.5 s at dt 1 ms gives a
      // half window of 250 samples.
      if (agc) gain->apply(t.samples, t.ns, AgcHalfWindow(wagc, t.dt_seconds()));
      return true;
    };
  };
  return RunIndependentTraces("sugain", in, out, err, make);
}

}  // namespace keld::sutools
