/*
 * Builds menu items, tool buttons and labels with their settings applied. The menu or parent
 * passed in owns the result, so callers need not delete it.
 */
#include "controls/FormKit.h"

#include <QAction>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace tcr {

QAction* AddItem(QMenu* menu, const char* text, const QKeySequence& key, const char* hint)
{
    QAction* a = menu->addAction(QString::fromLatin1(text));
    if (!key.isEmpty())
        a->setShortcut(key);
    if (hint)
        a->setStatusTip(QString::fromLatin1(hint));
    return a;
}

QToolButton* MediaButton(QWidget* parent, const QString& icon, const char* name, const char* hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(QIcon(icon));
    b->setAutoRaise(false);
    // Without focus, a click leaves the keyboard where it was.
    b->setFocusPolicy(Qt::NoFocus);
    if (hint)
        Hinted(b, hint);
    return b;
}

QLabel* DisplayLabel(QWidget* parent, const char* text, int px, bool bold, bool italic)
{
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    QFont f = l->font();
    // Pixels rather than points, so the text height does not depend on the screen's DPI.
    f.setPixelSize(px);
    f.setBold(bold);
    f.setItalic(italic);
    l->setFont(f);
    l->setStyleSheet("color: #5dff7a; background: transparent;");
    return l;
}

} // namespace tcr
