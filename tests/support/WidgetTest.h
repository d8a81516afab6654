// Helpers shared by the widget tests: mouse moves sent straight to a widget
// (also to points outside it, as under a mouse capture), waiting for a
// condition, and reading pixels of a grabbed widget.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QTest>
#include <QWidget>

#include <functional>
#include <vector>

namespace tcr::test {

inline void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                      Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The same at a screen position, for widgets that move under the pointer.
inline void SendMouseGlobal(QWidget* w, QEvent::Type type, QPoint global, Qt::MouseButton button,
                            Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(w->mapFromGlobal(global)), QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

inline void MoveWithLeft(QWidget* w, QPoint pos)
{
    SendMouse(w, QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton);
}

// Processes events until cond holds or ms pass; returns cond().
inline bool WaitFor(const std::function<bool()>& cond, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < ms)
        QTest::qWait(10);
    return cond();
}

inline QImage Grab(QWidget* w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The pixel as 0xffRRGGBB, to compare with QColor::rgb().
inline QRgb Pixel(const QImage& img, int x, int y)
{
    return img.pixel(x, y) | 0xff000000u;
}

// Shows a widget as its own window and waits until it is exposed.
inline void ShowAndWait(QWidget* w)
{
    w->show();
    (void)QTest::qWaitForWindowExposed(w);
}

// Records the regions of the paint events a widget receives.
class PaintSpy : public QObject {
public:
    explicit PaintSpy(QWidget* w) : w_(w) { w_->installEventFilter(this); }
    ~PaintSpy() override { w_->removeEventFilter(this); }
    std::vector<QRegion> regions;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent*>(e)->region());
        return false;
    }

private:
    QWidget* w_;
};

} // namespace tcr::test
