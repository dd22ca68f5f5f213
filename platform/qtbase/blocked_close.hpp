#pragma once
// The window manager's close of a window that a modal dialog blocks.
//
// Qt drops a close that comes from the window system for a window under a
// modal dialog, as the desktop does: the dialog stays in front and the user
// alone answers it. That holds here too, with one exception: a window with a
// run on (a running WorkGuard of it or of a window it owns, whose progress
// dialog or box is up) must still hear its close box, or the run could not
// be stopped. KeepBlockedCloses() takes up every close of a top-level window
// of the program and decides it from the event loop, where Qt would deliver
// it (a click read just before it may have opened a box by then): a window
// with a run on, or not blocked, is closed as close() does (a guard refuses
// the close, stops the run and closes the window once the run has unwound);
// a blocked window with no run on keeps its close dropped.
//
// Once a program is enough; every WorkGuard asks for it. Without an X11
// display (offscreen, minimal) it does nothing.

namespace keld {

void KeepBlockedCloses();

}  // namespace keld
