/*
 * Builds the hyperbola window and draws the reflection curve it describes over the record on the
 * main window's Ecran. Edits in the depth and velocity boxes move their bars when in range. Moving
 * a bar writes its value back into the box and traces again. Trace_Hyperbole reads the four boxes
 * and the display geometry in KorvanState, then draws the points HyperbolaPoints returns on
 * Ecran's temporary layer. Korvan::hyperbol_Click builds a window and runs Form_Load when there is
 * none or it was closed, so the boxes are filled before it shows.
 */
#include "korvan/window/hyperbolic_window.hpp"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>

#include "common/numtext.hpp"
#include "korvan/engine/hyperbola.hpp"
#include "korvan/window/main_window.hpp"
#include "platform/qt/picture_box.hpp"

namespace keld::korvan {

namespace {

// Red sits in the low byte of these colour values, as kBlue's 0xFF0000 in the noise monitor
// confirms.
constexpr uint32_t kRed = 0x0000FF;

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QLineEdit* e) { return e->text().toStdString(); }

}  // namespace

HyperbolicWindow::HyperbolicWindow(Korvan& main) : QWidget(&main, Qt::Window), main_(main) {
  setObjectName("Hyperbolic");
  setWindowTitle("Hyperbole fitting");
  auto* g = new QGridLayout(this);
  // Each box takes a row: its label in column 0 and the edit in column 1.
  auto box = [&](const char* name, const char* text, const char* tip, const char* label, int row) {
    auto* e = new QLineEdit(text, this);
    e->setObjectName(name);
    e->setToolTip(tip);
    e->setMaximumWidth(90);
    g->addWidget(new QLabel(label, this), row, 0);
    g->addWidget(e, row, 1);
    return e;
  };
  Text1 = box("Text1", "", "Type here the receiver spacing (m)", "Receiver spacing", 0);
  Text2 = box("Text2", "100", "Type a depth or use cursor", "Reflector depth", 1);
  Text3 = box("Text3", "1000", "Type a velocity or use cursor", "Reflector velocity (m/s)", 2);
  Text4 = box("Text4", "0",
              "Type here shot distance from 1st receiver, negative values = offset))",
              "Shot position", 3);
  // Bars go in column 2, beside the box of the same row: depth on row 1, velocity on row 2.
  auto bar = [&](const char* name, int min, int max, int value, int small, int large, int row) {
    auto* b = new QScrollBar(Qt::Horizontal, this);
    b->setObjectName(name);
    b->setRange(min, max);
    b->setValue(value);
    b->setSingleStep(small);
    b->setPageStep(large);
    b->setMinimumWidth(220);
    g->addWidget(b, row, 2);
    return b;
  };
  HScroll2 = bar("HScroll2", 1, 5000, 300, 1, 100, 1);
  HScroll1 = bar("HScroll1", 100, 9900, 1000, 10, 100, 2);

  MV = new QGroupBox("Maximum values", this);
  MV->setObjectName("MV");
  auto* mv = new QHBoxLayout(MV);
  depth = new QPushButton("Depth", MV);
  depth->setObjectName("depth");
  velo = new QPushButton("Velocity", MV);
  velo->setObjectName("velo");
  mv->addWidget(depth);
  mv->addWidget(velo);
  g->addWidget(MV, 0, 2);

  Label5 = new QLabel("Distance (m)", this);
  Label5->setObjectName("Label5");
  Label6 = new QLabel("Time (ms)", this);
  Label6->setObjectName("Label6");
  g->addWidget(Label5, 4, 0);
  g->addWidget(Label6, 4, 1);

  Command1 = new QPushButton("Trace", this);
  Command1->setObjectName("Command1");
  Command1->setToolTip("Click here to draw the hyperbola");
  Command2 = new QPushButton("Quit/Cancel", this);
  Command2->setObjectName("Command2");
  g->addWidget(Command1, 5, 0);
  g->addWidget(Command2, 5, 2);

  // Connected only after the boxes hold their first texts, so building the window fires no handler
  // and draws nothing.
  connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });
  connect(Text2, &QLineEdit::textChanged, this, [this] { Text2_Change(); });
  connect(Text3, &QLineEdit::textChanged, this, [this] { Text3_Change(); });
  // valueChanged also comes while the thumb is dragged: the curve follows it.
  connect(HScroll2, &QScrollBar::valueChanged, this, [this] { HScroll2_Change(); });
  connect(HScroll1, &QScrollBar::valueChanged, this, [this] { HScroll1_Change(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(depth, &QPushButton::clicked, this, [this] { depth_Click(); });
  connect(velo, &QPushButton::clicked, this, [this] { velo_Click(); });
}

void HyperbolicWindow::Form_Load() {
  KorvanState& st = main_.st;
  Text1->setText(main_.Text15->text());
  Text1->setText(Q(CStr(st.Intertrace)));
  // The box is the shot's distance from the first receiver: the shot's place
  // along the line less the first receiver's.
  Text4->setText(Q(CStr(Val(S(main_.sx)) - Val(S(main_.fr)))));
  // A spacing under 0.1 is asked for; an answer of 0 becomes 1.
  if (st.Intertrace < 0.1) {
    // A cancelled box keeps the spacing as it was.
    if (auto a = main_.sv.msg.input("Receiever spacing (m or ft)", Korvan::kTitle, "5")) {
      st.Intertrace = Val(*a);
      if (st.Intertrace == 0) st.Intertrace = 1;
    }
    Text1->setText(Q(CStr(st.Intertrace)));
  }
  // Set last, so hyperbol_Click treats a window whose Form_Load has not finished as not loaded.
  loaded_ = true;
}

void HyperbolicWindow::closeEvent(QCloseEvent* e) {
  // The next hyperbol_Click then builds a fresh window. Command2 only hides the window, so loaded_
  // stays true and the contents are kept.
  loaded_ = false;
  QWidget::closeEvent(e);
}

// A typed spacing reaches the shared state at once, before any trace.
void HyperbolicWindow::Text1_Change() { main_.st.Intertrace = Val(S(Text1)); }

namespace {
// A typed number moves its bar when it lies within the bar's range.
void FollowBox(QScrollBar* bar, const std::string& text) {
  double v = Val(text);
  // A value outside the bar's range leaves the bar alone: 12000 typed for velocity, whose bar ends
  // at 9900, draws nothing. A value inside moves the bar, which writes the box again and traces.
  if (v < bar->minimum() || v > bar->maximum()) return;
  if (auto n = CInt(v)) bar->setValue(*n);
}
}  // namespace

void HyperbolicWindow::Text2_Change() { FollowBox(HScroll2, S(Text2)); }
void HyperbolicWindow::Text3_Change() { FollowBox(HScroll1, S(Text3)); }

void HyperbolicWindow::HScroll2_Change() {
  // The rewritten box calls Text2_Change, which sets the bar to its current value; that emits no
  // valueChanged, so the loop ends here.
  Text2->setText(QString::number(HScroll2->value()));
  Trace_Hyperbole();
}

void HyperbolicWindow::HScroll1_Change() {
  Text3->setText(QString::number(HScroll1->value()));
  Trace_Hyperbole();
}

void HyperbolicWindow::Command1_Click() { Trace_Hyperbole(); }
void HyperbolicWindow::Command2_Click() { hide(); }

// setMaximum pulls a bar value above the new maximum down to it, which emits valueChanged and
// traces again.
void HyperbolicWindow::set_maximum(QScrollBar* bar, const char* prompt, const char* default_text) {
  auto a = main_.sv.msg.input(prompt, Korvan::kTitle, default_text);
  if (!a) return;  // cancelled: the maximum stays
  // An answer that is not a number counts as above the limit.
  double v = CDbl(*a).value_or(30000);
  // Held to 10..30000: an answer of 50000 gives 30000, and 5 gives 10.
  if (v > 30000) v = 30000;
  if (v < 10) v = 10;
  bar->setMaximum(CInt(v).value_or(30000));
}

void HyperbolicWindow::depth_Click() { set_maximum(HScroll2, "Maximum depth value", "1000"); }
void HyperbolicWindow::velo_Click() { set_maximum(HScroll1, "Maximum velocity value", "5000"); }

void HyperbolicWindow::Trace_Hyperbole() {
  KorvanState& st = main_.st;
  st.Intertrace = Val(S(Text1));
  HyperbolaInputs in;
  in.spacing = st.Intertrace;
  in.depth = Val(S(Text2));
  in.velocity = Val(S(Text3));
  in.shot = Val(S(Text4));
  in.frequency = main_.record_frequency();
  // Each trace takes a column 2 × Demi_Largeur wide. With Demi_Largeur 500 and Premiere_Trace 1,
  // column is 1000 and x0 is 1000.
  in.x0 = 2 * st.Demi_Largeur * st.Premiere_Trace;
  in.column = 2 * st.Demi_Largeur;
  // Traces 1 to 24 shown give 24 receivers, and first_receiver 0 counts from zero.
  in.receivers = st.Derniere_Trace - st.Premiere_Trace + 1;
  in.first_receiver = st.Premiere_Trace - 1;

  PictureBox& e = *main_.Ecran;
  // The curve lies over the record: its tab in front, and the record drawn
  // again first when the window changed size since.
  main_.SSTab1->setCurrentIndex(0);
  main_.redraw_at_this_size();
  e.DrawWidth = 2;
  // On the temporary layer, the next Cls wipes only this curve. Persistence and the width of 1
  // come back afterwards so that later drawing stays.
  e.set_persistent(false);
  e.Cls();  // the temporary layer only: the latest curve over the record
  for (const HyperbolaPoint& p : HyperbolaPoints(in)) {
    // A point that starts a run is set without a line, so the curve is broken there instead of
    // joined to the previous run.
    if (p.starts_run)
      e.PSet(p.x, p.y, kRed);
    else
      e.LineTo(p.x, p.y, kRed);
  }
  e.set_persistent(true);
  e.DrawWidth = 1;
}

void Korvan::hyperbol_Click() {
  // Shown not modal; a window closed by its close box is loaded afresh.
  if (!hyperbolic_ || !hyperbolic_->loaded()) {
    // Replacing the pointer destroys the previous window, closed or never loaded.
    hyperbolic_ = std::make_unique<HyperbolicWindow>(*this);
    hyperbolic_->Form_Load();
  }
  hyperbolic_->show();
  hyperbolic_->raise();
}

}  // namespace keld::korvan
