#pragma once
// Who owns the boxes and dialogs that find no active window to belong to.
// Right after a dialog or a box closes no window is active for a moment: a
// box shown then would belong to the program's main window and bring it over
// the window that asked. A handler of another window makes that window their
// owner for as long as it runs.
#include <functional>

class QWidget;

namespace keld {

class QtDialogs;
class QtMessageBoxes;

// Makes `window` the owner (nullptr: the main window) and gives back the one
// before. Empty in a program (or a test) whose boxes have no owner.
using OwnBoxes = std::function<QWidget*(QWidget* window)>;

// The hook of a program whose boxes and dialogs are `boxes` and `dialogs`,
// owned by `main` unless a window is given.
OwnBoxes OwnBoxesOf(QtMessageBoxes& boxes, QtDialogs& dialogs, QWidget* main);

// While it lives, `window` owns the boxes and dialogs; then the owner before
// it comes back.
class BoxesOwnedBy {
 public:
  BoxesOwnedBy(const OwnBoxes& own, QWidget* window) : own_(own) {
    if (own_) before_ = own_(window);
  }
  ~BoxesOwnedBy() {
    if (own_) own_(before_);
  }
  BoxesOwnedBy(const BoxesOwnedBy&) = delete;
  BoxesOwnedBy& operator=(const BoxesOwnedBy&) = delete;

 private:
  const OwnBoxes& own_;  // the program's, which outlives every handler
  QWidget* before_ = nullptr;
};

}  // namespace keld
