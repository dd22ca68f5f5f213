#include "conversion/rtoaw/rtoaw_window.hpp"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "conversion/rtoaw/dzt.hpp"
#include "platform/qtbase/work_guard.hpp"

namespace keld::rtoaw {

namespace {
template <class W>
W* Named(W* w, const char* name) {
  w->setObjectName(name);
  return w;
}
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

RtoawWindow::RtoawWindow(Dialogs& dialogs, MessageBoxes& msg, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), msg_(msg) {
  setObjectName("rtoaw");
  setWindowTitle(kRtoawTitle);
  Text1 = Named(new QLineEdit, "Text1");
  Text2 = Named(new QLineEdit, "Text2");
  Label1 = Named(new QLabel, "Label1");
  Label2 = Named(new QLabel, "Label2");
  ProgressBar1 = Named(new QProgressBar, "ProgressBar1");
  Label1->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Command1 = Named(new QPushButton("DZT file..."), "Command1");
  Command2 = Named(new QPushButton("Text file..."), "Command2");
  Command3 = Named(new QPushButton("CONVERT"), "Command3");
  Command4 = Named(new QPushButton("EXIT"), "Command4");
  auto* g = new QGridLayout(this);
  g->addWidget(Text1, 0, 0);
  g->addWidget(Command1, 0, 1);
  g->addWidget(Text2, 1, 0);
  g->addWidget(Command2, 1, 1);
  g->addWidget(Label1, 2, 0, 1, 2);
  g->addWidget(ProgressBar1, 3, 0, 1, 2);
  g->addWidget(Label2, 4, 0);
  g->addWidget(Command3, 4, 1);
  g->addWidget(Command4, 5, 1);
  Text1->setMinimumWidth(380);
  connect(Command1, &QPushButton::clicked, this, &RtoawWindow::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &RtoawWindow::Command2_Click);
  connect(Command3, &QPushButton::clicked, this, &RtoawWindow::Command3_Click);
  connect(Command4, &QPushButton::clicked, this, &RtoawWindow::Command4_Click);
  // EXIT stays live: its close, like the close box, stops a conversion.
  work_ = new WorkGuard(this, {Command1, Command2, Command3, Text1, Text2});
}

void RtoawWindow::Command1_Click() {
  FileDialogSpec desc;
  desc.title = "GSSI DZT file";
  desc.filter = "GSSI radar|*.DZT;*.dzt|All files|*.*|";
  desc.must_exist = true;
  auto chosen = dialogs_.open_file(desc);
  if (!chosen || chosen->empty()) return;  // a cancelled dialog changes nothing
  Text1->setText(Q(*chosen));
  std::string txt = *chosen;
  const size_t dot = txt.find_last_of('.'), slash = txt.find_last_of('/');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) txt.resize(dot);
  Text2->setText(Q(txt + ".txt"));
  Label2->clear();
  auto h = ReadDztHeaderOf(*chosen);
  const std::string cut = h ? DztCutText(*chosen, *h) : "";
  Label1->setText(Q(h ? DescribeDzt(*h) + (cut.empty() ? "" : "\n" + cut) : h.error()));
}

void RtoawWindow::Command2_Click() {
  FileDialogSpec desc;
  desc.title = "Text file";
  desc.filter = "Text|*.txt;*.TXT|All files|*.*|";
  desc.name = Text2->text().toStdString();
  desc.confirm_overwrite = false;  // Convert asks "Replace it?"
  auto chosen = dialogs_.save_file(desc);
  if (!chosen || chosen->empty()) return;
  Text2->setText(Q(*chosen));
  Label2->clear();
}

void RtoawWindow::Command3_Click() {
  if (work_->running()) return;  // a second press while one runs does nothing
  const std::string in = Text1->text().toStdString(), out = Text2->text().toStdString();
  Label2->clear();
  if (in.empty() || out.empty()) return msg_.ok("File name missing", MsgIcon::Exclamation, kRtoawTitle);
  // Asked before the run: a close under the question is dropped, as under
  // any box of a window with no run on, and the user's answer stands. It
  // names the files the run writes: one a channel, which the header says.
  auto header = ReadDztHeaderOf(in);
  const std::vector<std::string> names = ChannelFileNames(out, header ? header->channels : 1);
  if (Status may = CheckChannelFiles(in, names); !may) return msg_.ok(may.error, MsgIcon::Critical, kRtoawTitle);
  if (const std::string ask = ReplaceQuestion(names); !ask.empty() && !msg_.yes(ask, MsgIcon::Question, kRtoawTitle))
    return;
  // The window answers between lines; a close stops the run, and the old
  // text stays until a whole new one replaces it.
  auto run = work_->begin();
  if (!run) return;
  DztHeader h;
  auto written = ConvertDzt(in, out, &h, [&](int64_t done, int64_t all) {
    ProgressBar1->setRange(0, static_cast<int>(all));
    ProgressBar1->setValue(static_cast<int>(done));
    return run->keep_going(pump_);
  });
  // A close or EXIT while the text was committed is taken now, with the run
  // on: the window goes once what was done is said.
  const bool stopped = run->stopped();
  run->last_step(pump_);
  if (!written) {
    ProgressBar1->reset();  // no progress shown beside a failure
    if (stopped) return msg_.ok(StoppedDztText(names), MsgIcon::Information, kRtoawTitle);
    return msg_.ok(written.error(), MsgIcon::Critical, kRtoawTitle);
  }
  // A scan cut short is said first, and the rest is not said to be all.
  const std::string cut = DztCutText(in, h);
  Label2->setText(cut.empty() ? "Converted" : "Converted without the cut scan");
  std::string text = cut.empty() ? "" : cut + "\n";
  for (const std::string& n : *written) text += n + "\n";
  msg_.ok(text + (cut.empty() ? "has been recorded: " : "has been recorded without it: ") + std::to_string(h.scans) +
              " traces of " + std::to_string(h.samples) + " samples per trace (type " + std::to_string(h.samples) +
              " into step 2), sample interval " + std::to_string(h.interval_ns()) + " ns",
          cut.empty() ? MsgIcon::Information : MsgIcon::Exclamation, kRtoawTitle);
}

void RtoawWindow::Command4_Click() { close(); }

}  // namespace keld::rtoaw
