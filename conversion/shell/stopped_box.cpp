/*
 * Shows a stopped run's text in an information box, and returns whether the run was stopped.
 */
#include "conversion/shell/stopped_box.hpp"

#include "platform/qtbase/work_guard.hpp"

namespace keld::conversion {

bool TellStopped(ConversionContext& cx, const WorkRun& run, const std::string& text) {
  // A run that was not stopped shows nothing, so the caller carries on.
  if (!run.stopped()) return false;
  cx.sv.msg.ok(text, MsgIcon::Information, kTitle);
  return true;
}

}  // namespace keld::conversion
