// The close box of a window clicked while a message box is up, on a real X
// display: dropped, as Qt drops it, unless a run is on in the window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>
#include <vector>

#include "common/testing/wait_until.hpp"
#include "platform/qtbase/qt_messages.hpp"
#include "platform/qtbase/testing/queued_input.hpp"
#include "platform/qtbase/testing/window_manager.hpp"
#include "platform/qtbase/work_guard.hpp"

namespace keld {
namespace {

using keld::testing::WaitUntil;

bool Pumped(const std::function<bool()>& done) {
  return WaitUntil([&] {
    QApplication::processEvents();
    return done();
  });
}

// Events until everything already posted has been handled: what a close
// left pending would have been carried out by then.
void Settled() {
  bool reached = false;
  QTimer::singleShot(0, [&] { reached = true; });
  EXPECT_TRUE(Pumped([&] { return reached; }));
}

// The close box clicked under the first box of a handler that goes on to
// more. With no run on the close is dropped, as Qt and the desktop drop it:
// every box is shown and answered by the user, questions too, a failure of
// any icon too, and the window stays. With a run on the run is told to stop
// at once, every later box is still shown (what the run did or left), and
// the window goes once the handler has returned.
TEST(BlockedClose, EveryBoxIsAnsweredByTheUserAndOnlyARunEndsWithTheWindow) {
  struct Row {
    const char* name;
    bool delete_on_close, in_run;
    int second;  // 0: none, 1: a dialog of its own, 2: a question of the box layer, 3: a failure it tells
  };
  const Row rows[] = {{"one box", false, false, 0},
                      {"one box in a run", false, true, 0},
                      {"two boxes in one handler", false, false, 1},
                      {"a window deleted on close that owns its boxes", true, false, 1},
                      {"a run with a box up, then a failure it tells", true, true, 3},
                      {"a second question of the box layer", true, false, 2},
                      {"a failure told by the box layer", true, false, 3}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    QPointer<QWidget> w = new QWidget;
    w->setAttribute(Qt::WA_DeleteOnClose, r.delete_on_close);
    auto* guard = new WorkGuard(w);
    w->show();
    ASSERT_TRUE(Pumped([&] { return w->isVisible() && w->windowHandle()->isExposed(); }));
    QtMessageBoxes msg(w);
    std::vector<bool> window_there;  // while each box was up
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      if (window_there.empty()) {
        EXPECT_TRUE(keld::testing::SendWindowManagerClose(w));
        EXPECT_TRUE(!r.in_run || Pumped([&] { return guard->stopped(); }));  // a run is told at once
      }
      window_there.push_back(w && w->isVisible());
      box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->button(QMessageBox::Yes)->click();
    });
    answer.start(5);
    {
      const std::unique_ptr<WorkRun> run = r.in_run ? guard->begin() : nullptr;
      msg.ok("Enter text to be replaced", MsgIcon::None, "Editor");
      if (r.second == 1) {
        QPointer<QMessageBox> own = new QMessageBox(QMessageBox::NoIcon, "Editor", "Enter new text", QMessageBox::Ok, w);
        own->exec();
        delete own.data();
      } else if (r.second == 2) {
        EXPECT_TRUE(msg.yes("Replace all ?", MsgIcon::Question, "Editor"));  // the user's Yes
      } else if (r.second == 3) {
        msg.ok("Nothing was written: the text is read-only", MsgIcon::Exclamation, "Editor");
      }
      EXPECT_TRUE(w && w->isVisible());  // the handler still has its window
    }
    EXPECT_EQ(window_there, std::vector<bool>(r.second ? 2 : 1, true));
    if (r.in_run) {
      EXPECT_TRUE(Pumped([&] { return !w || !w->isVisible(); }));
    } else {
      Settled();
      EXPECT_TRUE(w && w->isVisible());
      EXPECT_FALSE(guard->stopped());
    }
    delete w.data();
  }
}

// A click on a button whose handler asks a question inside a run, and the
// close box clicked right behind it: both are read from the display in one
// pass, and the close reaches Qt only under the box. The run is told to stop
// while the box is up, and the window goes once it is answered.
TEST(BlockedClose, TheCloseBoxRightBehindAClickThatOpensABoxStopsTheRun) {
  QPointer<QWidget> w = new QWidget;
  w->resize(200, 100);
  auto* go = new QPushButton("go", w);
  go->setGeometry(10, 10, 100, 40);
  auto* guard = new WorkGuard(w);
  QtMessageBoxes msg(w);
  bool asked = false, stopped = false;
  QObject::connect(go, &QPushButton::clicked, [&] {
    const auto run = guard->begin();
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      answer.stop();
      asked = true;
      stopped = Pumped([&] { return guard->stopped(); });
      box->button(QMessageBox::Ok)->click();
    });
    answer.start(5);
    msg.ok("Replace it?", MsgIcon::Question, "Conversion");
  });
  w->show();
  ASSERT_TRUE(Pumped([&] { return w->isVisible() && w->windowHandle()->isExposed(); }));
  EXPECT_TRUE(keld::testing::SendWindowManagerClose(w, go));
  EXPECT_TRUE(Pumped([&] { return asked && !w->isVisible(); }));
  EXPECT_TRUE(stopped);
  delete w.data();
}

// A press of the run's Cancel made during its last piece of work (queued,
// no hand-back since) and a box of the layer shown next, inside the run: the
// press is taken before the box comes up, so the run knows it was stopped
// while the box says what it did; under the box it would be dropped.
TEST(BlockedClose, APressMadeJustBeforeABoxOfTheRunIsTakenBeforeIt) {
  QPointer<QWidget> w = new QWidget;
  w->resize(200, 100);
  auto* cancel = new QPushButton("Cancel", w);
  cancel->setGeometry(10, 10, 100, 40);
  auto* guard = new WorkGuard(w);
  guard->stop_button(cancel);
  w->show();
  ASSERT_TRUE(Pumped([&] { return w->isVisible() && w->windowHandle()->isExposed(); }));
  QtMessageBoxes msg(w);
  bool stopped_under_box = false;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    answer.stop();
    stopped_under_box = guard->stopped();
    box->button(QMessageBox::Ok)->click();
  });
  answer.start(5);
  {
    const auto run = guard->begin();
    keld::testing::PostClick(cancel);
    msg.ok("has been recorded", MsgIcon::Information, "Conversion");
  }
  EXPECT_TRUE(stopped_under_box);
  delete w.data();
}

}  // namespace
}  // namespace keld
