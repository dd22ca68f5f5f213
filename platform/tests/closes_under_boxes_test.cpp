// The window manager's close of a program's window under the first box of a
// handler or of the start-up, in every program that asks questions, on a
// real X display with the programs' own boxes and dialogs: the box is
// answered, nothing more is asked, and the window goes (at start-up, the
// program's event loop ends).
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>
#include <QWindow>

#include <filesystem>
#include <functional>
#include <memory>

#include "common/testing/testsupport.hpp"
#include "common/testing/wait_until.hpp"
#include "conversion/shell/start_window.hpp"
#include "keysheet/tests/su_files.hpp"
#include "keysheet/window/excelf.hpp"
#include "keysheet/window/grille.hpp"
#include "platform/process.hpp"
#include "platform/qt/grid.hpp"
#include "platform/qtbase/dialogs.hpp"
#include "platform/qtbase/qt_messages.hpp"
#include "platform/qtbase/qt_pump.hpp"
#include "platform/qtbase/testing/window_manager.hpp"
#include "platform/sheet/exchange.hpp"
#include "velscan/testing/synthetic_cdp.hpp"
#include "velscan/window/nmo_window.hpp"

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

// Answers every box, prompt and dialog as it comes up, and clicks the close
// box of `target` under the first: the first is answered Ok (or Yes, or the
// text typed), any later one cancelled.
struct Answerer {
  std::function<QWidget*()> target;
  std::vector<std::string> seen;
  QTimer timer;
  explicit Answerer(std::function<QWidget*()> t) : target(std::move(t)) {
    QObject::connect(&timer, &QTimer::timeout, [this] {
      QWidget* m = QApplication::activeModalWidget();
      if (!m || !m->isVisible()) return;
      auto* box = qobject_cast<QMessageBox*>(m);
      auto* prompt = qobject_cast<QInputDialog*>(m);
      seen.push_back((box ? box->text() : prompt ? prompt->labelText() : m->windowTitle()).toStdString());
      const bool first = seen.size() == 1;
      if (first) {
        EXPECT_TRUE(keld::testing::SendWindowManagerClose(target()));
      }
      if (box && first) {
        (box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok) : box->button(QMessageBox::Yes))->click();
      } else if (prompt && first) {
        prompt->setTextValue("1");
        prompt->accept();
      } else if (auto* d = qobject_cast<QDialog*>(m)) {
        d->reject();
      }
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
};

TEST(ClosesUnderBoxes, NothingMoreIsAskedAndTheWindowGoes) {
  struct Row {
    const char* program;
    const char* where;
    // Shows the first box (and what follows) and returns the window closed.
    std::function<void(Answerer&, std::function<QWidget*()>&)> run;
  };
  TempDir d;
  // conversion's start window, closed under the first box of the export
  // its option `n` starts.
  auto Export = [&](int n) {
    return [&d, n](Answerer& a, std::function<QWidget*()>& target) {
      keld::testing::ScopedEnv win("KELD_WINDIR", d / "win"), home("KELD_HOME", d / "work");
      for (const char* f : {"win", "work", "prog"}) fs::create_directories(d / f);
      conversion::ConversionState state;
      QtMessageBoxes msg;
      ProcessRecorder launcher;
      QtEventPump pump;
      QtDialogs dialogs;
      conversion::ConversionServices services{msg, launcher, pump, dialogs, d / "prog", d / "work", [] {}};
      QPointer<conversion::StartWindow> w = new conversion::StartWindow(state, services, conversion::ConversionWindows());
      msg.set_parent(w);
      dialogs.set_parent(w);
      w->Form_Load();
      w->show();
      target = [w] { return w.data(); };
      ASSERT_TRUE(Pumped([&] { return w->windowHandle()->isExposed(); }));
      w->Option(n)->click();
      EXPECT_TRUE(Pumped([&] { return !w->isVisible(); })) << a.seen.size();
      delete w.data();
    };
  };
  // keysheet first: nothing before it has made a WorkGuard, so its boxes
  // alone must keep the close.
  const Row rows[] = {
      {"keysheet", "under a start-up box (not an SU file)",
       [&](Answerer& a, std::function<QWidget*()>& target) {
         auto k = std::make_shared<Keysheet>();
         target = [k] { return k->window.get(); };
         keld::testing::WriteText(d / "notes.txt", "not a seismic file");
         k->window->Form_Load(d / "notes.txt");
         EXPECT_TRUE(Pumped([&] { return !k->window->isVisible(); })) << a.seen.size();
       }},
      {"keysheet", "under a box of the grid (a value that does not fit)",
       [&](Answerer& a, std::function<QWidget*()>& target) {
         a.timer.stop();  // the grid is opened first
         auto k = std::make_shared<Keysheet>();
         const std::string su = d / "line.su";
         keysheet::testfiles::WriteBytes(su, keysheet::testfiles::MakeSu(3, 10, 1000));
         k->window->Form_Load(su);
         k->window->Command2_Click();
         keysheet::Grille* g = k->window->grid_window();
         ASSERT_TRUE(g && g->isVisible());
         target = [g] { return g; };
         ASSERT_TRUE(Pumped([&] { return g->windowHandle() && g->windowHandle()->isExposed(); }));
         g->FlexArray->SetRow(1);
         g->FlexArray->SetCol(2);
         g->FlexArray->SetText("99999999999");
         a.timer.start(5);
         g->FlexArray_DblClick();
         EXPECT_TRUE(Pumped([&] { return !g->isVisible(); })) << a.seen.size();
         EXPECT_TRUE(k->window->isVisible());
       }},
      {"conversion", "under a handler's first prompt (one file per channel)", Export(8)},
      {"conversion", "under a handler's first prompt (one file with x channels)", Export(24)},
      {"velscan", "under a start-up box (the output exists)",
       [&](Answerer&, std::function<QWidget*()>& target) {
         const std::string input = d / "a.su";
         velscan::testing::SyntheticCdp s;
         s.folds = {2, 2, 2};
         WriteCdpFile(input, s);
         keld::testing::WriteText(velscan::DefaultOutput(input), "the stack of last week");
         velscan::VelscanState state;
         QtMessageBoxes msg;
         QtDialogs dialogs;
         ProcessRecorder launcher;
         QtEventPump pump;
         velscan::VelscanServices services{msg, dialogs, launcher, pump, "/nonexistent-programs", d.path()};
         velscan::NmoWindow window(state, services);
         msg.set_parent(&window);
         dialogs.set_parent(&window);
         target = [&window] { return &window; };
         window.resize(900, 600);
         window.show();
         ASSERT_TRUE(Pumped([&] { return window.windowHandle()->isExposed(); }));
         window.Form_Load(input);  // as main() does, before the event loop
         EXPECT_TRUE(window.isVisible());
         // The program's event loop: it ends once the close is carried out.
         bool ended = true;
         QTimer bound;
         bound.setSingleShot(true);
         QObject::connect(&bound, &QTimer::timeout, [&] {
           ended = false;
           QApplication::quit();
         });
         bound.start(std::chrono::milliseconds(keld::testing::kEventBound).count());
         QApplication::exec();
         EXPECT_TRUE(ended);
         EXPECT_FALSE(window.isVisible());
         EXPECT_EQ(keld::testing::ReadText(velscan::DefaultOutput(input)), "the stack of last week");
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.program) + ", " + r.where);
    std::function<QWidget*()> target = [] { return nullptr; };
    Answerer a([&] { return target(); });
    r.run(a, target);
    ASSERT_FALSE(a.seen.empty());
    EXPECT_EQ(a.seen.size(), 1u) << a.seen.back();  // nothing more asked after the close
  }
}

}  // namespace
}  // namespace keld
