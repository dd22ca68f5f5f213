// The window manager's close of a program's window under the first box of a
// handler or of the start-up, in every program that asks questions, on a
// real X display with the programs' own boxes and dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWindow>

#include <filesystem>
#include <functional>
#include <memory>

#include "common/files.hpp"
#include "common/su_file.hpp"
#include "common/testing/testsupport.hpp"
#include "common/testing/wait_until.hpp"
#include "conversion/shell/start_window.hpp"
#include "boardsim/sim_port.hpp"
#include "keysheet/core/sheet_transfer.hpp"
#include "keysheet/tests/su_files.hpp"
#include "keysheet/window/excelf.hpp"
#include "keysheet/window/grille.hpp"
#include "korvan/window/add_su_window.hpp"
#include "korvan/window/choix_dialog.hpp"
#include "korvan/window/main_window.hpp"
#include "korvan/window/segy_window.hpp"
#include "ombrix/window/parameters.hpp"
#include "platform/process.hpp"
#include "platform/qt/grid.hpp"
#include "platform/qtbase/dialogs.hpp"
#include "platform/qtbase/qt_messages.hpp"
#include "platform/qtbase/qt_pump.hpp"
#include "platform/qtbase/testing/window_manager.hpp"
#include "platform/qtbase/work_guard.hpp"
#include "platform/sheet/exchange.hpp"
#include "platform/sheet/ods.hpp"
#include "velscan/testing/synthetic_cdp.hpp"
#include "velscan/window/nmo_window.hpp"
#include "velscan/window/pick_window.hpp"

namespace keld {
namespace {

namespace fs = std::filesystem;
using keld::testing::TempDir;

bool Pumped(const std::function<bool()>& done) {
  return keld::testing::WaitUntil([&] {
    QApplication::processEvents();
    return done();
  });
}

// Events until everything already posted has been handled: a close left
// pending would have been carried out by then.
bool Settled() {
  bool reached = false;
  QTimer::singleShot(0, [&] { reached = true; });
  return Pumped([&] { return reached; });
}

// The user: answers every box and prompt as it comes up (Yes or Ok, a prompt
// as proposed, `pick` in a file dialog, known by its title), and clicks the
// close box of `target` under the first whose text begins with `under`. A
// progress dialog is left to its run.
struct Answerer {
  std::function<QWidget*()> target;
  std::string under, pick;
  bool closed = false;
  std::vector<std::string> seen;
  QTimer timer;
  explicit Answerer(std::function<QWidget*()> t) : target(std::move(t)) {
    QObject::connect(&timer, &QTimer::timeout, [this] {
      QWidget* m = QApplication::activeModalWidget();
      if (!m || !m->isVisible()) return;
      auto* box = qobject_cast<QMessageBox*>(m);
      auto* prompt = qobject_cast<QInputDialog*>(m);
      auto* files = qobject_cast<QFileDialog*>(m);
      if (!box && !prompt && !files) return;
      seen.push_back((box ? box->text() : prompt ? prompt->labelText() : files->windowTitle()).toStdString());
      if (!closed && seen.back().rfind(under, 0) == 0) {
        closed = true;
        EXPECT_TRUE(keld::testing::SendWindowManagerClose(target()));
      }
      if (box)
        (box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes) : box->button(QMessageBox::Ok))->click();
      else if (prompt)
        prompt->accept();
      else
        files->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(pick)),
            static_cast<QDialog*>(files)->accept();  // as typed in its name box
    });
    timer.start(5);
  }
};

