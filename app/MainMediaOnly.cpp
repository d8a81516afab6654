// Media-only mode: the main window shrinks to a small window without
// caption bar and menu that holds only the media panel, and grows back.
// The small window is moved by dragging the panel's knob (the window
// system's own move), keeps its height and is sized in width by a grip at
// its right end; its place is kept on the screen, so a window without a
// caption can never be lost where it cannot be reached.
#include "app/MainTunecrate.h"
#include "controls/dragpan.h"

#include <QFrame>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QScreen>
#include <QWindow>

namespace tcr {

namespace {
// The largest tracking height outside media-only mode.
constexpr int kMaxHeight = 32000;

QRect ClampToScreen(QRect r)
{
    QScreen* screen = QGuiApplication::screenAt(r.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return r;
    const QRect area = screen->availableGeometry();
    r.setWidth(std::min(r.width(), area.width()));
    r.moveLeft(std::clamp(r.left(), area.left(), area.right() + 1 - r.width()));
    r.moveTop(std::clamp(r.top(), area.top(), std::max(area.top(), area.bottom() + 1 - r.height())));
    return r;
}
} // namespace

void TMainTunecrate::SetMediaOnlyGeometry(const QRect& place)
{
    setGeometry(ClampToScreen(place));
}

void TMainTunecrate::PnlMediaButtonClick()
{
    // One redraw for the whole switch, also when a step fails.
    setUpdatesEnabled(false);
    struct Unfreeze {
        QWidget* w;
        ~Unfreeze() { w->setUpdatesEnabled(true); }
    } unfreeze{this};

    MediaOnly = !MediaOnly;
    PnlInfo->setVisible(!MediaOnly);
    PnlTreeFile->setVisible(!MediaOnly);
    StatusBar->setVisible(!MediaOnly);
    const bool shown = isVisible();
    if (MediaOnly) {
        // A maximised window shrinks from its normal place and is
        // maximised again when it grows back.
        NormalMaximised = isMaximized();
        const QRect full = NormalMaximised ? normalGeometry() : geometry();
        if (NormalMaximised)
            setWindowState(windowState() & ~Qt::WindowMaximized);
        NormalHeight = full.height();
        NormalWidth = full.width();
        NormalTop = full.top();
        NormalLeft = full.left();
        MediaPosition = PnlMedia->Position();
        PnlMedia->SetFixed(true);
        menuBar()->setVisible(false);
        setWindowFlag(Qt::FramelessWindowHint, true);
        MediaGrip->setVisible(true);
        // The height stays that of the panel; the width may change.
        const int h = PnlMedia->height();
        setMinimumSize(150, h);
        setMaximumSize(QWIDGETSIZE_MAX, h);
        SetMediaOnlyGeometry(QRect(MediaOnlyLeft, MediaOnlyTop, std::max(150, MediaOnlyWidth), h));
    } else {
        const QRect small = geometry();
        MediaOnlyWidth = small.width();
        MediaOnlyTop = small.top();
        MediaOnlyLeft = small.left();
        PnlMedia->SetFixed(false);
        menuBar()->setVisible(true);
        setWindowFlag(Qt::FramelessWindowHint, false);
        MediaGrip->setVisible(false);
        setMinimumSize(150, 200);
        setMaximumSize(QWIDGETSIZE_MAX, kMaxHeight);
        setGeometry(NormalLeft, NormalTop, NormalWidth, NormalHeight);
        if (NormalMaximised)
            setWindowState(windowState() | Qt::WindowMaximized);
        PnlMedia->SetPosition(MediaPosition);
    }
    // Changing the frame hides the window; it comes back at its new size,
    // above its own tool windows (the mixer), which go on top of it again.
    if (shown) {
        show();
        for (QWidget* tool : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (tool->isWindow() && tool->isVisible())
                tool->raise();
    }
    mediaPlace_.armed = MediaOnly;
    mediaPlace_.placed = geometry().topLeft();
    mediaPlace_.since.start();
}

void TMainTunecrate::moveEvent(QMoveEvent* e)
{
    QMainWindow::moveEvent(e);
    // Some window managers take the small window into a new frame and leave
    // the window system reporting the frame's corner as its place, while it
    // stays where it was put. A place reported by the window system within
    // a moment of the switch, before any drag of the knob, is answered with
    // the place asked for, which the window system then confirms.
    constexpr qint64 kSettleMs = 500;
    if (!mediaPlace_.armed || !e->spontaneous() || !MediaOnly)
        return;
    if (mediaPlace_.since.elapsed() >= kSettleMs)
        mediaPlace_.armed = false;
    else if (geometry().topLeft() != mediaPlace_.placed)
        setGeometry(QRect(mediaPlace_.placed, size()));
}

void TMainTunecrate::PnlMediaKnobMouseDown()
{
    if (!MediaOnly)
        return; // the panel moves between the top panels by itself
    mediaPlace_.armed = false; // from now on the user places the window
    QWindow* handle = windowHandle();
    if (handle && handle->startSystemMove())
        return;
    // A window system without a move of its own: follow the mouse here.
    mediaDrag_.active = true;
    mediaDrag_.start = QCursor::pos();
    mediaDrag_.origin = pos();
}

bool TMainTunecrate::MediaKnobDrag(QEvent* e)
{
    if (!mediaDrag_.active)
        return false;
    if (e->type() == QEvent::MouseMove) {
        move(mediaDrag_.origin + (static_cast<QMouseEvent*>(e)->globalPosition().toPoint() - mediaDrag_.start));
        return true;
    }
    if (e->type() == QEvent::MouseButtonRelease) {
        mediaDrag_.active = false;
        SetMediaOnlyGeometry(geometry());
        return true;
    }
    return false;
}

} // namespace tcr
