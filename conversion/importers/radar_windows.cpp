/*
 * Builds the RAMAC, DT1 and GSSI importer windows and runs their conversions. The RAMAC and DT1
 * windows fill their boxes from the picked file and its companion header text. On Convert they
 * confirm an existing output, check the parameters with ReadParams and begin a run through their
 * WorkGuard. They then hand a planner to Convert, which drives ConvertRadar, and report the result
 * with Closing. A written run leaves the input and output names, the sample count and the dt word
 * in `cx_.st`. The GSSI window only starts the external rtoaw converter or asks the shell to show
 * another window.
 */
#include "conversion/importers/radar_windows.hpp"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include <tuple>

#include "common/files.hpp"
#include "common/numtext.hpp"
#include "common/text.hpp"
#include "conversion/importers/import_traces.hpp"
#include "conversion/importers/radar_header.hpp"
#include "conversion/importers/radar_run.hpp"
#include "conversion/shell/module1.hpp"
#include "conversion/shell/stopped_box.hpp"
#include "platform/qtbase/work_guard.hpp"

namespace keld::conversion {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QLineEdit* e) { return e->text().toStdString(); }
// Sets the object name, and the tooltip only when one is given. It returns the same widget, so a
// widget can be created and named in one expression.
template <class W>
W* Named(W* w, const char* name, const char* tip = nullptr) {
  w->setObjectName(name);
  if (tip) w->setToolTip(tip);
  return w;
}
// Adds a label and its line edit as one grid row, with the label in column 0 and the edit in
// column 1. The label is the edit's buddy, so the label's mnemonic focuses the edit.
QLineEdit* Box(QWidget* owner, QGridLayout* g, const char* name, const char* text, const char* label, int row,
               const char* tip = nullptr) {
  auto* e = Named(new QLineEdit(text, owner), name, tip);
  auto* l = new QLabel(label, owner);
  l->setBuddy(e);
  g->addWidget(l, row, 0);
  g->addWidget(e, row, 1);
  return e;
}
// A missing value leaves the box's text as it was, so a header that lacks a key keeps the default
// or the earlier value.
void SetNumber(QLineEdit* box, const std::optional<double>& v) {
  if (v) box->setText(Q(CStr(*v)));
}
const char* const kTimeZeroTip = "Enter here the number of samples to remove from each trace";

// Asks until the answer's number is not 0; nullopt when cancelled.
std::optional<double> AskNonZero(MessageBoxes& msg, const std::string& prompt) {
  // An answer whose value is 0 repeats the question. Only a cancel ends the loop without a number.
  while (true) {
    auto answer = msg.input(prompt, kTitle, "0");
    if (!answer) return std::nullopt;
    if (double v = Val(*answer); v != 0) return v;
  }
}

