/*
 * Builds the ownership hook: a closure that points the message boxes and the dialogs at a window
 * (null: the main one) and hands back the owner before.
 */
#include "platform/qtbase/box_owner.hpp"

#include <memory>
#include <utility>

#include "platform/qtbase/dialogs.hpp"
#include "platform/qtbase/qt_messages.hpp"

namespace keld {

OwnBoxes OwnBoxesOf(QtMessageBoxes& boxes, QtDialogs& dialogs, QWidget* main) {
  // Held through a shared pointer, so every copy of the returned function remembers one and the
  // same owner.
  auto owner = std::make_shared<QWidget*>(nullptr);
  return [&boxes, &dialogs, main, owner](QWidget* window) {
    boxes.set_parent(window ? window : main);
    dialogs.set_parent(window ? window : main);
    return std::exchange(*owner, window);
  };
}

}  // namespace keld
