// A panel that the user resizes by dragging a handle on one of its sides
// (the main window's selector pane), and the striped line shown while the
// user drags in line mode.
#pragma once

#include "controls/Panel.h"

#include <QPointer>

namespace tcr {

enum class THandlePosition { hpLeft, hpRight, hpTop, hpBottom };
enum class TSlideType { stLine, stFull };

// Handle thickness, and the pointer's offset into the handle.
constexpr int kSlideHandleSize = 6;
constexpr int kSlidePointerOffset = 2;

// The drag line: thin horizontal stripes, odd rows black and even rows in
// the button face colour.
class TSlide : public TPanel {
    Q_OBJECT
public:
    explicit TSlide(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;
};

class TSlidePanel : public TPanel {
    Q_OBJECT
public:
    explicit TSlidePanel(QWidget* parent = nullptr);
    ~TSlidePanel() override;

    THandlePosition HandlePosition() const { return handlePosition_; }
    void SetHandlePosition(THandlePosition v);
    TSlideType SlideType() const { return slideType_; }
    void SetSlideType(TSlideType v) { slideType_ = v; }
    int MinSize() const { return minSize_; }
    void SetMinSize(int v) { minSize_ = v; }
    int MaxSize() const { return maxSize_; }
    void SetMaxSize(int v) { maxSize_ = v; }
    bool HandleVisible() const { return handleVisible_; }
    void SetHandleVisible(bool v);
    QString Version() const { return {}; }

    // The handle thickness plus the panel's border and bevels on both sides.
    int FrameSize() const;

    TPanel* Handle() const { return handle_; }
    TSlide* DragLine() const { return line_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool Horizontal() const
    {
        return handlePosition_ == THandlePosition::hpLeft || handlePosition_ == THandlePosition::hpRight;
    }
    QPoint ParentPoint(QPoint handlePos) const;
    void LayoutHandle();
    void HandleDown(QPoint pos);
    void HandleMove(QPoint pos);
    void HandleUp();
    void SetSize(int size);

    THandlePosition handlePosition_ = THandlePosition::hpLeft;
    TSlideType slideType_ = TSlideType::stFull;
    int minSize_ = 0;
    int maxSize_ = 0;
    bool handleVisible_ = true;
    TPanel* handle_ = nullptr;
    QPointer<TSlide> line_; // in our parent while a line drag runs
    QPoint dragPoint_;
    QPoint offset_;
    int low_ = 0;
    int high_ = 0;
};

} // namespace tcr
