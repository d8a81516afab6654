// A panel that the user moves to another place in its parent's stack of
// panels by dragging the knob on its left edge (the main window's media
// panel), with a small button in its upper left corner.
//
// Position is the panel's slot: 0 is the top of the parent, n places it at
// the n-th other panel counted from the top, taking that panel's alignment.
// The other panels are the parent's other TPanel children and the other
// controls that the parent's alignment layout holds.
#pragma once

#include "controls/Panel.h"

#include <functional>
#include <vector>

class QToolButton;

namespace tcr {

class TDragPanel : public TPanel {
    Q_OBJECT
public:
    using TOnAfterMove = std::function<void(TDragPanel* Sender, int X, int Y)>;
    using TMouseEvent = std::function<void(TDragPanel* Sender, Qt::MouseButton Button,
                                           Qt::KeyboardModifiers Shift, int X, int Y)>;
    using TNotify = std::function<void(TDragPanel* Sender)>;

    // One other panel, as the slot search sees it.
    struct Sibling {
        int bottom;
        TAlign align; // alClient is taken as alBottom
        int height;
    };
    static constexpr int kMaxSiblings = 32;

    explicit TDragPanel(QWidget* parent = nullptr);
    ~TDragPanel() override;

    bool Fixed() const { return fixed_; }
    void SetFixed(bool v) { fixed_ = v; }
    int Position() const { return position_; }
    void SetPosition(int n);
    QString KnobHint() const;
    void SetKnobHint(const QString& v);
    QString ButtonHint() const;
    void SetButtonHint(const QString& v);

    TOnAfterMove OnAfterMove;
    TMouseEvent OnKnobMouseDown;
    TNotify OnButtonClick;

    TPanel* Knob() const { return knob_; }
    QToolButton* Button() const { return button_; }
    // The other panels sorted by their bottom edge (at most kMaxSiblings).
    std::vector<Sibling> Siblings() const;
    // The slot for a panel dropped with its top at y.
    int SlotFor(int y) const;

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void KnobPress(QMouseEvent* e);
    void KnobMove(QMouseEvent* e);
    void KnobRelease(QMouseEvent* e);

    bool fixed_ = false;
    int position_ = 0;
    bool knobMove_ = false; // a knob drag runs
    bool moved_ = false;    // ... and has moved the panel
    QPoint pressGlobal_;
    QPoint startPos_;
    Qt::MouseButton pressButton_ = Qt::NoButton;
    QPoint pressPos_;
    Qt::KeyboardModifiers pressShift_;
    QToolButton* button_ = nullptr;
    TPanel* knob_ = nullptr;
};

} // namespace tcr
