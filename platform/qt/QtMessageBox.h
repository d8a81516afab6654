// The GUI's handler of tcr::MessageBox: a modal QMessageBox with the icon
// and buttons of the MB_ flags, the caption as window title, the text
// converted from Windows-1252 (CR LF or CR as line breaks), owned by the
// call's owner (a QWidget*, or none).
#pragma once

#include "platform/core/MessageBox.h"

namespace tcr {

// Shows the box and returns the ID of the button pressed (IDCANCEL, or
// IDNO for Yes/No boxes, when it is closed otherwise).
int ShowQtMessageBox(const MessageBoxCall& call);
// Makes ShowQtMessageBox the program's message-box handler.
void InstallQtMessageBoxHandler();

} // namespace tcr
