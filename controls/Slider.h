// A vertical slider for an integer value (the mixer's channel volumes): a
// sunken groove down the middle and a thumb as wide as the control that
// shows the value. Changes by the program raise OnValueChange only; the
// user's clicks and drags raise OnScroll as well.
#pragma once

#include <QColor>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>

namespace tcr {

class TSlider : public QWidget {
    Q_OBJECT
public:
    using TNotify = std::function<void(TSlider* Sender)>;
    using TOnScroll = std::function<void(TSlider* Sender, int value)>;

    explicit TSlider(QWidget* parent = nullptr);
    ~TSlider() override;

    int TrackWidth() const { return trackWidth_; }
    void SetTrackWidth(int v);
    QColor TrackColor() const;
    void SetTrackColor(const QColor& v);
    int ThumbHeight() const { return thumbHeight_; }
    void SetThumbHeight(int v);
    QColor ThumbColor() const;
    void SetThumbColor(const QColor& v);
    int Minimum() const { return minimum_; }
    void SetMinimum(int v);
    int Maximum() const { return maximum_; }
    void SetMaximum(int v);
    int Delta() const { return delta_; }
    void SetDelta(int v) { delta_ = v; }
    int Value() const { return value_; }
    void SetValue(int v);
    // The control's own colour; invalid (the default) is the button face.
    QColor Color() const;
    void SetColor(const QColor& v);

    TNotify OnValueChange;
    TOnScroll OnScroll;

    // The thumb at the current value: left 0, right Width, Maximum at the top.
    QRect ThumbRect() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;

    // Draws the thumb at the current value (and repaints where it was).
    virtual void PaintThumb();

private:
    void PaintGroove(QPainter& p) const;
    void DrawThumb(QPainter& p, const QRect& r) const;
    void RaiseScroll();

    int trackWidth_ = 10;
    QColor trackColor_;
    int thumbHeight_ = 20;
    QColor thumbColor_;
    int minimum_ = 0;
    int maximum_ = 100;
    int delta_ = 10;
    int value_ = 0;
    QColor color_;

    std::optional<QRect> drawn_; // the thumb as last drawn
    bool dragging_ = false;
    int startY_ = 0;
    int startValue_ = 0;
};

} // namespace tcr
