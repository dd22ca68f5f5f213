#pragma once
// Printing on the desktop's print system (CUPS). A program draws its pages
// into a PDF of its own first, in a folder of its own, and only the whole
// file is handed over, by `lp`, whose exit status and message say whether
// the system took the job: a print stopped before the hand-off sends nothing,
// and one the system refused or lost is named with the system's reason. Qt's
// own printing hands on whatever was drawn when a print is abandoned and
// tells nothing of the system's answer.
#include <functional>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "platform/messages.hpp"
#include "platform/process.hpp"
#include "platform/pump.hpp"

class QPrinter;

namespace keld {

struct PrintJob {
  std::string queue;  // the print system's name of the printer ("" for its default)
  std::string file;   // the whole PDF
  std::string title;  // the job's name in the queue
  int copies = 1;
  bool collate = false;
  bool landscape = false;
  std::string media;  // the paper, as the print system names it ("A4"); "" for the printer's own
  std::string sides;  // "one-sided", "two-sided-long-edge", "two-sided-short-edge"; "" for the printer's own
  bool grayscale = false;
  bool reverse = false;  // the last page first
};

// The arguments `lp` is given for `job`.
std::vector<std::string> LpArguments(const PrintJob& job);

// Hands `job` to the print system: good when the system took the whole job,
// otherwise the system's reason. `stopped` is asked while the hand-off waits
// (a close of the window): a stopped hand-off fails, and the system may then
// hold what it had been handed so far. Tests put their own in place of lp.
using PrintHandOff = std::function<Status(const PrintJob& job, const std::function<bool()>& stopped)>;

// The hand-off through `lp` (found on $PATH), run by `launcher` while `pump`
// keeps the windows answering.
PrintHandOff LpHandOff(ProcessLauncher& launcher, EventPump& pump);

// What became of a print of `what` ("the page of LINE1.su") on `where`, as
// the window tells it: `s` is the hand-off's result (or the reason it never
// came to one), `stopped` whether the run was stopped meanwhile.
struct PrintOutcome {
  std::string text;
  MsgIcon icon;
};
PrintOutcome PrintOutcomeOf(const Status& s, bool stopped, const std::string& what, const std::string& where);

// The job that `printer`, as the print dialogs left it, asks for: its
// printer, copies, orientation, paper, sides, colour and page order, for
// `file`.
PrintJob PrintJobOf(const QPrinter& printer, std::string file, std::string title);

}  // namespace keld