struct Keysheet {
  TempDir dir;
  keld::testing::ScopedEnv win{"KELD_WINDIR", dir.path()}, home{"KELD_HOME", dir.path()};
  QtMessageBoxes msg;
  QtDialogs dialogs;
  ProcessRecorder launcher;
  FakeSpreadsheet sheets;
  keysheet::KeysheetState st;
  keysheet::KeysheetServices sv{msg, dialogs, launcher, sheets, dir.path()};
  std::unique_ptr<keysheet::Excelf> window = std::make_unique<keysheet::Excelf>(st, sv);
  Keysheet() {
    msg.set_parent(window.get());
    dialogs.set_parent(window.get());
    window->show();
  }
  // The grid opened on a file of three traces: the main window stays above
  // the others no more, and has a native window anew.
  keysheet::Grille* Grid(const std::string& su) {
    keysheet::testfiles::WriteBytes(su, keysheet::testfiles::MakeSu(3, 10, 1000));
    window->Form_Load(su);
    window->Command2_Click();
    keysheet::Grille* g = window->grid_window();
    EXPECT_TRUE(g && g->isVisible() && Pumped([&] { return g->windowHandle()->isExposed(); }));
    return g;
  }
};

// velscan on a CDP-sorted file whose default output exists, started as
// main() starts it, before the event loop.
struct Velscan {
  const std::string input, output;
  velscan::VelscanState state;
  QtMessageBoxes msg;
  QtDialogs dialogs;
  ProcessRecorder launcher;
  QtEventPump pump;
  velscan::VelscanServices services{msg, dialogs, launcher, pump, "/nonexistent-programs",
                                     fs::path(input).parent_path().string()};
  velscan::NmoWindow window{state, services};
  explicit Velscan(const std::string& in) : input(in), output(velscan::DefaultOutput(in)) {
    velscan::testing::SyntheticCdp s;
    s.folds = {2, 2, 2};
    WriteCdpFile(input, s);
    keld::testing::WriteText(output, "the stack of last week");
    msg.set_parent(&window);
    dialogs.set_parent(&window);
    window.resize(900, 600);
    window.show();
    EXPECT_TRUE(Pumped([&] { return window.windowHandle()->isExposed(); }));
  }
  std::vector<std::string> StartUpBoxes() const {
    return {output + " already exist for output file !", input + " contains sorted data ? ",
            " Enter the CDP number to display"};
  }
};

// korvan started as main() starts it, its folders in `d`, with a dialog that
// hands over the files it is told.
struct Korvan {
  keld::testing::ScopedEnv win;
  std::string data;
  QtMessageBoxes msg;
  DialogRecorder dialogs;
  ProcessRecorder launcher;
  QtEventPump pump;
  sim::SimPort port;
  korvan::KorvanState state;
  korvan::KorvanServices sv;
  korvan::Korvan window{state, sv};
  static std::string Folders(const TempDir& d) {
    for (const char* f : {"kwin", "kprog", "kwork/DATA"}) fs::create_directories(d / f);
    return d / "kwork/DATA";
  }
  explicit Korvan(const TempDir& d)
      : win("KELD_WINDIR", d / "kwin"), data(Folders(d)),
        sv{msg, launcher, pump, dialogs, port, d / "kprog", d / "kwork", 0, [] {}, [] {}} {
    msg.set_parent(&window);
    window.resize(1000, 700);
    EXPECT_TRUE(window.Startup());
  }
  std::string Su(const std::string& name) const {  // three traces in the data folder
    keysheet::testfiles::WriteBytes(data + "/" + name, keysheet::testfiles::MakeSu(3, 10, 1000));
    return data + "/" + name;
  }
  bool Exposed(QWidget* w) { return Pumped([&] { return w->windowHandle()->isExposed(); }); }
};

