#pragma once
// The stream of a program whose traces are independent of each other
// (sufilter, sugain), taken the way that is fastest for its kind: a short
// regular file (a shot) read in place and shared out once among threads, a
// long one in blocks reused on worker threads while the next is read, a
// pipe one trace at a time. The output bytes are the same whichever way.
#include <cstdio>
#include <functional>

#include "sutools/trace_batch.hpp"

namespace keld::sutools {

// Regular files up to this size are read in place: their pages cost less
// than the blocks a batch would fill for them, and their threads start and
// join once. Longer files go through in blocks, whose memory is met only
// once whatever the file's length.
inline constexpr size_t kInPlaceFileBytes = 8u << 20;

// Reads every trace from `in`, processes it and writes it to `out` in input
// order, on up to four threads; messages and the exit status are those of
// RunTraceStream.
int RunIndependentTraces(const char* prog, std::FILE* in, std::FILE* out, std::FILE* err,
                         const std::function<TraceProcess()>& make_process);

}  // namespace keld::sutools
