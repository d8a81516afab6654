// The song-position control of the media panel: a horizontal track with a
// pointer-shaped thumb, a ruler in minutes and seconds or in bars, and two
// small step buttons at the upper right corner.
//
// The owner assigns CurTime and CurMeasure while a song plays and skips that
// while Moving is set; the user drags the thumb, pages toward the pointer by
// holding the left button beside it, holds a step button, or uses the keys.
// Every position change raises OnChange; the end of a user's move raises
// OnEndMove, on which the owner seeks.
#pragma once

#include <QWidget>

#include <functional>

class QTimer;
class QToolButton;

namespace tcr {

enum class TSliderMode { smTime, smMeasure };

class TTimeSlider : public QWidget {
    Q_OBJECT
public:
    using TOnChange = std::function<void(TTimeSlider* Sender, int Time, int Measure)>;
    using TNotify = std::function<void(TTimeSlider* Sender)>;

    explicit TTimeSlider(QWidget* parent = nullptr);
    ~TTimeSlider() override;

    int ButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(int v);
    int ButtonHeight() const { return buttonHeight_; }
    void SetButtonHeight(int v);
    int TotalTime() const { return totalTime_; }
    void SetTotalTime(int v);
    TSliderMode SliderMode() const { return mode_; }
    void SetSliderMode(TSliderMode v);
    int Measures() const { return measures_; }
    void SetMeasures(int v);
    int CurTime() const { return curTime_; }
    void SetCurTime(int v);
    int CurMeasure() const { return curMeasure_; }
    void SetCurMeasure(int v);
    int TrackHeight() const { return trackHeight_; }
    void SetTrackHeight(int v) { trackHeight_ = v; }
    int TrackTop() const { return trackTop_; }
    void SetTrackTop(int v) { trackTop_ = v; }
    int LargeMove() const { return largeMove_; }
    void SetLargeMove(int v) { largeMove_ = v; }
    int Margin() const { return margin_; }
    void SetMargin(int v);
    // True from the start of a move by the user until its release.
    bool Moving() const { return moving_; }

    TOnChange OnChange;
    TNotify OnEndMove;

    // The thumb's offset T (its left edge is T + Margin) as last placed.
    int ThumbOffset() const { return thumb_; }
    // Track length: Width - 44 - 2 * Margin.
    int TrackLength() const;
    // Height of the ruler labels' text.
    int TextHeight() const;
    // Base line of the ruler.
    int BaseLine() const;
    // The time ruler's step for a raw step s (5, 10, 15, ... 480 seconds).
    static int TimeStep(int s);
    // The raw step of a ruler: ((spacing * length) mod 65536) div track length.
    static int RawStep(int spacing, int length, int trackLength);

    QToolButton* ForwardButton() const { return forward_; }
    QToolButton* BackButton() const { return back_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    enum class Repeat { Paging, Button };

    int Cur() const { return mode_ == TSliderMode::smTime ? curTime_ : curMeasure_; }
    int Total() const { return mode_ == TSliderMode::smTime ? totalTime_ : measures_; }
    void SetCur(int v);
    int ComputeThumb() const;
    QRect ThumbRect(int t) const;
    QRect RulerRect() const;
    void RefreshThumb();
    void PlaceButtons();
    void RaiseEndMove();
    void OnTimer();
    void PagingStep();
    void ButtonStep();
    void StepButtonDown(bool forward);
    void StepButtonUp();

    void DrawGroove(QPainter& p) const;
    void DrawThumb(QPainter& p, int t) const;
    void DrawTimeRuler(QPainter& p) const;
    void DrawBarRuler(QPainter& p) const;
    void DrawFocus(QPainter& p) const;

    int buttonWidth_ = 14;
    int buttonHeight_ = 14;
    int totalTime_ = 60;
    TSliderMode mode_ = TSliderMode::smTime;
    int measures_ = 10;
    int curTime_ = 0;
    int curMeasure_ = 0;
    int trackHeight_ = 4;
    int trackTop_ = 4;
    int largeMove_ = 10;
    int margin_ = 2;

    bool moving_ = false;
    bool dragging_ = false;
    bool keyMoved_ = false;
    bool forwardDir_ = false;
    int clickX_ = 0;
    int thumb_ = 2;
    Repeat repeat_ = Repeat::Paging;
    QTimer* timer_ = nullptr;
    QToolButton* forward_ = nullptr;
    QToolButton* back_ = nullptr;
};

} // namespace tcr
