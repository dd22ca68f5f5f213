#include "platform/qtbase/blocked_close.hpp"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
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

// `a` is `b`, or one owns the other (through parents, across windows).
bool Related(const QWidget* a, const QWidget* b) {
  if (!a || !b) return false;
  for (const QWidget* p = b; p; p = p->parentWidget())
    if (p == a) return true;
  for (const QWidget* p = a; p; p = p->parentWidget())
    if (p == b) return true;
  return false;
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
    QWidget* w = window(cm->window);
    if (!w) return false;
    // Decided when Qt would deliver the close, not when it is read from the
    // display: a click read just before it may open a modal box first, under
    // which Qt would drop the close.
    QPointer<QWidget> p = w;
    QTimer::singleShot(0, w, [this, p] {
      if (!p) return;
      if (!blocked_.contains(p) || RunOnIn(p)) {
        p->close();  // a guard with a run on refuses it, stops the run and closes after
        return;
      }
      for (const Waiting& c : waiting_)
        if (c.window == p) return;
      // The box it came under tells whose handler the close waits for.
      QWidget* box = QApplication::activeModalWidget();
      QWidget* owner = box && box->parentWidget() ? box->parentWidget()->window() : nullptr;
      waiting_.append({p, owner, false});
    });
    return true;
  }

  bool eventFilter(QObject* o, QEvent* e) override {
    const bool blocks = e->type() == QEvent::WindowBlocked;
    if (!blocks && e->type() != QEvent::WindowUnblocked) return false;
    if (!o->isWidgetType() || !static_cast<QWidget*>(o)->isWindow()) return false;
    auto* w = static_cast<QWidget*>(o);
    tidy();
    if (blocks) {
      if (!blocked_.contains(w)) blocked_.append(w);
      return false;
    }
    blocked_.removeAll(w);
    for (Waiting& c : waiting_) {
      if (c.window != w || c.due) continue;
      // Still inside the box's loop: decided once control is back in an
      // event loop.
      c.due = true;
      QPointer<QWidget> p = w;
      QTimer::singleShot(0, w, [this, p] { decide(p); });
    }
    return false;
  }

  bool waits_over(const QWidget* owner) {
    tidy();
    for (const Waiting& c : waiting_)
      if (Related(c.window, owner) || Related(c.under, owner)) return true;
    return false;
  }

 private:
  struct Waiting {
    QPointer<QWidget> window;
    QPointer<QWidget> under;  // the owner of the box the close came under
    bool due;                 // the box is gone: decided from the event loop
  };

  // The close of `w` from the event loop. Blocked again, with no run on, the
  // decision has come inside a later box of the handler that blocked it:
  // the close waits for that box too.
  void decide(const QPointer<QWidget>& w) {
    tidy();
    if (!w) return;
    for (int i = 0; i < waiting_.size(); ++i) {
      if (waiting_[i].window != w) continue;
      if (blocked_.contains(w) && !RunOnIn(w)) {
        waiting_[i].due = false;
        return;
      }
      waiting_.removeAt(i);  // no longer waiting: the close's own questions are asked
      w->close();
      return;
    }
  }

  void tidy() {
    blocked_.removeAll(nullptr);
    waiting_.removeIf([](const Waiting& c) { return !c.window; });
  }

  // The program's top-level window that `id` names.
  static QWidget* window(xcb_window_t id) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->testAttribute(Qt::WA_WState_Created) && w->internalWinId() == id) return w;
    return nullptr;
  }

  xcb_atom_t protocols_, delete_window_;
  QList<QPointer<QWidget>> blocked_;
  QList<Waiting> waiting_;
};

BlockedCloses* Instance() {
  auto* app = QCoreApplication::instance();
  // Made only here, under its name: the object of that name is one.
  return app ? static_cast<BlockedCloses*>(app->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly)) : nullptr;
}

}  // namespace

void KeepBlockedCloses() {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!app || Instance()) return;
  auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return;
  new BlockedCloses(x11->connection());
}

bool CloseWaitsOver(const QWidget* owner) {
  if (BlockedCloses* b = Instance(); b && b->waits_over(owner)) return true;
  if (!owner) return false;
  for (const QWidget* w : QApplication::topLevelWidgets()) {
    const auto* g = w->findChild<WorkGuard*>("WorkGuard", Qt::FindDirectChildrenOnly);
    if (g && g->closing() && Related(w, owner)) return true;
  }
  return false;
}

}  // namespace keld