// The parameters every radar conversion reads from its boxes; nullopt (after
// a message) when one does not fit or a question was cancelled.
std::optional<RadarParams> ReadParams(MessageBoxes& msg, QLineEdit* interval, QLineEdit* t0, QLineEdit* traces,
                                      QLineEdit* ns, QLineEdit* spacing, bool ask_zero_interval) {
  RadarParams p;
  auto dt = RadarDt(Val(S(interval)));
  // Only a zero interval is asked again, and only when the caller allows it. A value RadarDt
  // cannot hold makes `dt` nullopt, which ends the loop and is refused just below.
  while (ask_zero_interval && dt && *dt == 0) {
    auto v = AskNonZero(msg, " Enter the sampling rate (nanoS)");
    if (!v) return std::nullopt;
    // The answer is written back into the box, so the later Val(S(interval)) reads it too.
    interval->setText(Q(CStr(*v)));
    dt = RadarDt(*v);
  }
  if (!dt) {
    msg.ok("The sample rate " + S(interval) + " ns is beyond the 32.767 ns the dt word can hold", MsgIcon::Critical,
           kTitle);
    return std::nullopt;
  }
  auto n = CInt(Val(S(ns)));
  // A sample count of 0 is asked again in both windows. A count CInt cannot hold makes `n`
  // nullopt, which ends the loop and is refused by the range check below.
  while (n && *n == 0) {
    auto v = AskNonZero(msg, " Enter the number of sample per trace");
    if (!v) return std::nullopt;
    ns->setText(Q(CStr(*v)));
    n = CInt(*v);
  }
  // Time zero may be 0 or negative; it is refused only when it does not fit a 16-bit word.
  auto zero = CInt(Val(S(t0)));
  auto count = CInt(Val(S(traces)));
  // Each count is a 16-bit word of the conversion, and there is no trace or
  // sample count below 1: the refusal names the box and the bound.
  auto counts = [](const std::optional<int16_t>& v) { return v && *v >= 1; };
  // The checks run in this order, and the first box that fails is the only one reported.
  for (auto [fits, box, what, range] :
       {std::tuple{counts(n), ns, "The samples per trace", "1 to 32767"},
        {zero.has_value(), t0, "The time zero point", "-32768 to 32767"},
        {counts(count), traces, "The number of traces", "1 to 32767"}})
    if (!fits) {
      msg.ok(std::string("Verify your parameters...\r\n") + what + " " + Trim(S(box)) + " is outside " + range,
             MsgIcon::Critical, kTitle);
      return std::nullopt;
    }
  // The stored interval is the box's value itself; the dt word served only to bound it.
  p.interval_ns = Val(S(interval));
  p.ns = *n;
  p.t0 = *zero;
  p.traces = *count;
  p.spacing = Val(S(spacing));
  return p;
}

// Converts `in` into `out` in steps inside `run`, the bar counting traces:
// the plan when the whole output was written; else nullopt, with the failure
// said, or what a stop (a close or Quit) left of the output.
std::optional<RadarPlan> Convert(ConversionContext& cx, WorkRun& run, QWidget* window, QProgressBar* bar,
                                 const std::string& in, const std::string& out, int traces,
                                 const RadarPlanner& plan) {
  bar->setMinimum(1);
  // std::max keeps the bar's range valid even for a count below 1.
  bar->setMaximum(std::max(1, traces));
  RecordRun job;
  job.output = out;
  // Trace numbers past the maximum are shown at the maximum.
  job.on_trace = [bar](int64_t t) { bar->setValue(static_cast<int>(std::min<int64_t>(t, bar->maximum()))); };
  // The window answers between traces; a close or Quit stops the run, which
  // then leaves the old output as it was (see WorkGuard).
  job.go_on = [&] { return run.keep_going(cx.sv.pump); };
  // The wait cursor covers the whole conversion and is removed before any message is shown.
  window->setCursor(Qt::WaitCursor);
  RadarOutcome r = ConvertRadar(in, std::move(job), plan);
  window->unsetCursor();
  // When TellStopped returns true, the outcome is dropped, whatever it holds.
  if (TellStopped(cx, run, StoppedText("Conversion", out))) return std::nullopt;
  if (!r.run.ok()) {
    bar->reset();  // the bar shows no progress beside a failure
    cx.sv.msg.ok(r.run.error->what, MsgIcon::Critical, kTitle);
    return std::nullopt;
  }
  // For example, 512 samples with time zero at point 12 give Ns 500.
  cx.st.Ns = r.plan->p.ns - r.plan->p.t0;
  cx.st.Dt = static_cast<int16_t>(r.plan->dt);
  return r.plan;
}

// The closing box of a written conversion: `ok_text` when every trace asked
// for was converted; else, and without OK, first which traces were left out.
void Closing(MessageBoxes& msg, const RadarPlan& r, const std::string& out, const std::string& ok_text) {
  // Without a shortfall, the box has no icon and no title; any notes follow the OK text.
  if (r.shortfall.empty()) return msg.ok(ok_text + NotesText(r.notes), MsgIcon::None, "");
  // The shortfall text comes first, then the output name with the number of traces actually
  // written, then any notes.
  msg.ok(r.shortfall + "\r\n" + out + " holds the " + std::to_string(r.count) + " traces converted" +
             NotesText(r.notes),
         MsgIcon::Exclamation, kTitle);
}

}  // namespace

// ---------------------------------------------------------------- RAMAC

