/*
 * Shows message boxes, text prompts and timed notes through Qt's dialogs when a real display is
 * present, and otherwise hands each call to `fallback_`. Before any box opens, `HandBackBeforeBox`
 * gives control back once, so input queued during work is taken before a modal box would block it.
 * Each box is parented on the window the user is working in, falling back to `parent_`. The Qt
 * result is then mapped back to a `MsgAnswer`.
 */
#include "platform/qtbase/qt_messages.hpp"

#include <QApplication>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include "platform/qtbase/work_guard.hpp"

namespace keld {

namespace {

// `MsgIcon::None`, and any value not listed, gives no icon.
QMessageBox::Icon QtIcon(MsgIcon i) {
  switch (i) {
    case MsgIcon::Critical: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Exclamation: return QMessageBox::Warning;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

// `MsgButtons::Ok`, and any value not listed, gives a lone Ok button.
QMessageBox::StandardButtons QtButtons(MsgButtons b) {
  switch (b) {
    case MsgButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::Ok: break;
  }
  return QMessageBox::Ok;
}

}  // namespace

void ConfigureBox(QMessageBox& box, const std::string& text, MsgIcon icon, MsgButtons buttons,
                  const std::string& title) {
  box.setWindowTitle(QString::fromStdString(title));
  box.setText(QString::fromStdString(text));
  box.setIcon(QtIcon(icon));
  box.setStandardButtons(QtButtons(buttons));
}

// Example: a YesNo box closed by its title bar returns No, an OkCancel or YesNoCancel box returns
// Cancel, and an Ok box returns Ok.
MsgAnswer AnswerOf(int r, MsgButtons buttons) {
  switch (r) {
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    case QMessageBox::Cancel: return MsgAnswer::Cancel;
    case QMessageBox::Ok: return MsgAnswer::Ok;
    default: break;
  }
  // Closed without a button: the safe answer.
  return buttons == MsgButtons::YesNo ? MsgAnswer::No
                                      : (buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::Cancel);
}

// An active window that is hidden is passed over, so the box does not land on something the user
// cannot see.
QWidget* BoxParent(QWidget* fallback) {
  QWidget* active = QApplication::activeWindow();
  return active && active->isVisible() ? active : fallback;
}

// Only a widgets `QApplication` can show these boxes, and the offscreen and minimal platforms give
// the user no screen to answer on.
bool QtMessageBoxes::HasDisplay() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  const QString p = QGuiApplication::platformName();
  return p != "offscreen" && p != "minimal";
}

MsgAnswer QtMessageBoxes::show(const std::string& text, MsgIcon icon, MsgButtons buttons,
                               const std::string& title) {
  if (!HasDisplay()) return fallback_.show(text, icon, buttons, title);
  // A click queued during the work, such as a Cancel press, is taken here; once the modal box is
  // up, Qt would drop it.
  HandBackBeforeBox();
  // On the heap, watched: should its owner go while it is up, the box goes
  // with it and is not deleted twice.
  QPointer<QMessageBox> box = new QMessageBox(BoxParent(parent_));
  ConfigureBox(*box, text, icon, buttons, title);
  const int r = box->exec();
  // If the parent deleted the box during `exec()`, the `QPointer` is already null and this delete
  // does nothing.
  delete box.data();
  return AnswerOf(r, buttons);
}

std::optional<std::string> QtMessageBoxes::input(const std::string& prompt, const std::string& title,
                                                 const std::string& default_text) {
  if (!HasDisplay()) return fallback_.input(prompt, title, default_text);
  HandBackBeforeBox();
  bool ok = false;
  QString t = QInputDialog::getText(BoxParent(parent_), QString::fromStdString(title), QString::fromStdString(prompt),
                                    QLineEdit::Normal, QString::fromStdString(default_text), &ok);
  // Cancel gives no value, while an accepted empty line gives an empty string.
  if (!ok) return std::nullopt;
  return t.toStdString();
}

void QtMessageBoxes::show_timed(const std::string& text, const std::string& title, int ms) {
  if (!HasDisplay()) {
    // Without a display, `ms` goes unused and the note waits for Ok like any other box.
    fallback_.show(text, MsgIcon::Information, MsgButtons::Ok, title);
    return;
  }
  HandBackBeforeBox();
  QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Information, QString::fromStdString(title),
                                              QString::fromStdString(text), QMessageBox::Ok, BoxParent(parent_));
  // The box is the timer's context, so the accept does not fire once the box is gone; an Ok
  // pressed earlier simply ends `exec()` sooner.
  QTimer::singleShot(ms, box.data(), &QMessageBox::accept);
  box->exec();
  delete box.data();
}

}  // namespace keld
