// The alignment of child controls that the panels rely on: top-aligned
// controls stack down from the top edge in the order of their current Top,
// bottom-aligned ones up from the bottom edge in the order of their current
// bottom (the lowest nearest the edge), then left- and right-aligned ones the
// same way across, and a client-aligned control fills what is left. Each
// keeps its own height (top, bottom) or width (left, right).
//
// Use SetAlign(widget, alTop) etc.: it puts a TAlignLayout on the widget's
// parent when it has none; a control aligned for the first time goes after
// (inside of) the controls already aligned the same way. A control that changes its own size is aligned
// again at once; after moving a control to change its order, call
// Realign(parent, control), which gives that control the first place among
// controls with an equal Top (or bottom, Left, right).
#pragma once

#include <QLayout>
#include <QList>

namespace tcr {

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

class TAlignLayout : public QLayout {
    Q_OBJECT
public:
    explicit TAlignLayout(QWidget* parent);
    ~TAlignLayout() override;

    void SetAlign(QWidget* w, TAlign align); // adds w when needed
    TAlign AlignOf(const QWidget* w) const;  // alNone for a widget not held
    bool Holds(const QWidget* w) const;
    QList<QWidget*> Widgets() const;
    // Places every aligned control now; moved wins ties in the ordering.
    void Realign(QWidget* moved = nullptr);

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& r) override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Entry {
        QLayoutItem* item;
        TAlign align;
    };
    int IndexOf(const QWidget* w) const;
    void Arrange(QRect r);

    QList<Entry> entries_;
    QWidget* priority_ = nullptr;
    bool arranging_ = false;
};

// The alignment layout of a parent, or null.
TAlignLayout* AlignLayoutOf(const QWidget* parent);
// Gives w an alignment within its parent (which must exist) and aligns.
void SetAlign(QWidget* w, TAlign align);
TAlign GetAlign(const QWidget* w);
// Aligns the parent's controls now (nothing without a TAlignLayout).
void Realign(QWidget* parent, QWidget* moved = nullptr);

} // namespace tcr
