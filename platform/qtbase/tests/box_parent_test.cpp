// Boxes and dialogs belong to the window the user works in, so that showing
// one does not bring the program's main window in front of it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include "common/testing/testsupport.hpp"
#include "platform/qtbase/dialogs.hpp"

namespace keld {
namespace {

TEST(BoxParent, AFileDialogIsOwnedByTheActiveWindowNotTheMainOne) {
  QWidget main;
  main.show();
  QWidget work(&main, Qt::Window);
  work.show();
  for (int i = 0; i < 500 && QApplication::activeWindow() != &work; ++i) {
    work.activateWindow();
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  ASSERT_EQ(QApplication::activeWindow(), &work);
  QWidget* owner = nullptr;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      owner = d->parentWidget();
      d->reject();
    }
  });
  poll.start(5);
  QtDialogs dialogs(&main);
  EXPECT_FALSE(dialogs.open_file({"SU file selection", "/", "SU|*.SU|", "*.SU", true}));
  EXPECT_EQ(owner, &work);
}

// A save dialog on an existing file asks before it hands it back, as the
// desktop's own does, unless the handler asks about it itself.
TEST(SaveDialog, AsksBeforeReplacingAFileUnlessItsHandlerAsks) {
  keld::testing::TempDir d;
  const std::string old = d / "old.txt";
  keld::testing::WriteText(old, "a file of last week");
  for (const bool confirm : {true, false}) {
    SCOPED_TRACE(confirm);
    int replace_boxes = 0;
    bool typed = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
      QWidget* m = QApplication::activeModalWidget();
      if (auto* box = qobject_cast<QMessageBox*>(m)) {
        ++replace_boxes;
        box->button(QMessageBox::Yes)->click();
      } else if (auto* f = qobject_cast<QFileDialog*>(m); f && !typed) {
        typed = true;
        f->selectFile(QString::fromStdString(old));
        // From the event loop, as Save does: its question runs a loop of its own.
        QTimer::singleShot(0, f, [f] { static_cast<QDialog*>(f)->accept(); });
      }
    });
    user.start(5);
    EXPECT_EQ(QtDialogs().save_file({"Text selection", d.path(), "Text files|*.txt|", "*.txt", false, confirm}), old);
    EXPECT_EQ(replace_boxes, confirm ? 1 : 0);
  }
}

}  // namespace
}  // namespace keld
