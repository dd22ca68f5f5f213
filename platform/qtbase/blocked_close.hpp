#pragma once
// The window manager's closes of the program's windows.
//
// Qt drops a close that comes from the window system for a window that a
// modal dialog blocks (a progress dialog, a message box shown inside a run):
// only a close() made by the program itself gets through. The close box of
// such a window (on X11 the window manager's WM_DELETE_WINDOW) would do
// nothing, and the window stay after the dialog. KeepBlockedCloses() takes
// up every such close of a top-level window of the program and decides it
// from the event loop, where Qt would deliver it (a click read just before
// it may have opened a modal dialog by then):
//
//  * when the window is not blocked, or a run is on in it or in a window it
//    owns (a running WorkGuard of either), the window is closed as close()
//    does: a guard refuses the close, tells the run to stop and closes the
//    window once the run has unwound; a main window's Quit stops the runs of
//    the windows it owns the same way;
//  * when it is blocked and no run is on, the close waits: it is decided
//    again once the dialog is gone and control is back in an event loop. If
//    the window is blocked again by then (a later box of the same handler,
//    whose loop is where the decision came), it waits for that one to go
//    too; so nothing closes, nor is deleted, under the handler that showed
//    the boxes. A close during start-up, before the program's event loop
//    runs, is carried out by that loop.
//
// A close that waits ends the chain of questions of the handler it waits
// for: CloseWaitsOver() tells the box layer (qt_messages, dialogs) to answer
// the next box, prompt or file dialog as cancelled without showing it.
//
// Once a program is enough; every box of the box layer and every WorkGuard
// asks for it. Without an X11 display (offscreen, minimal) it does nothing.
class QWidget;

namespace keld {

void KeepBlockedCloses();

// True while a close of `owner`'s window, of a window that owns it or of a
// window it owns waits: one taken up under a box (for the box to go; a box
// owned where that box was counts too, as the same handler's) or one that a
// running WorkGuard refused (for its run to unwind). A box, prompt or
// dialog owned by `owner` is then not shown: nothing more is asked of a user
// who has closed the window.
bool CloseWaitsOver(const QWidget* owner);

}  // namespace keld
