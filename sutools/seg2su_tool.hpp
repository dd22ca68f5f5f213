#pragma once
// seg2su's conversion, shared by its command line and its window.
#include <functional>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "common/su_file.hpp"

namespace keld::sutools {

// The traces of every file in turn, tracl numbered on across files; `notes`
// receives what SU could not hold exactly (a sample interval rounded). A file
// with a trace whose sample count or interval is not the first file's (or,
// in the first file, its first trace's) is left out, named in `refused` with
// the reason ("<file> (<reason>)"): SU traces of several lengths make a file
// that no reader takes whole. A file that cannot be read fails the whole.
struct Seg2Refused {
  std::vector<std::string> files, reasons;
};
Result<std::vector<SuTrace>> ConvertSeg2Files(const std::vector<std::string>& paths,
                                              std::vector<std::string>* notes = nullptr,
                                              Seg2Refused* refused = nullptr);

// Asked before each file and after each trace: the files begun so far
// (from 1); false stops the conversion there.
using Seg2GoOn = std::function<bool(size_t files_begun)>;

// Converts and writes the SU file whole (as an unnamed file beside it, linked
// in once complete), trace after trace: nothing is written when any input
// fails, when every input is refused, or when `go_on` stops it (the failure
// is then StoppedText's). An output that is also an input is refused with
// "Same Input / Output".
Status ConvertSeg2ToSuFile(const std::vector<std::string>& inputs, const std::string& output,
                           std::vector<std::string>* notes = nullptr, Seg2Refused* refused = nullptr,
                           const Seg2GoOn& go_on = {});

// "Not added (refused):" and the refused files, one a line with its reason,
// as the joins say it; "" for none.
std::string RefusedText(const Seg2Refused& refused);

}  // namespace keld::sutools