// ombrix on a section of three traces, its settings and work folder in `d`.
struct Ombrix {
  keld::testing::ScopedEnv win, home;
  const std::string su;
  ombrix::OmbrixState state;
  QtMessageBoxes msg;
  QtDialogs dialogs;
  ProcessRecorder launcher;
  QtEventPump pump;
  ombrix::OmbrixServices sv{msg, dialogs, launcher, pump, [] {}, [] {}, [] { return false; }, {}, {}};
  ombrix::Parameters window{state, sv};
  explicit Ombrix(const TempDir& d)
      : win("KELD_WINDIR", d / "ombrix"), home("KELD_HOME", d / "ombrix"), su(d / "SECTION.su") {
    keysheet::testfiles::WriteBytes(su, keysheet::testfiles::MakeSu(3, 10, 1000));
    msg.set_parent(&window);
    dialogs.set_parent(&window);
    window.Form_Load("");
    window.show();
    EXPECT_TRUE(Pumped([&] { return window.windowHandle()->isExposed(); }));
  }
};

using Boxes = std::vector<std::pair<const char*, std::string>>;  // {name, text}, ...

// conversion started as main() starts it, its folders in `d`, with a dialog
// that hands over the files it is told.
struct Conversion {
  keld::testing::ScopedEnv win, home;
  conversion::ConversionState state;
  QtMessageBoxes msg;
  ProcessRecorder launcher;
  QtEventPump pump;
  DialogRecorder dialogs;
  conversion::ConversionServices sv;
  std::unique_ptr<conversion::StartWindow> start;
  static std::string Made(const std::string& folder) { return fs::create_directories(folder), folder; }
  explicit Conversion(const TempDir& d)
      : win("KELD_WINDIR", Made(d / "cwin")), home("KELD_HOME", Made(d / "cwork")),
        sv{msg, launcher, pump, dialogs, Made(d / "cprog"), d / "cwork", [] {}} {
    start = std::make_unique<conversion::StartWindow>(state, sv, conversion::ConversionWindows());
    msg.set_parent(start.get());
    start->Form_Load();
    start->show();
    EXPECT_TRUE(Pumped([&] { return start->windowHandle()->isExposed(); }));
  }
  static void Set(QWidget* w, const Boxes& boxes) {
    for (const auto& [name, text] : boxes) w->findChild<QLineEdit*>(name)->setText(QString::fromStdString(text));
  }
  // The window of option `n`, shown, with its boxes set.
  QWidget* Open(int n, const Boxes& boxes) {
    start->Option(n)->click();
    QWidget* w = start->Opened("Option" + std::to_string(n));
    Set(w, boxes);
    EXPECT_TRUE(Pumped([&] { return w->windowHandle()->isExposed(); }));
    return w;
  }
  // `n` traces of channels 1 to n in the work folder (fewer than 6 make no
  // record of channels).
  std::string Su(const std::string& name, int32_t n = 6) const {
    std::vector<SuTrace> traces;
    for (int32_t c = 1; c <= n; ++c) traces.push_back({{.tracf = c, .ns = 10, .dt = 1000}, std::vector(10, 0.5f)});
    EXPECT_TRUE(WriteSuFile(sv.work_folder + "/" + name, traces));
    return sv.work_folder + "/" + name;
  }
};

