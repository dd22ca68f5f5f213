/*
 * One window serves five conversion types, each described by a row of kTypes and picked by type_.
 * The start window calls TypeChosen, which sets the caption and shows the byte-order frame only
 * for SEG-Y. Lecture fills the input name and proposes an output name. Command2_Click picks a
 * Convert_* method, which checks the names through Preamble and asks every question, then returns
 * a RunWork closure that is run inside one WorkGuard run. The KGS conversions run here with the
 * progress bar; SEG-D and SEG-Y pass a ConvertRequest to a registered batch conversion.
 */
#include "conversion/shell/convert_window.hpp"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

#include "common/files.hpp"
#include "common/numtext.hpp"
#include "common/su_file.hpp"
#include "conversion/shell/kgs.hpp"
#include "conversion/shell/module1.hpp"
#include "conversion/shell/start_window.hpp"
#include "conversion/shell/stopped_box.hpp"
#include "conversion/shell/whole_check.hpp"
#include "platform/qtbase/work_guard.hpp"

namespace keld::conversion {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Each row: type, caption, dialog title, filter, default name, how many trailing characters of the
// input to drop, and the suffix of the proposed output.
const ConvertTypeTexts kTypes[] = {
    {kKgsInt2Su, " Conversion KGS Integers to SU ", "KGS Integer File selection", "KGS File |*.EVD|All files|*.*|",
     "*.EVD", 3, "SU"},
    {kKgs2Su, " Conversion KGS-FPT to SU", "KGS File selection", "KGS File |*.SU|All files|*.*|", "*.DAT", 3, "SU"},
    {kSu2Kgs, " Conversion SU to KGS_FPT", "SU File selection", "SU File |*.SU|All files|*.*|", "*.SU", 2, "DAT"},
    {kSegd2Su, " Conversion SEG-D to SU ", "SEG-D File selection", "SEG-D File |*.SGD|All files|*.*|", "*.SGD", 3,
     "SU"},
    {kSegy2Su, " Conversion SEG-Y to SU", "SEG-Y File selection", "SEG-Y File |*.SGY|All files|*.*|", "*.SGY", 3,
     "SU"},
};
}  // namespace

const ConvertTypeTexts* FindConvertType(const std::string& type) {
  for (const auto& t : kTypes)
    if (type == t.type) return &t;
  return nullptr;
}

// Example: "LINE.SGY" with cut 3 and suffix "SU" gives "LINE." + "SU" = "LINE.SU"; "A.SU" with cut
// 2 gives "A.DAT". An input shorter than the cut yields only the suffix.
std::string ProposedOutput(const ConvertTypeTexts& t, const std::string& input) {
  const size_t cut = static_cast<size_t>(t.cut);
  return (input.size() >= cut ? input.substr(0, input.size() - cut) : std::string()) + t.suffix;
}