RadarFWindow::RadarFWindow(ConversionContext& cx, QWidget* parent) : QWidget(parent, Qt::Window), cx_(cx) {
  // Text1 holds the input name and Text5 the output name. The other boxes hold the parameters that
  // Lit_RAMAC fills from the .rad header. Double-clicking Text1 or pressing Command3 opens the
  // input dialog.
  setObjectName("Radar_F");
  setWindowTitle("RAMAC  file conversion");
  auto* g = new QGridLayout(this);
  Command3 = Named(new QPushButton("Input RAMAC file", this), "Command3");
  Text1 = Named(new QLineEdit("XXX", this), "Text1", "Click here and select the first channel of your record");
  g->addWidget(Command3, 0, 0);
  g->addWidget(Text1, 0, 1);
  Text5 = Box(this, g, "Text5", "*.SU", "Output SU file name", 1);
  Text2 = Box(this, g, "Text2", " ", "Number of channel", 2);
  Text4 = Box(this, g, "Text4", " 4", "Sample rate (NanoS)", 3);
  Text6 = Box(this, g, "Text6", " 480", "Samples per trace", 4);
  Text7 = Box(this, g, "Text7", " 1920", "Recording time (ns)", 5);
  Text3 = Box(this, g, "Text3", ".20", "Trace spacing", 6);
  Text8 = Box(this, g, "Text8", "0", "Time zero at point", 7, kTimeZeroTip);
  RichTextBox1 = Named(new QTextEdit(this), "RichTextBox1");
  RichTextBox1->setReadOnly(true);
  g->addWidget(RichTextBox1, 0, 2, 8, 1);
  ProgressBar1 = Named(new QProgressBar(this), "ProgressBar1");
  g->addWidget(ProgressBar1, 8, 0, 1, 3);
  Command1 = Named(new QPushButton("Convert", this), "Command1");
  g->addWidget(Command1, 9, 0);
  Text1->setMinimumWidth(320);
  // The filter sends double-clicks on Text1 to Lit_RAMAC.
  Text1->installEventFilter(this);
  connect(Command3, &QPushButton::clicked, this, [this] { Lit_RAMAC(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  // Every change of the input name, typed or picked, proposes an SU output name beside it, but
  // only when SuNameBesideInput finds one.
  connect(Text1, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (auto out = SuNameBesideInput(t.toStdString())) Text5->setText(Q(*out));
  });
  // Command1_Click asks this guard whether a conversion is running and begins each run through it.
  work_ = new WorkGuard(this, {Command3, Command1, Text1, Text2, Text3, Text4, Text5, Text6, Text7, Text8});
}

bool RadarFWindow::eventFilter(QObject* obj, QEvent* ev) {
  // Returning true consumes the double-click, so the line edit does not also handle it.
  if (obj == Text1 && ev->type() == QEvent::MouseButtonDblClick) {
    Lit_RAMAC();
    return true;
  }
  return QWidget::eventFilter(obj, ev);
}

// The boxes are filled in two passes. Guesses drawn from the picked file come first. Values from
// its .rad header follow, and each replaces a guess only when the header holds that key.
void RadarFWindow::Lit_RAMAC() {
  FileDialogSpec d;
  d.title = "File selection";
  d.filter = "Radar files|*.rd3|All files|*.*|";
  d.name = "*.rd3";
  d.folder = cx_.st.Work_Dir;
  d.must_exist = true;  // one existing file, whatever the last window asked
  auto picked = cx_.sv.dialogs.open_file(d);
  if (!picked || picked->empty()) return;  // a cancelled dialog changes nothing
  Text1->setText(Q(*picked));
  cx_.st.Input_File = *picked;
  Chemin_file(cx_.st, *picked);
  // The guesses are 512 samples per trace and a channel count of the file length over 1024 in
  // integer division. For example, a 2097152-byte file gives 2048, and an unreadable length gives
  // 0.
  Text6->setText("512");
  Text2->setText(Q(CStr(static_cast<double>(FileLength(*picked).value_or(0) / 1024))));
  auto rad = CompanionHeader(*picked, "rad");
  // Without a header, the text box says so and the guesses stand.
  if (!rad) {
    RichTextBox1->setPlainText(Q(" No RAD file available for " + *picked + cx_.st.CrLf));
    return;
  }
  auto bytes = ReadWholeFile(*rad);
  // When the header cannot be read, its error text is shown and scanned in place of the header.
  const std::string text = bytes ? std::string(bytes->begin(), bytes->end()) : bytes.error();
  RichTextBox1->setPlainText(Q(text));
  RamacHeader h = ReadRadHeader(text);
  SetNumber(Text6, h.samples);
  SetNumber(Text2, h.traces);
  SetNumber(Text7, h.window_ns);
  SetNumber(Text4, h.interval_ns);
  SetNumber(Text3, h.spacing);
}

// Steps in order: refuse a second press, confirm overwriting, read and check the parameters, begin
// the run, convert, then report. Any step that returns ends the press without writing.
void RadarFWindow::Command1_Click() {
  if (work_->running()) return;  // a second press while one runs does nothing
  // The bar shows this run's progress only, from its first question on: not
  // where a run that left traces out stopped.
  ProgressBar1->reset();
  // Its boxes stand over this window, also right after another box.
  BoxesOwnedBy owned(cx_.sv.own_boxes, this);
  MessageBoxes& msg = cx_.sv.msg;
  // The names are read from the boxes at each press, so a typed name counts even when no dialog
  // was used.
  cx_.st.Input_File = S(Text1);
  cx_.st.Output_File = S(Text5);
  const std::string in = cx_.st.Input_File, out = cx_.st.Output_File;
  // Everything is asked before the run: a close under a box is dropped, and
  // the user's answers stand.
  if (Existe_file(out) && msg.show(kOutputExists, MsgIcon::Question, MsgButtons::YesNo, kTitle) != MsgAnswer::Yes)
    return;  // No keeps the old file and writes nothing
  auto p = ReadParams(msg, Text4, Text8, Text2, Text6, Text3, true);
  if (!p) return;
  // When begin gives no run, the press ends there.
  auto run = work_->begin();  // a close or Quit stops it
  if (!run) return;
  // A file date that cannot be read gives a default DateWords for the stamp.
  const DateWords stamp = FileDateWords(in).value_or(DateWords{});
  // ConvertRadar calls this planner with a byte count. The planner builds the RAMAC plan from the
  // checked parameters and the stamp.
  auto plan = Convert(cx_, *run, this, ProgressBar1, in, out, p->traces,
                      [&](int64_t bytes) { return PlanRamac(*p, bytes, stamp); });
  if (!plan) return;
  // The OK text ends with the output's length in bytes, which is 0 when the length cannot be read.
  Closing(msg, *plan, out, "OK Conversion done " + out + "  " + Str(static_cast<double>(FileLength(out).value_or(0))));
}

// ---------------------------------------------------------------- DT1

Dt1Window::Dt1Window(ConversionContext& cx, QWidget* parent) : QWidget(parent, Qt::Window), cx_(cx) {
  // Each name has a button and a double-click that open its dialog. The parameter boxes are filled
  // from the .HD header. The bar stays hidden except during a run.
  setObjectName("DT1");
  setWindowTitle("Radar EKKO DT1 to SU");
  auto* g = new QGridLayout(this);
  Command1 = Named(new QPushButton("Input file", this), "Command1");
  Text1 = Named(new QLineEdit(" ", this), "Text1");
  Command2 = Named(new QPushButton("Output file", this), "Command2");
  Text2 = Named(new QLineEdit(" ", this), "Text2");
  g->addWidget(Command1, 0, 0);
  g->addWidget(Text1, 0, 1);
  g->addWidget(Command2, 1, 0);
  g->addWidget(Text2, 1, 1);
  Text8 = Box(this, g, "Text8", " ", "Number of channel", 2);
  Text5 = Box(this, g, "Text5", " 4", "Sampling rate (nS)", 3);
  Text6 = Box(this, g, "Text6", " 480", "Samples per trace", 4);
  Text7 = Box(this, g, "Text7", " 1920", "Recording time (nS)", 5);
  Text4 = Box(this, g, "Text4", ".20", "Trace spacing", 6);
  Text3 = Box(this, g, "Text3", "0", "Time zero at point", 7, kTimeZeroTip);
  RichTextBox1 = Named(new QTextEdit(this), "RichTextBox1");
  RichTextBox1->setReadOnly(true);
  g->addWidget(RichTextBox1, 0, 2, 8, 1);
  ProgressBar1 = Named(new QProgressBar(this), "ProgressBar1");
  ProgressBar1->setVisible(false);
  g->addWidget(ProgressBar1, 8, 0, 1, 3);
  Command3 = Named(new QPushButton("Convert", this), "Command3");
  Command5 = Named(new QPushButton("Info", this), "Command5");
  g->addWidget(Command3, 9, 0);
  g->addWidget(Command5, 9, 1);
  Text1->setMinimumWidth(320);
  Text1->installEventFilter(this);
  Text2->installEventFilter(this);
  connect(Command1, &QPushButton::clicked, this, [this] { Choix_IP(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Choix_OP(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
  // Info stays live during a conversion.
  work_ = new WorkGuard(this, {Command1, Command2, Command3, Text1, Text2, Text3, Text4, Text5, Text6, Text7, Text8});
}

bool Dt1Window::eventFilter(QObject* obj, QEvent* ev) {
  // A double-click on either name box opens that box's dialog and is consumed.
  if (ev->type() == QEvent::MouseButtonDblClick && (obj == Text1 || obj == Text2)) {
    obj == Text1 ? Choix_IP() : Choix_OP();
    return true;
  }
  return QWidget::eventFilter(obj, ev);
}

void Dt1Window::Choix_IP() {
  FileDialogSpec d;
  d.title = "DT1 file selection";
  d.filter = "Record |*.DT1|All files|*.*|";
  d.name = "*.dt1";
  d.folder = cx_.st.Work_Dir;
  d.must_exist = true;
  auto picked = cx_.sv.dialogs.open_file(d);
  // A cancelled dialog changes nothing.
  if (!picked || picked->empty()) return;
  cx_.st.Input_File = *picked;
  Text1->setText(Q(*picked));
  // The output box and Output_File change only when SuNameBesideInput proposes a name.
  if (auto out = SuNameBesideInput(*picked)) {
    Text2->setText(Q(*out));
    cx_.st.Output_File = *out;
  }
  auto hd = CompanionHeader(*picked, "HD");
  if (!hd) {
    RichTextBox1->setPlainText(Q(" No RAD file available for " + *picked + cx_.st.CrLf));
    return;
  }
  auto bytes = ReadWholeFile(*hd);
  const std::string text = bytes ? std::string(bytes->begin(), bytes->end()) : bytes.error();
  RichTextBox1->setPlainText(Q(text));
  Dt1Header h = ReadHdHeader(text);
  // As in the RAMAC window, only the values found in the header replace the box contents.
  SetNumber(Text6, h.samples);
  SetNumber(Text3, h.time_zero);
  SetNumber(Text8, h.traces);
  SetNumber(Text7, h.window_ns);
  SetNumber(Text5, h.interval_ns);
  SetNumber(Text4, h.spacing);
}

// Only a non-empty pick changes the output box and Output_File.
void Dt1Window::Choix_OP() {
  FileDialogSpec d;
  d.title = "SU file selection";
  d.filter = "SU file |*.SU|All files|*.*|";
  d.name = "*.SU";
  d.folder = cx_.st.Work_Dir;
  d.confirm_overwrite = false;  // Convert asks about an existing output
  auto picked = cx_.sv.dialogs.save_file(d);
  if (!picked || picked->empty()) return;
  Text2->setText(Q(*picked));
  cx_.st.Output_File = *picked;
}

// Shows a fixed help text and changes nothing.
void Dt1Window::Command5_Click() {
  cx_.sv.msg.ok(
      "DT1 to SU Translation\r\n"
      " This module can convert DT1 radar file to SU format using DT1TOSU.EXE\r\n"
      " You must only select DT1 file and the output file name\r\n"
      " Number of sample per trace is necessary ! \r\n"
      "  \r\n",
      MsgIcon::Information, kTitle);
}

// Unlike the RAMAC window, this press reads the output name before any question. The input name is
// read only after the run has begun.
void Dt1Window::Command3_Click() {
  if (work_->running()) return;  // a second press while one runs does nothing
  ProgressBar1->reset();  // shown again by the run, from its start
  // Its boxes stand over this window, also right after another box.
  BoxesOwnedBy owned(cx_.sv.own_boxes, this);
  MessageBoxes& msg = cx_.sv.msg;
  cx_.st.Output_File = S(Text2);
  const std::string out = cx_.st.Output_File;
  // A name of only spaces, like the box's initial " ", ends the press with no message.
  if (out.find_first_not_of(' ') == std::string::npos) return;
  // Everything is asked before the run: a close under a box is dropped, and
  // the user's answers stand.
  if (Existe_file(out) && msg.show(kOutputExists, MsgIcon::Question, MsgButtons::YesNo, kTitle) != MsgAnswer::Yes)
    return;
  // With false, a zero interval is taken as it stands, without the question the RAMAC window asks.
  auto p = ReadParams(msg, Text5, Text3, Text8, Text6, Text4, false);
  if (!p) return;
  auto run = work_->begin();  // a close or Quit stops it
  if (!run) return;
  cx_.st.Input_File = S(Text1);
  const std::string in = cx_.st.Input_File;
  // The bar is shown only for the run and hidden again whatever the outcome.
  ProgressBar1->setVisible(true);
  auto plan = Convert(cx_, *run, this, ProgressBar1, in, out, p->traces,
                      [&](int64_t bytes) { return PlanDt1(*p, bytes); });
  ProgressBar1->setVisible(false);
  if (!plan) return;
  // Only a written run sets the channel count in the shared state, to the trace count asked for.
  cx_.st.Nb_Ch = static_cast<int16_t>(p->traces);
  Closing(msg, *plan, out, "OK, Conversion done");
}

// ---------------------------------------------------------------- GSSI

Dzt2Window::Dzt2Window(ConversionContext& cx, QWidget* parent) : QWidget(parent, Qt::Window), cx_(cx) {
  // This window has no parameter boxes. Step 1 launches rtoaw, and step 2 asks the shell to show
  // the window named Option23.
  setObjectName("DZT2");
  setWindowTitle("GSSI DZT file conversion");
  auto* v = new QVBoxLayout(this);
  Picture1 = Named(new QLabel(this), "Picture1", "Use the same values for DZT to ASCII conversion");
  Picture1->setWordWrap(true);
  Picture1->setText(
      "Step 1 starts rtoaw, the suite's DZT to ASCII converter. Choose the DZT file and the text file, "
      "then CONVERT: the text holds one line per sample and one column per trace (scan), the columns "
      "separated by commas, the values signed around the middle of the file's range. A file of several "
      "channels gives one text file per channel (_ch1, _ch2, ...). rtoaw shows the samples per trace "
      "and the sample interval in nanoseconds: note them for step 2, and tick \"Radar file\" there.");
  v->addWidget(Picture1);
  Command3 = Named(new QPushButton(this), "Command3");
  Command3->setText(
      "Step 1: You must convert the DZT file to ASCII format using the GSSI conversion module using the above "
      "parameters, Remember the number of samples per scan (trace) !");
  Command3->setMinimumHeight(48);
  Command1 = Named(new QPushButton("Step 2: Convert ASCII data to SEISMIC UNIX format", this), "Command1");
  v->addWidget(Command3);
  v->addWidget(Command1);
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

void Dzt2Window::Command3_Click() {
  StartRequest req;
  req.program = cx_.sv.program_folder + "/rtoaw";
  req.style = WindowStyle::Normal;
  // A missing program file and a failed start give the same message.
  if (!Existe_file(req.program) || !cx_.sv.proc.start(req))
    cx_.sv.msg.ok("rtoaw.exe must be in the same folder as CONVERSION.EXE", MsgIcon::None, "");
}

void Dzt2Window::Command1_Click() {
  // Nothing happens when the shell provided no show callback.
  if (cx_.show) cx_.show("Option23");
}

}  // namespace keld::conversion
