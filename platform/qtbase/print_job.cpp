/*
 * Hands a finished print file to the print system through its lp command and reports how that
 * went. PrintJobOf reads the choices from a QPrinter's dialog into a PrintJob. LpArguments turns
 * the job into lp's command line. LpHandOff returns the function that runs lp hidden, waits on it
 * while pumping events and can be stopped. PrintOutcomeOf turns the resulting Status into the
 * message and icon shown to the user.
 */
#include "platform/qtbase/print_job.hpp"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <algorithm>
#include <cctype>

namespace keld {

namespace {

// lp's message on one line, each of its lines without the "lp: " and
// "Error - " it starts with.
std::string LpReason(const std::string& err) {
  std::string reason;
  size_t at = 0;
  while (at < err.size()) {
    size_t end = err.find('\n', at);
    if (end == std::string::npos) end = err.size();
    std::string line = err.substr(at, end - at);
    at = end + 1;
    // The heads are stripped in this order, so "lp: Error - no such queue" gives "no such queue",
    // while "Error - lp: x" loses only its "Error - ".
    for (const std::string head : {"lp: ", "Error - "})
      if (line.rfind(head, 0) == 0) line.erase(0, head.size());
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    // Blank lines add nothing, and each kept line joins the reason after one blank.
    if (line.empty()) continue;
    reason += (reason.empty() ? "" : " ") + line;
  }
  return reason;
}

}  // namespace

std::vector<std::string> LpArguments(const PrintJob& job) {
  std::vector<std::string> a{"-s"};  // no job number on our standard output
  // Without -d, lp sends the job to its default destination.
  if (!job.queue.empty()) a.insert(a.end(), {"-d", job.queue});
  // A copy count of 0 or below still asks for one copy.
  a.insert(a.end(), {"-t", job.title, "-n", std::to_string(std::max(1, job.copies))});
  auto option = [&a](const std::string& o) { a.insert(a.end(), {"-o", o}); };
  // Collating only means something when there are several copies.
  if (job.copies > 1 && job.collate) option("collate=true");
  if (job.landscape) option("landscape");
  if (!job.media.empty()) option("media=" + job.media);
  if (!job.sides.empty()) option("sides=" + job.sides);
  if (job.grayscale) option("print-color-mode=monochrome");
  if (job.reverse) option("outputorder=reverse");
  a.push_back(job.file);
  return a;
}

PrintHandOff LpHandOff(ProcessLauncher& launcher, EventPump& pump) {
  return [&launcher, &pump](const PrintJob& job, const std::function<bool()>& stopped) -> Status {
    // lp is looked up on the path anew for every job, so a missing lp fails each print with a
    // message naming its package.
    const std::string lp = FindOnPath("lp");
    if (lp.empty()) return Status::failure("the print system's lp command is not installed (Debian package cups-client)");
    std::string err;
    StartRequest req;
    req.program = lp;
    req.args = LpArguments(job);
    req.style = WindowStyle::Hidden;
    req.error_output = &err;
    // No status means lp never ran; a status means it ran and ended.
    const std::optional<int> status = launcher.run_and_wait(req, pump, stopped);
    if (!status) return Status::failure("lp could not be started");
    if (*status == 0) return Status::good();  // the scheduler has the whole job
    // Tested before the error output is read, because a stopped lp ends with a non-zero status
    // whose message would not say why it ended.
    if (stopped && stopped()) return Status::failure("the hand-off to the print system was stopped");
    const std::string reason = LpReason(err);
    if (!reason.empty()) return Status::failure(reason);
    // A status above 128 is read as a signal number plus 128: 143 gives "signal 15".
    if (*status > 128) return Status::failure("lp was ended by signal " + std::to_string(*status - 128));
    return Status::failure("lp ended with status " + std::to_string(*status));
  };
}

PrintOutcome PrintOutcomeOf(const Status& s, bool stopped, const std::string& what, const std::string& where) {
  std::string said = what;
  // Capitalised only where `what` opens a sentence; in the stopped message it stays as given.
  if (!said.empty()) said[0] = char(std::toupper(static_cast<unsigned char>(said[0])));
  if (s) return {said + " has been printed on " + where, MsgIcon::Information};
  if (stopped)
    return {"Printing stopped while " + what + " was handed to " + where +
                ": the print system may hold a part of it, see its queue",
            MsgIcon::Exclamation};
  return {said + " could not be printed on " + where + ": " + s.error, MsgIcon::Critical};
}

PrintJob PrintJobOf(const QPrinter& printer, std::string file, std::string title) {
  PrintJob job;
  job.queue = printer.printerName().toStdString();
  job.file = std::move(file);
  job.title = std::move(title);
  job.copies = printer.copyCount();
  job.collate = printer.collateCopies();
  const QPageLayout layout = printer.pageLayout();
  job.landscape = layout.orientation() == QPageLayout::Landscape;
  const QPageSize size = layout.pageSize();
  // A named size goes by its key; a custom one of 100 by 200 points gives "Custom.100x200". An
  // invalid size leaves media empty, so no media option reaches lp.
  if (size.isValid() && size.id() != QPageSize::Custom) {
    job.media = size.key().toStdString();
  } else if (size.isValid()) {  // in points, the print system's unit when none is named
    const QSize pt = size.sizePoints();
    job.media = "Custom." + std::to_string(pt.width()) + "x" + std::to_string(pt.height());
  }
  switch (printer.duplex()) {
    case QPrinter::DuplexNone: job.sides = "one-sided"; break;
    case QPrinter::DuplexLongSide: job.sides = "two-sided-long-edge"; break;
    case QPrinter::DuplexShortSide: job.sides = "two-sided-short-edge"; break;
    // A landscape sheet is read along its short edge, so it turns on the short edge.
    case QPrinter::DuplexAuto:  // along the long side of the sheet as it is read
      job.sides = job.landscape ? "two-sided-short-edge" : "two-sided-long-edge";
      break;
  }
  job.grayscale = printer.colorMode() == QPrinter::GrayScale;
  // The dialog's "Reverse": the pages are drawn in their order, and the
  // print system reverses them.
  job.reverse = printer.pageOrder() == QPrinter::LastPageFirst;
  return job;
}

}  // namespace keld
