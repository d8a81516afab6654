// The small helpers every form of the program uses to build its widgets:
// hinted widgets, menu items, the media panel's buttons and the black
// display's labels. The main window and the dialogs share them, so a hint,
// a shortcut or a display colour is set the same way everywhere.
#pragma once

#include <QKeySequence>
#include <QString>

class QAction;
class QLabel;
class QMenu;
class QToolButton;
class QWidget;

namespace tcr {

// Sets the hint of a widget: its status tip, which the application's hint
// route carries to the main window's status line, and its tool tip.
template <class W> W* Hinted(W* w, const char* hint)
{
    w->setStatusTip(QString::fromLatin1(hint));
    w->setToolTip(QString::fromLatin1(hint));
    return w;
}

// Appends an item to the menu, with its shortcut and its hint when given.
QAction* AddItem(QMenu* menu, const char* text, const QKeySequence& key = {}, const char* hint = nullptr);

// A media-panel button: the picture of the resource name icon, no focus, the
// object name and the hint (none when null).
QToolButton* MediaButton(QWidget* parent, const QString& icon, const char* name, const char* hint);

// A label of the black display: green text of the given pixel size on a
// transparent background.
QLabel* DisplayLabel(QWidget* parent, const char* text, int px, bool bold = false, bool italic = false);

} // namespace tcr
