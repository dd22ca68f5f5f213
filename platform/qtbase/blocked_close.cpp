#include "platform/qtbase/blocked_close.hpp"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include "platform/qtbase/work_guard.hpp"
#include "platform/qtbase/x11_atom.hpp"

namespace keld {

namespace {

constexpr const char* kName = "BlockedCloses";

// A run is on in `w` or in one of the windows it owns.
bool RunOnIn(const QWidget* w) {
  for (const WorkGuard* g : w->findChildren<WorkGuard*>("WorkGuard"))
    if (g->running()) return true;
  return false;
}

// The program's top-level window whose native window is `id` now. None is
// remembered: a window whose flags change gets a native window anew.
QWidget* WindowOf(xcb_window_t id) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    const QWindow* native = w->windowHandle();
    if (native && native->handle() && native->winId() == id) return w;
  }
  return nullptr;
}

// Which windows Qt holds blocked is learnt from the WindowBlocked and
// WindowUnblocked events it sends them (an event filter of the whole
// program); the closes are seen in the X events before Qt drops them.
class BlockedCloses : public QObject, public QAbstractNativeEventFilter {
 public:
  explicit BlockedCloses(xcb_connection_t* c)
      : QObject(QCoreApplication::instance()),
        protocols_(InternAtom(c, "WM_PROTOCOLS")),
        delete_window_(InternAtom(c, "WM_DELETE_WINDOW")) {
    setObjectName(kName);
    QCoreApplication::instance()->installEventFilter(this);
    QCoreApplication::instance()->installNativeEventFilter(this);
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || protocols_ == XCB_ATOM_NONE) return false;
    const auto* ev = static_cast<const xcb_generic_event_t*>(message);
    if ((ev->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* cm = static_cast<const xcb_client_message_event_t*>(message);
    if (cm->format != 32 || cm->type != protocols_ || cm->data.data32[0] != delete_window_) return false;
    QWidget* w = WindowOf(cm->window);
    if (!w) return false;
    // Decided when Qt would deliver the close, not when it is read from the
    // display: a click read just before it may open a modal box first.
    QPointer<QWidget> p = w;
    QTimer::singleShot(0, w, [this, p] {
      blocked_.removeAll(nullptr);
      if (p && (RunOnIn(p) || !blocked_.contains(p))) p->close();
    });
    return true;
  }

  bool eventFilter(QObject* o, QEvent* e) override {
    const bool blocks = e->type() == QEvent::WindowBlocked;
    if (!blocks && e->type() != QEvent::WindowUnblocked) return false;
    if (!o->isWidgetType() || !static_cast<QWidget*>(o)->isWindow()) return false;
    auto* w = static_cast<QWidget*>(o);
    blocked_.removeAll(w);
    if (blocks) blocked_.append(w);
    return false;
  }

 private:
  xcb_atom_t protocols_, delete_window_;
  QList<QPointer<QWidget>> blocked_;
};

}  // namespace

void KeepBlockedCloses() {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!app || app->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly)) return;
  auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return;
  new BlockedCloses(x11->connection());
}

}  // namespace keld
