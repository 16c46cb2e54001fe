#pragma once

class QWidget;

namespace tvx::app {

// A terminate, hang-up or interrupt signal (the desktop session ends, `kill`, Ctrl+C in a
// terminal) closes the main window as File, Exit does, so the settings are written and unsaved
// games are asked about. A message or question open at that moment is closed first, as by its
// title bar's button: nobody may be there to answer it.
//
// CatchTerminateSignals comes first, once the application object exists and before the window
// is made: from then on a signal only writes a byte into a pipe, which the event loop reads.
// CloseOnTerminateSignals names the window to close, also for a signal that came while it was
// being made or shown the first time (call it after showing the window, whose first showing may
// ask questions of its own).
void CatchTerminateSignals();
void CloseOnTerminateSignals(QWidget& window);

}  // namespace tvx::app
