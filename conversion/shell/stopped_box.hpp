#pragma once
// The box of a run that was stopped (a close of its window, Quit, a Cancel):
// said in every case, also when a close stopped it, for the window goes only
// once the run has unwound.
#include <string>

#include "conversion/shell/context.hpp"

namespace keld {
class WorkRun;
}

namespace keld::conversion {

// True when `run` was stopped; `text` (why nothing more is done, and what is
// left: StoppedText in common/files.hpp) is then told.
bool TellStopped(ConversionContext& cx, const WorkRun& run, const std::string& text);

}  // namespace keld::conversion
