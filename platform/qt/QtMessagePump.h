// Delivery of posted messages (platform/midi/Messages.h) by the Qt event
// loop: a post wakes the loop once per burst through an eventfd, and the
// user-interface thread delivers everything queued.
//
//   QApplication app(argc, argv);
//   tcr::InstallQtMessagePump();   // once, on the user-interface thread
#pragma once

namespace tcr {

// Idempotent. Needs a QCoreApplication; delivery runs on its thread.
void InstallQtMessagePump();
// Stops the Qt delivery (before the application object goes).
void RemoveQtMessagePump();

} // namespace tcr