ConvertWindow::ConvertWindow(ConversionContext& cx, QWidget* parent) : QWidget(parent, Qt::Window), cx_(cx) {
  setObjectName("Convert");
  setWindowTitle("Conversion");
  auto named = [](auto* w, const char* name) {
    w->setObjectName(name);
    return w;
  };
  auto* v = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  Command3 = named(new QPushButton("Input file", this), "Command3");
  Text1 = named(new QLineEdit(this), "Text1");
  Command4 = named(new QPushButton("Output file", this), "Command4");
  Text2 = named(new QLineEdit(this), "Text2");
  g->addWidget(Command3, 0, 0);
  g->addWidget(Text1, 0, 1);
  g->addWidget(Command4, 1, 0);
  g->addWidget(Text2, 1, 1);
  v->addLayout(g);
  Frame1 = named(new QGroupBox(this), "Frame1");
  auto* fv = new QHBoxLayout(Frame1);
  Option1 = named(new QRadioButton("Liitle Endian", Frame1), "Option1");
  Option1->setToolTip("Usual PC format");
  Option1->setChecked(true);
  Option2 = named(new QRadioButton("Big Endian", Frame1), "Option2");
  Option2->setToolTip("Mainframe type format");
  fv->addWidget(Option1);
  fv->addWidget(Option2);
  Frame1->setVisible(false);
  v->addWidget(Frame1);
  ProgressBar1 = named(new QProgressBar(this), "ProgressBar1");
  v->addWidget(ProgressBar1);
  auto* b = new QHBoxLayout;
  Command2 = named(new QPushButton("Convert", this), "Command2");
  Command1 = named(new QPushButton("Cancel", this), "Command1");
  b->addWidget(Command2);
  b->addStretch();
  b->addWidget(Command1);
  v->addLayout(b);

  // Lets a double-click on either name field open its file dialog (see eventFilter).
  Text1->installEventFilter(this);
  Text2->installEventFilter(this);
  connect(Command3, &QPushButton::clicked, this, [this] { Lecture(); });
  connect(Command4, &QPushButton::clicked, this, [this] { Choix_out(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  // Cancel closes the window: during a run that stops the run first.
  connect(Command1, &QPushButton::clicked, this, [this] { close(); });
  work_ = new WorkGuard(this, {Command2, Command3, Command4, Text1, Text2, Frame1});
  // Must come after work_ is made: TypeChosen calls work_->running().
  Form_Load();
}

bool ConvertWindow::eventFilter(QObject* obj, QEvent* ev) {
  if (ev->type() == QEvent::MouseButtonDblClick) {
    if (obj == Text1) {
      Lecture();
      // Returning true consumes the double-click, so the line edit does not also act on it.
      return true;
    }
    if (obj == Text2) {
      Choix_out();
      return true;
    }
  }
  return QWidget::eventFilter(obj, ev);
}

void ConvertWindow::Form_Load() {
  TypeChosen(cx_.st.Conversion_Type);
  // A known SU file name is preferred over the general input name when it is not empty.
  Text1->setText(Q(cx_.st.SU_File.empty() ? cx_.st.Input_File : cx_.st.SU_File));
}

void ConvertWindow::TypeChosen(const std::string& type) {
  // A type set during a run is ignored, not queued: it stays unseen after the run ends.
  if (work_->running()) return;  // the title names the conversion that runs
  type_ = type;
  const ConvertTypeTexts* t = FindConvertType(type);
  setWindowTitle(t ? t->caption : "Conversion");
  // Option1 is read by RunBatch for SEG-D too, where the frame is hidden and keeps its last
  // choice.
  Frame1->setVisible(type == kSegy2Su);
}

void ConvertWindow::Lecture() {
  BoxesOwnedBy owned(cx_.sv.own_boxes, this);
  const ConvertTypeTexts* t = FindConvertType(type_);
  if (!t) return;
  FileDialogSpec d;
  d.folder = cx_.st.Work_Dir;
  d.title = t->title;
  d.filter = t->filter;
  d.name = t->name;
  d.must_exist = true;
  auto picked = cx_.sv.dialogs.open_file(d);
  if (!picked || picked->empty()) return;  // a cancelled dialog changes nothing
  Text1->setText(Q(*picked));
  Text2->setText(Q(ProposedOutput(*t, *picked)));
}

void ConvertWindow::Choix_out() {
  FileDialogSpec d;
  d.folder = cx_.st.Work_Dir;
  d.title = "KGS Integer File selection";
  d.filter = "SU File |*.SU|All files|*.*|";
  d.name = "*.SU";
  auto picked = cx_.sv.dialogs.save_file(d);
  if (!picked || picked->empty()) return;
  Text2->setText(Q(*picked));
}

void ConvertWindow::Command2_Click() {
  if (work_->running()) return;  // a second press while one runs does nothing
  // Its boxes stand over this window, also right after another box.
  BoxesOwnedBy owned(cx_.sv.own_boxes, this);
  // Copied because the boxes and dialogs that the Convert_* methods show process events before any
  // run has begun, and TypeChosen may still change type_ then.
  const std::string type = type_;
  // Everything is asked before the run begins: a close under a box is
  // dropped, and the user's answers stand.
  RunWork work;
  // At most one branch matches; an unknown type, or a method that returns nothing after a refusal
  // or a cancel, leaves work empty and the click does nothing.
  if (type == kSu2Kgs) work = Convert_SU_2_KGS();
  if (type == kKgs2Su) work = Convert_KGS_2_SU();
  if (type == kSegy2Su) work = Convert_SEGY_2_SU();
  if (type == kKgsInt2Su) work = Convert_KGSI_2_SU();
  if (type == kSegd2Su) work = Convert_SEGD_2_SU();
  if (!work) return;
  auto run = work_->begin();
  // If the guard refuses to begin, the answers already given are dropped.
  if (!run) return;
  // The guard keeps this window alive to the end of the handler.
  QPointer<QWidget> start = parentWidget();
  if (start) start->setCursor(Qt::WaitCursor);
  setCursor(Qt::WaitCursor);
  work(*run);
  if (start) start->unsetCursor();
  unsetCursor();
}

bool ConvertWindow::Preamble() {
  MessageBoxes& msg = cx_.sv.msg;
  cx_.st.Input_File = Text1->text().toStdString();
  cx_.st.Output_File = Text2->text().toStdString();
  const std::string& in = cx_.st.Input_File;
  const std::string& out = cx_.st.Output_File;
  if (in.empty()) {
    msg.ok(kFileNameMissing, MsgIcon::None, "");
    return false;
  }
  if (!Existe_file(in)) {
    msg.ok("Input file " + in + " does not exist !", MsgIcon::None, "");
    return false;
  }
  // A length that cannot be read counts as 0, so that file is also reported as empty.
  if (FileLength(in).value_or(0) == 0) {
    msg.ok("Input file " + in + " is empty !", MsgIcon::None, "");
    return false;
  }
  // An empty output name, or one that leads to the input, would lose data.
  if (out.empty()) {
    msg.ok(kFileNameMissing, MsgIcon::None, "");
    return false;
  }
  // The plain comparison catches identical text; SameFile catches two different names for one
  // file.
  if (out == in || SameFile(in, out)) {
    msg.ok(kSameInputOutput, MsgIcon::None, "");
    return false;
  }
  if (Status may = MayReplace(out); !may) {
    msg.ok(may.error, MsgIcon::Critical, kTitle);
    return false;
  }
  return true;
}

void ConvertWindow::Success(WorkRun& run) {
  // The box closes itself after 3 seconds (or at OK); then the window goes.
  cx_.sv.msg.show_timed("Conversion OK", kTitle, 3000);
  run.close_window_after();
}

RunWork ConvertWindow::ConvertKgs(bool integer) {
  if (!Preamble()) return {};
  // The names as checked, whatever another window sets meanwhile.
  const std::string in = cx_.st.Input_File, out = cx_.st.Output_File;
  auto answer = cx_.sv.msg.input(" Source depth below surface", "Enter Values not available in KGS header", "1");
  // A cancelled prompt gives 0. The rounding sends halves to the even neighbour (2.5 becomes 2,
  // 3.5 becomes 4), and the range is checked before the cast to int32_t so the cast cannot
  // overflow.
  const double depth = RoundHalfEven(answer ? Val(*answer) : 0.0);
  if (depth < INT32_MIN || depth > INT32_MAX) {
    cx_.sv.msg.ok("Source depth " + *answer + " is too large", MsgIcon::Critical, kTitle);
    return {};
  }
  return [this, in, out, integer, depth = static_cast<int32_t>(depth)](WorkRun& run) {
    ProgressBar1->setMinimum(1);
    auto r = ConvertKgsToSu(in, out, integer ? KgsKind::Integer : KgsKind::Floating, depth, [&](int64_t i, int64_t n) {
      // The total is known only inside the converter, so the maximum is set on every call; both
      // values are clamped to int, the bar's range.
      ProgressBar1->setMaximum(static_cast<int>(std::min<int64_t>(n, INT32_MAX)));
      ProgressBar1->setValue(static_cast<int>(std::min<int64_t>(i, INT32_MAX)));
      // Returning false makes the converter stop.
      return run.keep_going(cx_.sv.pump);
    });
    // Checked before r: a stop gives its own message even though r then holds an error.
    if (TellStopped(cx_, run, StoppedText("Conversion", out))) return;  // the window goes after
    if (!r) {
      ProgressBar1->reset();  // the bar shows no progress beside a failure
      cx_.sv.msg.ok(r.error(), MsgIcon::Critical, kTitle);
      return;
    }
    // Sample values are read back from the output only when the converter reports that something
    // was written.
    if (r->written) Lit_ns_dt(cx_.st, out);
    cx_.st.Nb_Traces = static_cast<int32_t>(std::min<int64_t>(r->traces, INT32_MAX));
    // A cut last trace: said first, never "Conversion OK"; the window stays.
    if (!r->left_out.empty())
      return cx_.sv.msg.ok(LeftOutText({r->left_out}, out, r->written), MsgIcon::Exclamation, kTitle);
    Success(run);
  };
}

RunWork ConvertWindow::Convert_KGSI_2_SU() { return ConvertKgs(true); }
RunWork ConvertWindow::Convert_KGS_2_SU() { return ConvertKgs(false); }

std::optional<int16_t> ConvertWindow::Ask16(const std::string& prompt, const std::string& title,
                                            const std::string& def) {
  auto answer = cx_.sv.msg.input(prompt, title, def);
  // A cancelled prompt gives 0. An empty result from CInt shows the error box, and the caller then
  // drops the conversion.
  auto v = CInt(answer ? Val(*answer) : 0.0);
  if (!v) cx_.sv.msg.ok("File conversion error", MsgIcon::None, kTitle);
  return v;
}

RunWork ConvertWindow::Convert_SU_2_KGS() {
  if (!Preamble()) return {};
  ConversionState& st = cx_.st;
  const std::string in = st.Input_File, out = st.Output_File;
  int32_t traces = 0;
  // Fills st.Ns, which Nb_Channel uses below.
  Lit_ns_dt(st, st.Input_File);
  // Every trace is checked before anything is asked: a cut last trace, or
  // one of another length, refuses the file.
  auto L = ReadSuLayoutEveryTrace(st.Input_File, SuCutTrace::Refused);
  if (!L) {
    cx_.sv.msg.ok("File conversion error\r\n" + L.error(), MsgIcon::None, kTitle);
    return {};
  }
  traces = static_cast<int32_t>(std::min<int64_t>(L->traces, INT32_MAX));
  st.Nb_Traces = traces;
  int16_t stacked = 0;
  // Nb_Channel sets st.Nb_Ch through a reference; a zero channel count is what makes the data type
  // prompt below appear.
  Nb_Channel(st.Input_File, st.Ns, traces, st.Nb_Ch, stacked);
  const std::string title = "Enter Values not available in SU header";
  const std::string& nl = st.CrLf;
  KgsWriteParams p;
  p.channels = st.Nb_Ch;
  if (st.Nb_Ch == 0) {
    auto t = Ask16(" Data type: 0 = raw field; 1 = CDP gather" + nl + "2 = CDP stacked; 3 = trace number index" + nl +
                       "4 = Velocity Scan" + nl,
                   title, "2");
    if (!t) return {};
    p.data_type = *t;
  }
  auto rk = Ask16("Trace-header word of record number for this data set:" + nl +
                      "8   = common recording charnel number   12 = common depth point" + nl +
                      "19 = common offset          86 = commun receiver station number" + nl +
                      "87 = common source station number   92 = common source sequence number" + nl,
                  title, "12");
  if (!rk) return {};
  auto tk = Ask16("Trace-header word of trace number within each record" + nl +
                      "0   = input order of seismic data to be sorted " + nl,
                  title, "0");
  if (!tk) return {};
  auto dir = Ask16(" Trace direction 1=ascending -1= descending", title, "1");
  if (!dir) return {};
  p.record_key = *rk;
  p.trace_key = *tk;
  p.direction = *dir;
  // The parameters and trace count are captured by value, so later edits to the shared state do
  // not change this run.
  return [this, in, out, p, traces](WorkRun& run) {
    ProgressBar1->setMinimum(1);
    // At least 1, so that a file with zero traces still gives the bar a valid range.
    ProgressBar1->setMaximum(std::max(1, traces));
    Status s = ConvertSuToKgs(in, out, p, [&](int64_t i, int64_t) {
      ProgressBar1->setValue(static_cast<int>(std::min<int64_t>(i, INT32_MAX)));
      return run.keep_going(cx_.sv.pump);
    });
    if (TellStopped(cx_, run, StoppedText("Conversion", out))) return;
    if (!s) {
      ProgressBar1->reset();
      cx_.sv.msg.ok("File conversion error\r\n" + s.error, MsgIcon::None, kTitle);
      return;
    }
    Success(run);
  };
}

RunWork ConvertWindow::RunBatch(const char* type) {
  if (!Preamble()) return {};
  // A type with no registered batch conversion gets an information box naming the window's
  // caption.
  auto it = cx_.batch_conversions.find(type);
  if (it == cx_.batch_conversions.end()) {
    cx_.sv.msg.ok(NotAvailableText(windowTitle().trimmed().toStdString()), MsgIcon::Information, kTitle);
    return {};
  }
  // The names and byte order are captured now, while they match what Preamble checked; &run stays
  // valid for the length of the call that runs the closure.
  return [this, run_batch = it->second, in = cx_.st.Input_File, out = cx_.st.Output_File,
          little = Option1->isChecked()](WorkRun& run) {
    run_batch(cx_, ConvertRequest{in, out, little, this, &run});
  };
}

RunWork ConvertWindow::Convert_SEGD_2_SU() { return RunBatch(kSegd2Su); }
RunWork ConvertWindow::Convert_SEGY_2_SU() { return RunBatch(kSegy2Su); }

}  // namespace keld::conversion
