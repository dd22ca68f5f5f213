// The preview tab: composing the page when the tab opens, zoom, page and
// printer set-up, print, clipboard, the picture file, the outside graphical
// program and "End".
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPageLayout>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QBuffer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "common/files.hpp"
#include "common/numtext.hpp"
#include "common/text.hpp"
#include "ombrix/page/colours.hpp"
#include "ombrix/page/velocity.hpp"
#include "ombrix/render/render.hpp"
#include "ombrix/window/parameters.hpp"
#include "platform/qtbase/print_job.hpp"
#include "platform/qtbase/work_guard.hpp"

namespace keld::ombrix {

namespace {

// A picture is SVG unless its name asks for PDF; a name that says neither
// (".wmf", as users of the old program type, or none) gets ".svg", so that
// the name tells what the file holds.
std::string WithPictureExtension(const std::string& name) {
  if (name.size() >= 4) {
    const std::string_view ext = std::string_view(name).substr(name.size() - 4);
    if (IEquals(ext, ".svg") || IEquals(ext, ".pdf")) return name;
  }
  return name + ".svg";
}

}  // namespace

void Parameters::SSTab1_Click(int index) {
  if (SSTab1->tabText(index) == "Print preview") {
    vp->setVisible(true);
    DoDocument();
  } else {
    vp->setVisible(false);
  }
}

void Parameters::DoDocument() {
  if (work_->running()) return;
  if (combo1->currentIndex() < 0) combo1->setCurrentIndex(0);
  const Controls c = ReadControls();
  ComposeHooks hooks;
  hooks.messages = &sv_.messages;
  hooks.working_folder = st_.working_folder;
  // The checks, their boxes and the velocity model's dialog come before the
  // run, and the composition asks nothing: a close under them is the user's
  // to answer.
  const SectionLayout lay = CheckDocument(st_.page, c, st_.su, st_.mv, hooks);
  if (lay.Text8) Text8->setText(QString::fromStdString(*lay.Text8));
  if (lay.Text9) Text9->setText(QString::fromStdString(*lay.Text9));
  if (!lay.ok) {
    clear_preview();
    return;
  }
  if (c.velocity == 1 && !VelModelFile(st_.su.path, st_.mv.vel_file)) {
    hooks.locate_vel = [this](const std::string& folder) {
      FileDialogSpec desc;
      desc.title = "Velocity model selection";
      desc.folder = folder;
      desc.filter = "*.VEL|*.VEL|";
      desc.name = "*.VEL";
      desc.must_exist = true;
      return sv_.dialogs.open_file(desc);
    };
    LocateVelModel(st_.mv, hooks);
    hooks.locate_vel = nullptr;
  }
  auto run = work_->begin();
  if (!run) return;
  hooks.progress = [this](int64_t done, int64_t total) {
    show_progress(done, total);
    sv_.pump.pump();
  };
  hooks.stopped = run->stop_check();  // closed or ended meanwhile: no page
  setCursor(Qt::WaitCursor);
  // The composition hands control to the window at every trace: it draws from
  // a copy of the file's summary taken now, and no other file can be loaded
  // until it ends, so the samples it reads always fit the buffer it sized.
  const SuSummary su = st_.su;
  if (!DrawDocument(st_.vp, lay, c, su, st_.mv, hooks)) st_.vp.KillDoc();
  draw_preview(*run);
}

// A page of many traces takes the preview a while to draw: in steps of `run`.
void Parameters::draw_preview(WorkRun& run) {
  preview_step_ = drawing_step(run);
  vp->updatePreview();
  preview_step_ = nullptr;
}

void Parameters::show_progress(int64_t done, int64_t total) {
  const int most = int(std::clamp<int64_t>(total, 1, INT_MAX));
  if (!ProgressBar1->isVisible() || ProgressBar1->maximum() != most) {
    ProgressBar1->setRange(0, most);
    ProgressBar1->setVisible(true);
  }
  ProgressBar1->setValue(int(std::clamp<int64_t>(done, 0, most)));
}

RenderStep Parameters::drawing_step(WorkRun& run, int part, int parts) {
  return [this, &run, part, parts](int64_t done, int64_t total) {
    show_progress(part * total + done, parts * total);
    return run.keep_going(sv_.pump);
  };
}

// The picture file is drawn and written on a thread of its own while this
// one keeps the window answering and shows the progress: the PDF writer puts
// the whole page together at its end, seconds for a page of millions of
// strokes, during which no step is asked. A stop is seen at the next page of
// strokes; the last ask, before the new file takes its name, is answered
// here after the window has been handed control at least once, so that a
// stop asked for at any moment keeps the old file.
Status Parameters::save_picture(WorkRun& run, const std::string& name, const std::optional<QRect>& crop) {
  std::atomic<int64_t> done{0}, total{1};
  std::atomic<bool> stop{false};
  std::mutex m;
  std::condition_variable cv;
  bool asked = false, answered = false, keep = false, finished = false;
  Status result;
  std::thread worker([&] {
    Status s = SavePicture(st_.vp.page(), name, crop, [&](int64_t d, int64_t t) {
      done = d;
      total = t;
      if (d < t) return !stop;
      std::unique_lock lock(m);
      asked = true;
      cv.notify_all();
      cv.wait(lock, [&] { return answered; });
      return keep;
    });
    std::lock_guard lock(m);
    result = std::move(s);
    finished = true;
    cv.notify_all();
  });
  for (;;) {
    // The last ask is answered after a hand-back that showed it: the
    // progress is whole then, and a stop asked for meanwhile is seen.
    bool pending;
    {
      std::lock_guard lock(m);
      pending = asked && !answered;
    }
    show_progress(done, total);
    if (pending) sv_.pump.pump();  // whatever the time since the last
    if (!run.keep_going(sv_.pump)) stop = true;
    std::unique_lock lock(m);
    if (pending) {
      keep = !stop;
      answered = true;
      cv.notify_all();
    }
    // Once stopped, the thread is only ending (its writer closing a page cut
    // short): the window is handed control less often meanwhile.
    const auto wait = std::chrono::milliseconds(stop ? 100 : 10);
    if (cv.wait_for(lock, wait, [&] { return finished || (asked && !answered); }) && finished) break;
  }
  worker.join();
  return result;
}

void Parameters::clear_preview() {
  st_.vp.KillDoc();
  vp->updatePreview();
  if (!work_->running()) show_page_buttons();
}

// Print, clipboard and picture file need a page: off while the preview is
// blank (nothing loaded yet, a refused layout, a cleared preview). Every
// change of the page happens in a run, so this follows the end of each run,
// once the guard has given the controls back.
void Parameters::show_page_buttons() {
  const bool page = st_.vp.page().composed;
  for (QPushButton* b : {cmdPrint, Command11, Record_WMF}) b->setEnabled(page);
}

void Parameters::cmbPercent_Click() {
  const double pct = Val(cmbPercent->currentText().toStdString());
  vp->setZoomMode(QPrintPreviewWidget::CustomZoom);
  if (pct > 0) vp->setZoomFactor(pct / 100);
}

void Parameters::cmbZoomMode_Click() {
  const int p = cmbZoomMode->currentIndex();
  if (p == 0) {
    vp->setViewMode(QPrintPreviewWidget::SinglePageView);
    cmbPercent_Click();
    cmbPercent->setEnabled(true);
    return;
  }
  cmbPercent->setEnabled(false);
  switch (p) {
    case 1:  // thumbnails of the pages
      vp->setViewMode(QPrintPreviewWidget::AllPagesView);
      break;
    case 2:
      vp->setViewMode(QPrintPreviewWidget::FacingPagesView);
      vp->setZoomMode(QPrintPreviewWidget::FitInView);
      break;
    case 4:
      vp->setViewMode(QPrintPreviewWidget::SinglePageView);
      vp->setZoomMode(QPrintPreviewWidget::FitToWidth);
      break;
    default:  // the whole page, stretched into the view
      vp->setViewMode(QPrintPreviewWidget::SinglePageView);
      vp->setZoomMode(QPrintPreviewWidget::FitInView);
      break;
  }
}

void Parameters::chkPhysicalPage_Click() { st_.physical_page = !st_.physical_page; }

void Parameters::chkShowGuides_Click() {
  st_.show_guides = chkShowGuides->isChecked();
  auto run = work_->begin();
  if (run) draw_preview(*run);
}

// The set-up dialogs run no work: asked with no run on, a close under them is
// the user's to answer. None while a run is on (their buttons are off then).
// The page set-up opens on the margins of the boxes, and a margin the user
// leaves as it is keeps its box; Cancel changes nothing.
void Parameters::cmdPageSetup_Click() {
  if (work_->running() || !sv_.page_setup) return;
  QMarginsF given = printer_->pageLayout().margins(QPageLayout::Millimeter);
  given.setLeft(Val(Text8->text().toStdString()));
  given.setTop(Val(Text9->text().toStdString()));
  printer_->setPageMargins(given, QPageLayout::Millimeter);
  given = printer_->pageLayout().margins(QPageLayout::Millimeter);  // as the printer can take them
  if (!sv_.page_setup(*printer_)) return;
  const QMarginsF m = printer_->pageLayout().margins(QPageLayout::Millimeter);
  // Changed as the dialog shows a margin: to a hundredth of a millimetre.
  auto changed = [](double a, double b) { return RoundHalfEven(100 * a) != RoundHalfEven(100 * b); };
  if (changed(m.left(), given.left())) Text8->setText(QString::fromStdString(CStr(m.left())));
  if (changed(m.top(), given.top())) Text9->setText(QString::fromStdString(CStr(m.top())));
  clear_preview();
  read_page_size();
  Text11->setText(QString::fromStdString(paper_size_text()));
  clear_preview();
}

void Parameters::cmdPrinterSetup_Click() {
  if (work_->running()) return;
  const int32_t w0 = st_.page.width, h0 = st_.page.height;
  if (sv_.printer_setup) sv_.printer_setup(*printer_);
  read_page_size();
  if (st_.page.width != w0 || st_.page.height != h0) {
    clear_preview();
    Text11->setText(QString::fromStdString(paper_size_text()));
    const QString name = printer_->printerName();
    Text17->setText(name.isEmpty() ? QString("PDF file (no printer)") : name);
  }
}

// Prints the composed page: drawn into a PDF in a folder of this run's own,
// then handed whole to the print system, so that a stop before the hand-off
// sends nothing and the system's answer is told. With no printer on the
// machine the page goes to a PDF file beside the SU file, and the user is told
// where; a PDF file chosen in the printer dialog (which asked about an old
// one) takes it as a picture file does. The page stays as it is meanwhile:
// nothing changes it while a run is on.
void Parameters::cmdPrint_Click() {
  if (!st_.vp.page().composed || work_->running()) return;
  const std::string chosen =
      printer_->outputFormat() == QPrinter::PdfFormat ? printer_->outputFileName().toStdString() : std::string();
  const bool printer =
      chosen.empty() && (sv_.has_printer ? sv_.has_printer() : !QPrinterInfo::availablePrinters().isEmpty());
  const std::string& su = st_.su.path;
  const std::string name = !chosen.empty() ? chosen : (su.size() >= 2 ? su.substr(0, su.size() - 2) : su) + "pdf";
  if (!printer && chosen.empty() && Existe_file(name) == 1 &&
      !sv_.messages.yes("No printer is installed: the page goes to " + name +
                            ", which already exists. Replace this file ?",
                        MsgIcon::Question, kOmbrixTitle))
    return;
  auto run = work_->begin();
  if (!run) return;
  setCursor(Qt::WaitCursor);
  if (printer) {
    print_page(*run);
    return;
  }
  Status s = save_picture(*run, name, std::nullopt);
  const std::string page = chosen.empty() ? "No printer is installed: the page" : "The page";
  if (s)
    sv_.messages.ok(page + " has been written to " + name, MsgIcon::Information, kOmbrixTitle);
  else if (run->stopped())
    sv_.messages.ok(StoppedText("Printing", name), MsgIcon::Information, kOmbrixTitle);
  else
    sv_.messages.ok(chosen.empty() ? "No printer is installed and the PDF file could not be written: " + s.error
                                   : "The PDF file could not be written: " + s.error,
                    MsgIcon::Critical, kOmbrixTitle);
}

void Parameters::print_page(WorkRun& run) {
  // A printer Qt cannot use loses its name there: the printer box still
  // shows it, and the print system says what became of it.
  const std::string queue =
      (printer_->printerName().isEmpty() ? Text17->text() : printer_->printerName()).toStdString();
  const std::string title = st_.su.path.empty() ? "ombrix" : std::filesystem::path(st_.su.path).filename().string();
  TempFolder folder(SystemTempPattern("ombrix-print"));
  const std::string pdf = folder.path() + "/page.pdf";
  Status s = folder.path().empty() ? Status::failure("no temporary folder could be made for it")
                                   : save_picture(run, pdf, std::nullopt);
  if (run.stopped()) {
    sv_.messages.ok("Printing stopped: nothing was sent to " + queue, MsgIcon::Information, kOmbrixTitle);
    return;
  }
  if (s) {
    PrintJob job = PrintJobOf(*printer_, pdf, title);
    job.queue = queue;
    s = (sv_.hand_off ? sv_.hand_off : LpHandOff(sv_.launcher, sv_.pump))(job, run.stop_check());
  }
  const PrintOutcome told = PrintOutcomeOf(s, run.stopped(), "the page of " + title, queue);
  sv_.messages.ok(told.text, told.icon, kOmbrixTitle);
}

void Parameters::ListePolices_Click() {
  if (ListePolices->currentIndex() < 0) return;
  st_.vp.style.font_name = ListePolices->currentText().toStdString();
}

std::optional<QRect> Parameters::crop_rect() const {
  if (crop->checkState() != Qt::Checked) return std::nullopt;
  const int32_t L = st_.page.left, T = st_.page.top;
  return QRect(QPoint(L, T), QPoint(L + int32_t(st_.mv.Large_plot), T + int32_t(st_.mv.Haut_plot)));
}

// The clipboard takes the page (or the section) as an image and as SVG; it is
// changed only once both are drawn.
void Parameters::Command11_Click() {
  if (!st_.vp.page().composed) return;
  auto run = work_->begin();
  if (!run) return;
  setCursor(Qt::WaitCursor);
  const auto r = crop_rect();
  const QImage image = PageImage(st_.vp.page(), 150, r, 0, drawing_step(*run, 0, 2));
  const QByteArray svg = image.isNull() ? QByteArray() : PageSvg(st_.vp.page(), r, drawing_step(*run, 1, 2));
  if (svg.isEmpty()) {
    if (run->stopped())
      sv_.messages.ok("Copy to clipboard stopped: the clipboard is as it was", MsgIcon::Information, kOmbrixTitle);
    return;
  }
  auto* mime = new QMimeData;
  mime->setImageData(image);
  mime->setData("image/svg+xml", svg);
  QApplication::clipboard()->clear();
  QApplication::clipboard()->setMimeData(mime);
}

// The picture file: SVG (PDF when the name ends in ".pdf"), written beside its
// name and renamed over an older file only when complete. Its name and the
// question on an older file come before the run.
void Parameters::Record_WMF_Click() {
  if (!st_.vp.page().composed || work_->running()) return;
  const std::string& su = st_.su.path;
  const std::string proposed = (su.size() >= 2 ? su.substr(0, su.size() - 2) : su) + "svg";
  auto answer = sv_.messages.input("Enter the file name", "WMF file option", proposed);
  if (!answer || answer->empty()) return;
  const std::string name = WithPictureExtension(*answer);
  if (Existe_file(name) == 1 &&
      !sv_.messages.yes(name + " alreday exists, replace this file ?", MsgIcon::Question, kOmbrixTitle))
    return;
  auto run = work_->begin();
  if (!run) return;
  setCursor(Qt::WaitCursor);
  Status s = save_picture(*run, name, crop_rect());
  if (!s && run->stopped()) {
    sv_.messages.ok(StoppedText("Saving the picture", name), MsgIcon::Information, kOmbrixTitle);
    return;
  }
  if (!s) {
    sv_.messages.ok("Error nb " + Str(75) + "  " + s.error + " happens", MsgIcon::Critical, kOmbrixTitle);
    return;
  }
  const int64_t bytes = FileLength(name).value_or(0);
  sv_.messages.ok(name + Str(RoundHalfEven(bytes / 1000.0)) + " Kb has been recorded", MsgIcon::Information,
                  kOmbrixTitle);
}

void Parameters::Command14_Click() {
  if (st_.Graphical_Prog.size() <= 4) {
    sv_.messages.ok("You must locate your program", MsgIcon::Information, kOmbrixTitle);
    FileDialogSpec desc;
    desc.title = "Graphical tool selection";
    desc.folder = st_.working_folder;
    desc.filter = "Programs|*|";
    desc.name = "*.EXE";
    desc.must_exist = true;
    auto chosen = sv_.dialogs.open_file(desc);
    if (!chosen || chosen->size() <= 4) return;  // cancelled: the old program stays
    st_.Graphical_Prog = *chosen;
  }
  StartRequest req;
  req.program = st_.Graphical_Prog;
  req.style = WindowStyle::Normal;
  sv_.launcher.start(req);
}

void Parameters::Command13_Click() {
  Sauve_Parametres();
  end_program();
}

void Parameters::end_program() {
  // During a composition the window is closed instead: the composition stops,
  // and the program ends with its last window once the handler has unwound.
  if (work_->running())
    close();
  else if (sv_.quit)
    sv_.quit();
}

}  // namespace keld::ombrix
