// The spreadsheet transfer of the main window: the chosen words of the range
// go to a copy of the template beside the SU file, the user edits it in the
// spreadsheet program, and on Yes the whole sheet is checked, then written.
// The write-out and the write-back are each a run of the window's guard: the
// window answers meanwhile, the progress bar moves, and a close or Cancel
// stops the run between two traces (or rows), leaving the old file.
#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>

#include <algorithm>

#include "common/files.hpp"
#include "common/numtext.hpp"
#include "keysheet/core/range_rules.hpp"
#include "keysheet/core/sheet_transfer.hpp"
#include "keysheet/core/su_summary.hpp"
#include "keysheet/window/excelf.hpp"
#include "keysheet/window/grille.hpp"
#include "platform/messages.hpp"
#include "platform/qt/grid.hpp"
#include "platform/qtbase/work_guard.hpp"
#include "platform/sheet/exchange.hpp"

namespace keld::keysheet {

namespace {
// Keeps the range boxes disabled for the whole transfer, so that the
// write-back covers the traces handed out.
struct RangeLock {
  RangeLock(QLineEdit* a, QLineEdit* b) : a_(a), b_(b) {
    a_->setEnabled(false);
    b_->setEnabled(false);
  }
  ~RangeLock() {
    a_->setEnabled(true);
    b_->setEnabled(true);
  }
  RangeLock(const RangeLock&) = delete;
  RangeLock& operator=(const RangeLock&) = delete;
  QLineEdit *a_, *b_;
};

// The progress bar, shown for as long as the object lives.
struct BarShown {
  explicit BarShown(QProgressBar* bar) : bar_(bar) {
    bar_->setRange(0, 1000);
    bar_->setValue(0);
    bar_->show();
  }
  ~BarShown() { bar_->hide(); }
  BarShown(const BarShown&) = delete;
  BarShown& operator=(const BarShown&) = delete;
  QProgressBar* bar_;
};
}  // namespace

std::unique_ptr<WorkRun> Excelf::begin_transfer() {
  auto run = work_->begin();
  // A grid left open would write into the file the transfer reads or
  // replaces: it takes nothing while a run is on.
  if (run && grille_) {
    run->disable(grille_->FlexArray);
    run->disable(grille_->Text1);
  }
  return run;
}

GoOn Excelf::progress(WorkRun& run, int step, int steps, int64_t total) {
  return [this, &run, step, steps, total](int64_t done) {
    const int64_t part = 1000 * std::clamp<int64_t>(done, 0, total) / std::max<int64_t>(total, 1);
    ProgressBar1->setValue(static_cast<int>((1000 * step + part) / steps));
    return run.keep_going(pump_);
  };
}

void Excelf::Transfert_Tableur() {
  MessageBoxes& boxes = sv.messages;
  if (Check1->isChecked())
    for (int w = 1; w <= 80; ++w) st.Mot_choisi[static_cast<size_t>(w)] = 1;
  if (st.ns <= 0 || st.Nb_traces <= 0) return;

  const std::string path = Text1->text().toStdString();
  const std::string model = st.Directory1 + kTemplateName;
  const std::string copy = SheetCopyPath(path);
  if (!Existe_file(model)) {
    boxes.ok("You must have HEADER.XLS in your KELD\\BIN Folder", MsgIcon::Exclamation, kKeysheetTitle);
    return;
  }
  if (SameFile(copy, path)) {
    boxes.ok("Same Input / Output", MsgIcon::Exclamation, kKeysheetTitle);
    return;
  }
  // The layout of the file that is read and written, taken from it now: the
  // file box may name another file than the one last opened.
  auto file = ReadSuSummary(path);
  if (!file) {
    boxes.ok(file.error(), MsgIcon::Exclamation, kKeysheetTitle);
    return;
  }
  const TraceRange range = SheetRange(Val(Text2->text().toStdString()), Val(Text3->text().toStdString()),
                                      file->traces);
  if (range.first > range.last) {
    boxes.ok("No trace of the file lies between the first and the last trace.", MsgIcon::Exclamation,
             kKeysheetTitle);
    return;
  }
  const int64_t count = range.last - range.first + 1;
  // The size the sheet may come back with, checked before it is handed out.
  const auto limits = SheetLimits(count);
  if (!limits) {
    boxes.ok(limits.error(), MsgIcon::Exclamation, kKeysheetTitle);
    return;
  }
  // A file the user may not write is refused before the sheet is written out:
  // the SU file, written in place, and the sheet, replaced.
  for (const Status& may : {MayWrite(path), MayReplace(copy)})
    if (!may) return boxes.ok(may.error + " " + path + " is as it was.", MsgIcon::Exclamation, kKeysheetTitle);
  // Every question comes before the run it leads to.
  if (Existe_file(copy) &&
      !boxes.yes(copy + " already exists and will be erased", MsgIcon::Question, kKeysheetTitle))
    return;

  RangeLock lock(Text2, Text3);
  const int ns = file->ns;
  const WordChoice chosen = st.Mot_choisi;
  int64_t handed_out = 0;
  {
    auto run = begin_transfer();
    if (!run) return;
    BarShown bar(ProgressBar1);
    auto words = ReadWordRange(path, ns, range.first, count, progress(*run, 0, 3, count));
    Status written = Status::good();
    bool whole = false;  // the workbook written whole
    if (words) {
      std::vector<TraceWords> traces;
      traces.reserve(words->size());
      for (size_t i = 0; i < words->size(); ++i)
        if ((*words)[i]) traces.push_back({range.first + static_cast<int64_t>(i), *(*words)[i]});
      words->clear();
      handed_out = static_cast<int64_t>(traces.size());
      Sheet cells = BuildSheet(traces, chosen, progress(*run, 1, 3, count));
      if (!run->stopped()) {
        written = sv.sheets.write(model, copy, kSheetName, std::move(cells), *limits, progress(*run, 2, 3, count + 1));
        whole = static_cast<bool>(written);
      }
    }
    // A close or Cancel meanwhile: nothing more is asked, what is on the
    // disc is said, and the window goes once the run has unwound. One that
    // came during the last rows and the flush is taken now, with the run on.
    const bool stopped = run->stopped();
    run->last_step(pump_);
    if (stopped || (whole && run->stopped()))
      return boxes.ok(whole ? copy + " has been written whole; stopped before it was opened. " + path +
                                  " is as it was."
                            : StoppedText("Writing the spreadsheet", copy),
                      MsgIcon::Information, kKeysheetTitle);
    if (!words) return boxes.ok(words.error(), MsgIcon::Exclamation, kKeysheetTitle);
    if (!written)
      return boxes.ok(written.error + " " + path + " is as it was.", MsgIcon::Exclamation, kKeysheetTitle);
  }
  if (Status shown = sv.sheets.show(copy); !shown) {
    boxes.ok(shown.error + " The SU file is unchanged.", MsgIcon::Exclamation, kKeysheetTitle);
    return;
  }
  // Asked with no run on: a close under it is dropped, and the answer stands.
  if (boxes.show("Save modification and close EXCEL ?", MsgIcon::Question, MsgButtons::YesNo, "Header edit") !=
      MsgAnswer::Yes)
    return;

  auto run = begin_transfer();
  if (!run) return;
  BarShown bar(ProgressBar1);
  const auto said = [&](const std::string& text, MsgIcon icon) {
    boxes.ok(run->stopped() ? StoppedText("Writing the header words", path) : text,
             run->stopped() ? MsgIcon::Information : icon, kKeysheetTitle);
  };
  auto sheet = sv.sheets.read(copy, kSheetName, *limits, progress(*run, 0, 3, count + 1));
  if (!sheet) return said("Nothing was written: " + sheet.error(), MsgIcon::Exclamation);
  const int64_t last = range.first + handed_out - 1;
  auto writes = ReadBackSheet(*sheet, range.first, last, chosen, ns, progress(*run, 1, 3, handed_out));
  if (!writes) return said(writes.error(), MsgIcon::Exclamation);
  // The file must still hold the ns it was read with: it is checked there.
  if (Status s = WriteWords(path, ns, *writes, progress(*run, 2, 3, file->traces)); !s)
    return said(s.error, MsgIcon::Exclamation);
}

}  // namespace keld::keysheet