// The close box of a window clicked under the first box of a handler or of
// the start-up, in each program that asks, with its own boxes: with no run
// on, the close is dropped, every box is shown and answered by the user, and
// the window stays; a run on stops, says what it left, and its window goes.
TEST(ClosesUnderBoxes, TheUserAnswersEveryBoxAndOnlyARunEndsWithTheWindow) {
  struct Row {
    const char* program;
    const char* where;
    // Shows the boxes with `target` set, checks how the window ends, and
    // gives the beginnings of the texts the user must have seen.
    std::function<std::vector<std::string>(Answerer&, std::function<QWidget*()>&)> run;
  };
  TempDir d;
  // conversion's start window, closed under the first box of the export its
  // option `n` starts on a file of `traces` traces (under its last box when
  // `last`): every box is asked, and a refusal said, before the export's run.
  auto Export = [&](int n, std::vector<std::string> boxes, int traces = 6, bool last = false) {
    return [&d, n, boxes, traces, last](Answerer& a, std::function<QWidget*()>& target) {
      if (last) a.under = boxes.back();
      Conversion c(d);
      target = [&c] { return c.start.get(); };
      c.dialogs.files.push_back(c.Su("LINE.SU", traces));
      c.start->Option(n)->click();
      EXPECT_TRUE(Settled() && c.start->isVisible());
      return boxes;
    };
  };
  // A window of conversion, its boxes `set`, closed under the first box of
  // its Convert (`button`); its output (box `out_box`) exists and is
  // replaced after Yes, by `written` bytes.
  const std::string out = d / "cwork/OUT.SU";
  auto Convert = [&](int option, const char* button, const char* out_box, Boxes set, std::vector<std::string> boxes,
                     int64_t written, bool stays = true) {
    return [=, &d](Answerer&, std::function<QWidget*()>& target) {
      Conversion c(d);
      c.Su("LINE.SU");
      QPointer<QWidget> w = c.Open(option, set);
      target = [w] { return w.data(); };
      Conversion::Set(w, {{out_box, out}});
      keld::testing::WriteText(out, "the output of last week");
      w->findChild<QPushButton*>(button)->click();
      EXPECT_TRUE(Settled() && (w && w->isVisible()) == stays);
      EXPECT_EQ(FileLength(out).value_or(0), written);
      return boxes;
    };
  };
  // A window of conversion, its boxes `set` after the files `picked` with
  // its `select` button, closed under the first of the `boxes` of its
  // `button`: a refusal of what needs no run, or a question, comes before
  // the run, so the close is dropped. When `written`, the output exists and
  // is replaced after Yes by that many bytes.
  auto Picked = [&](int option, const char* select, std::vector<std::string> picked, const char* button, Boxes set,
                    std::vector<std::string> boxes, int64_t written = -1) {
    return [=, &d](Answerer& a, std::function<QWidget*()>& target) {
      a.under = boxes.front();
      Conversion c(d);
      QPointer<QWidget> w = c.Open(option, {});
      target = [w] { return w.data(); };
      c.dialogs.multi.push_back(picked);
      if (select) w->findChild<QPushButton*>(select)->click();
      Conversion::Set(w, set);
      if (written >= 0) keld::testing::WriteText(out, "the output of last week");
      w->findChild<QPushButton*>(button)->click();
      EXPECT_TRUE(Settled() && w && w->isVisible());
      if (written >= 0) {
        EXPECT_EQ(FileLength(out).value_or(0), written);
      }
      return boxes;
    };
  };
  const int64_t radar_bytes = 4 * (240 + 4 * 8);
  fs::create_directories(d / "cwork");
  auto Input = [&](const std::string& name, std::string bytes) {
    keld::testing::WriteText(d / ("cwork/" + name), bytes);
    return d / ("cwork/" + name);
  };
  const std::string c_a = d / "cwork/A.SU", c_b = d / "cwork/B.SU";  // to join
  for (const std::string& su : {c_a, c_b})
    keysheet::testfiles::WriteBytes(su, keysheet::testfiles::MakeSu(3, 10, 1000));
  // SU to SEG-Y runs our own Seismic Unix programs.
  fs::create_directories(d / "cwin");
  keld::testing::WriteText(d / "cwin/Visual_KELD.ini", "[VISUAL_KE]\nDirectory1=" + keld::testing::BinDir() + "/\n");
  auto Radar = [&](int header) {  // four traces of 8 samples, each header saying so (8.0f at byte 8)
    std::string bytes(4 * (header + 16), '\0');
    for (int t = 0; header && t < 4; ++t) bytes.replace(t * (header + 16) + 8, 4, std::string("\0\0\0\x41", 4));
    return Input("IN" + std::to_string(header), bytes);
  };
  // keysheet first: its main window makes the first WorkGuard, and with no
  // run on a close under its boxes is dropped all the same.
  const Row rows[] = {
      {"keysheet", "under a start-up box (not an SU file)",
       [&](Answerer&, std::function<QWidget*()>& target) {
         auto k = std::make_shared<Keysheet>();
         target = [k] { return k->window.get(); };
         keld::testing::WriteText(d / "notes.txt", "not a seismic file");
         k->window->Form_Load(d / "notes.txt");
         EXPECT_TRUE(Settled() && k->window->isVisible());
         return std::vector<std::string>{(d / "notes.txt") + ": not an SU file"};
       }},
      {"keysheet", "under a box of the grid (a value that does not fit)",
       [&](Answerer&, std::function<QWidget*()>& target) {
         auto k = std::make_shared<Keysheet>();
         keysheet::Grille* g = k->Grid(d / "line.su");
         target = [g] { return g; };
         g->FlexArray->SetRow(1);
         g->FlexArray->SetCol(2);
         g->FlexArray->SetText("99999999999");
         g->FlexArray_DblClick();
         EXPECT_TRUE(Settled() && g->isVisible() && k->window->isVisible());
         return std::vector<std::string>{"The value does not fit word 1"};
       }},
      {"keysheet", "under the question after the spreadsheet (Yes, and a sheet that cannot be read back)",
       [&](Answerer&, std::function<QWidget*()>& target) {
         auto k = std::make_shared<Keysheet>();
         target = [k] { return k->window.get(); };
         keld::testing::WriteText(k->dir / "Visual_KELD.ini", "[VISUAL_KE]\nDirectory1=" + k->dir.path() + "/\n");
         EXPECT_TRUE(WriteOds(k->dir / "header.ods", keysheet::kSheetName, keysheet::DescriptionRow()));
         const std::string su = d / "sheet.su";
         keysheet::testfiles::WriteBytes(su, keysheet::testfiles::MakeSu(3, 10, 1000));
         const auto before = keld::testing::ReadBytes(su);
         k->window->Form_Load(su);
         k->window->Option1->click();
         k->sheets.user = [](const std::string& copy) { keld::testing::WriteText(copy, "saved as text"); };
         k->window->Command2_Click();
         EXPECT_TRUE(Settled() && k->window->isVisible());
         EXPECT_EQ(keld::testing::ReadBytes(su), before);
         return std::vector<std::string>{"Save modification and close EXCEL ?",
                                         "Nothing was written: " + (d / "sheet.ods") +
                                             " is not a spreadsheet saved in the OpenDocument (.ods) form."};
       }},
      {"keysheet", "under a box of a run of the main window, once the grid has been opened",
       [&](Answerer&, std::function<QWidget*()>& target) {
         auto k = std::make_shared<Keysheet>();
         k->Grid(d / "line.su");
         auto* guard = new WorkGuard(k->window.get());
         target = [k] { return k->window.get(); };
         {
           const auto run = guard->begin();
           k->msg.ok("Reading the header words", MsgIcon::Information, keysheet::kKeysheetTitle);
           EXPECT_TRUE(run->stopped());
         }
         EXPECT_TRUE(Pumped([&] { return !k->window->isVisible(); }));
         return std::vector<std::string>{"Reading the header words"};
       }},
      // The user's OK, Yes or answer stands in conversion too: each question
      // is asked before its run.
      {"conversion", "under the first box of the export to one file per channel (OK)",
       Export(8, {" This module writes one file per channel", "First channel to print", "Last channel to print",
                  "Conversion OK"})},
      {"conversion", "under the refusal of a channel range before the export's run (three traces: last channel 0)",
       Export(8, {" This module writes one file per channel", "First channel to print", "Last channel to print",
                  "First channel 1 and last channel 0: nothing to write"},
              3, true)},
      {"conversion", "under the first box of the export to one file of columns (Yes)",
       Export(24, {"This module allow you to export data", "First trace to export", "Last trace to export",
                   d / "cwork/LINE.txt has been recorded"})},
      {"conversion", "under the question of ASCII to SU (the output exists, Yes)",
       Convert(23, "Command3", "Text2",
               {{"Text1", Input("cols.txt", "1,2\n3,4\n")}, {"Text3", "2"}, {"Text5", "2"}, {"Text4", "500"}},
               {"Outfile name already exists, kill this file ?", "Conversion OK! " + out + " has been recorded"},
               2 * (240 + 4 * 2))},
      {"conversion", "under ASCII to SU's refusal of a missing output name, before its run",
       Picked(23, nullptr, {}, "Command3",
              {{"Text1", Input("cols.txt", "1,2\n3,4\n")}, {"Text2", ""}, {"Text3", "2"}, {"Text5", "2"},
               {"Text4", "500"}},
              {"File name missing"})},
      {"conversion", "under ABEM's refusal of its input as output, before it asks about the old file",
       Picked(5, "Command4", {Input("REC.abm", "one record")}, "Command1",
              {{"Text2", d / "cwork/REC.abm"}, {"Text3", "1"}}, {"Same Input / Output"})},
      {"conversion", "under ES-1225's refusal of the interval of 250 ms over 4 samples, before its run",
       Picked(4, "Command3", {Input("E1.dat", ""), Input("E2.dat", "")}, "Command1",
              {{"Text2", d / "cwork/ES.SU"}, {"Text4", "4"}},
              {"File conversion error N\xC2\xB0 6\r\nSample interval 62500 microseconds out of range"})},
      {"conversion", "under the join's refusal of an input as output, before it asks about the old file",
       Picked(20, "Command1", {c_a, c_b}, "Command2", {{"Text2", c_a}}, {"Same Input / Output"})},
      {"conversion", "under the join's question (the output exists, Yes to both)",
       Picked(20, "Command1", {c_a, c_b}, "Command2", {{"Text2", out}},
              {out + " file already exists, append new files ?", "Erase " + out + " ?",
               out + " has been recorded OK size:"},
              2 * 3 * (240 + 4 * 10))},
      {"conversion", "under the question of SU to SEG-Y (the output exists, Yes)",
       Convert(15, "Command2", "Text2", {{"Text1", d / "cwork/LINE.SU"}},
               {out + " already exists, delete this file ?", " Conversion OK"}, 3600 + 6 * (240 + 4 * 10))},
      {"conversion", "under the first prompt of SU to KGS floating (the answers stand)",
       Convert(11, "Command2", "Text2", {{"Text1", d / "cwork/LINE.SU"}},
               {"Trace-header word of record number", "Trace-header word of trace number", " Trace direction",
                "Conversion OK"},
               6 * (240 + 4 * 10), false)},
      {"conversion", "under the question of RAMAC (the output exists, Yes)",
       Convert(12, "Command1", "Text5",
               {{"Text1", Radar(0)}, {"Text2", "4"}, {"Text6", "8"}, {"Text4", "1"}, {"Text3", "1"}},
               {"Output file name already exists, kill this file ?", "OK Conversion done " + out}, radar_bytes)},
      {"conversion", "under the question of DT1 (the output exists, Yes)",
       Convert(17, "Command3", "Text2",
               {{"Text1", Radar(128)}, {"Text8", "4"}, {"Text6", "8"}, {"Text5", "1"}, {"Text4", "1"}},
               {"Output file name already exists, kill this file ?", "OK, Conversion done"}, radar_bytes)},
      {"conversion", "under a record importer's \"Maximum 99 records\" (the output exists, Yes; the first 99 converted)",
       [&](Answerer& a, std::function<QWidget*()>& target) {
         a.under = "Maximum 99 records";
         Conversion c(d);
         std::vector<std::string> records;  // of one channel of 4 samples
         for (int r = 0; r < 100; ++r) records.push_back(Input("R" + std::to_string(r), std::string(8, '\1')));
         c.dialogs.multi.push_back(records);
         QWidget* w = c.Open(7, {});
         target = [w] { return w; };
         w->findChild<QPushButton*>("Command3")->click();
         Conversion::Set(w, {{"Text2", out}, {"Text3", "1"}, {"Text4", "4"}, {"Text7", "0"}, {"Text8", "0"}});
         keld::testing::WriteText(out, "the import of last week");
         w->findChild<QPushButton*>("Command1")->click();
         EXPECT_TRUE(Settled() && w->isVisible());
         EXPECT_EQ(FileLength(out).value_or(0), 99 * (240 + 4 * 4));
         return std::vector<std::string>{"Output file name already exists, kill this file ?", "Maximum 99 records",
                                         "Record 100 left out: Maximum 99 records"};
       }},
      // The user's Yes stands in korvan: each question is asked before its run.
      {"korvan", "under the question of Save as (the record exists, Yes)",
       [&](Answerer& a, std::function<QWidget*()>& target) {
         const std::string record = d / "kwork/DATA/FILE1000.SU";
         a.under = record;  // not under what the start-up may say
         Korvan k(d);
         target = [&k] { return &k.window; };
         keld::testing::WriteText(record, "the shot of last week");
         const auto shot = keysheet::testfiles::MakeSu(3, 10, 1000);
         keysheet::testfiles::WriteBytes(k.state.Fichier_Temp, shot);
         k.window.show_choix();
         EXPECT_TRUE(k.window.choix() && k.Exposed(k.window.choix()));
         k.window.choix()->Command1->click();
         EXPECT_TRUE(Settled() && k.window.isVisible());
         EXPECT_EQ(keld::testing::ReadBytes(record), shot);
         return std::vector<std::string>{record + " already exists, do you want to erase it ?"};
       }},
      {"korvan", "under the question of the SEG-Y export (the output exists, Yes)",
       [&](Answerer& a, std::function<QWidget*()>& target) {
         const std::string out = d / "kwork/DATA/LINE.SGY";
         a.under = out;
         Korvan k(d);
         k.window.show_segy();
         korvan::SegyWindow* s = k.window.segy();
         target = [s] { return s; };
         k.dialogs.files.push_back(k.Su("LINE.su"));
         s->Command1->click();
         keld::testing::WriteText(out, "the export of last week");
         EXPECT_TRUE(k.Exposed(s));
         s->Command2->click();
         EXPECT_TRUE(Settled() && k.window.isVisible());
         EXPECT_EQ(FileLength(out).value_or(0), 3600 + 3 * (240 + 4 * 10));  // written after Yes
         return std::vector<std::string>{out + " file already exists, substitute it?",
                                         out + " has been recorded OK size:"};
       }},
      {"korvan", "under the questions of Add SU files (the output exists, Yes to both)",
       [&](Answerer& a, std::function<QWidget*()>& target) {
         const std::string out = d / "kwork/DATA/JOINED.su";
         a.under = out;
         Korvan k(d);
         k.window.show_add_su();
         korvan::AddSuFilesWindow* j = k.window.add_su();
         target = [j] { return j; };
         k.dialogs.multi.push_back(std::vector<std::string>{k.Su("A.su"), k.Su("B.su")});
         j->Command1->click();
         j->Text2->setText(QString::fromStdString(out));
         keld::testing::WriteText(out, "the join of last week");
         EXPECT_TRUE(k.Exposed(j));
         j->Command2->click();
         EXPECT_TRUE(Settled() && j->isVisible());
         EXPECT_EQ(FileLength(out).value_or(0), 2 * 3 * (240 + 4 * 10));  // written after Yes
         return std::vector<std::string>{out + " file already exists, append new files ?", "Erase " + out + " ?",
                                         out + " has been recorded OK size:"};
       }},
      {"velscan", "under a start-up box (the output exists)",
       [&](Answerer&, std::function<QWidget*()>& target) {
         Velscan v(d / "a.su");
         target = [&v] { return &v.window; };
         v.window.Form_Load(v.input);
         EXPECT_TRUE(Settled() && v.window.isVisible());
         EXPECT_EQ(keld::testing::ReadText(v.output), "the stack of last week");
         return v.StartUpBoxes();
       }},
      {"velscan", "under the question of Run batch (the output exists, Yes)",
       [&](Answerer& a, std::function<QWidget*()>& target) {
         Velscan v(d / "b.su");
         a.under = v.output + " already exist, replace it ?";
         v.window.Form_Load(v.input);
         v.state.Repertoire_SU = "/nonexistent-programs/";
         v.window.Save_Pick(v.state.CDP_Courant, 400, 1500);
         v.window.Command2->click();
         velscan::PickWindow* p = v.window.pick_window();
         target = [p] { return p; };
         EXPECT_TRUE(p && Pumped([&] { return p->windowHandle()->isExposed(); }));
         p->Command1->click();
         EXPECT_TRUE(Settled() && p->isVisible());
         EXPECT_EQ(keld::testing::ReadText(v.output), "the stack of last week");
         auto boxes = v.StartUpBoxes();
         // The user's Yes stands: the batch is written and run (its programs
         // are missing here), and what it left is said.
         boxes.insert(boxes.end(), {a.under, " The batch has been saved as " + (d / "NMO_and_STACK.bat"),
                                    "The batch failed"});
         return boxes;
       }},
      {"ombrix", "under the file dialog of Load an SU file (a file picked)",
       [&](Answerer& a, std::function<QWidget*()>& target) {
         Ombrix o(d);
         target = [&o] { return &o.window; };
         a.pick = o.su;
         o.window.Command2->click();
         EXPECT_TRUE(Settled() && o.window.isVisible());
         EXPECT_EQ(o.state.su.path, o.su);  // the file is loaded
         return std::vector<std::string>{ombrix::kOmbrixTitle};
       }},
      {"ombrix", "under the question of Save WMF (the picture exists, Yes)",
       [&](Answerer& a, std::function<QWidget*()>& target) {
         Ombrix o(d);
         target = [&o] { return &o.window; };
         const std::string svg = d / "SECTION.svg";
         a.under = svg;
         keld::testing::WriteText(svg, "the picture of last week");
         o.window.Form_Load(o.su);
         o.window.SSTab1->setCurrentIndex(1);
         o.window.Record_WMF->click();
         EXPECT_TRUE(Settled() && o.window.isVisible());
         EXPECT_NE(keld::testing::ReadText(svg), "the picture of last week");  // written after Yes
         return std::vector<std::string>{" The upper margin is enlarged", "Enter the file name",
                                         svg + " alreday exists, replace this file ?", svg};
       }},
      {"ombrix", "under the preview's margin notice, then its refused range (checked before its run)",
       [&](Answerer&, std::function<QWidget*()>& target) {
         Ombrix o(d);
         target = [&o] { return &o.window; };
         o.window.Form_Load(o.su);
         o.window.Text3->setText("4");
         o.window.SSTab1->setCurrentIndex(1);
         EXPECT_TRUE(Settled() && o.window.isVisible());
         return std::vector<std::string>{" The upper margin is enlarged to 40 mm",
                                         " The traces to draw must lie between 1 and 3"};
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.program) + ", " + r.where);
    std::function<QWidget*()> target = [] { return nullptr; };
    Answerer a([&] { return target(); });
    const std::vector<std::string> expected = r.run(a, target);
    EXPECT_TRUE(a.closed);  // the close box was clicked under a box
    EXPECT_EQ(a.seen.size(), expected.size()) << (a.seen.empty() ? "" : a.seen.back());
    for (size_t i = 0; i < std::min(a.seen.size(), expected.size()); ++i)
      EXPECT_EQ(a.seen[i].rfind(expected[i], 0), 0u) << a.seen[i];
  }
}

}  // namespace
}  // namespace keld
