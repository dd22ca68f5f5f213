#pragma once
// What the user did while the program was busy and handed no control back:
// input that waits in the queue and is taken at the next pass of the event
// loop, where Qt drops a click on a window that a modal box blocks; and such
// a box, for tests whose boxes are otherwise only recorded.
#include <QCoreApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace keld::testing {

// A left click at the middle of `button`, queued for its window as the
// window system hands one over.
inline void PostClick(QWidget* button) {
  QWidget* top = button->window();
  const QPoint middle = button->rect().center();
  const QPointF at = button->mapTo(top, middle), global = button->mapToGlobal(middle);
  for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
    QCoreApplication::postEvent(top->windowHandle(),
                                new QMouseEvent(type, at, global, Qt::LeftButton,
                                                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                Qt::NoModifier));
}

// A modal box over `owner`, answered by the user once everything queued
// before it has been taken (under it).
inline void ModalBox(QWidget* owner) {
  QMessageBox box(QMessageBox::Information, "", "", QMessageBox::Ok, owner);
  QMetaObject::invokeMethod(&box, "accept", Qt::QueuedConnection);
  box.exec();
}

}  // namespace keld::testing
