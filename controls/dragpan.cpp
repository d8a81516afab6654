#include "controls/dragpan.h"

#include <QMouseEvent>
#include <QToolButton>

#include <algorithm>

namespace tcr {

TDragPanel::TDragPanel(QWidget* parent) : TPanel(parent)
{
    button_ = new QToolButton(this);
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setGeometry(0, 0, 8, 8);
    connect(button_, &QToolButton::clicked, this, [this] {
        if (OnButtonClick)
            OnButtonClick(this);
    });
    knob_ = new TPanel(this);
    knob_->SetColor(QColor(0x80, 0x80, 0x80));
    knob_->setGeometry(0, 8, 8, std::max(0, height() - 8));
    knob_->setCursor(Qt::OpenHandCursor);
    knob_->installEventFilter(this);
}

TDragPanel::~TDragPanel() = default;

QString TDragPanel::KnobHint() const { return knob_->toolTip(); }
void TDragPanel::SetKnobHint(const QString& v) { knob_->setToolTip(v); }
QString TDragPanel::ButtonHint() const { return button_->toolTip(); }
void TDragPanel::SetButtonHint(const QString& v) { button_->setToolTip(v); }

std::vector<TDragPanel::Sibling> TDragPanel::Siblings() const
{
    std::vector<Sibling> table;
    QWidget* parent = parentWidget();
    if (!parent)
        return table;
    const TAlignLayout* layout = AlignLayoutOf(parent);
    for (QObject* child : parent->children()) {
        if (table.size() >= std::size_t(kMaxSiblings))
            break;
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w == this || w->isWindow())
            continue;
        if (!qobject_cast<TPanel*>(w) && !(layout && layout->Holds(w)))
            continue;
        TAlign align = GetAlign(w);
        if (align == TAlign::alClient)
            align = TAlign::alBottom;
        table.push_back({w->y() + w->height(), align, w->height()});
    }
    // Exchange passes until one makes no exchange: equal bottoms keep their order.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (std::size_t i = 1; i < table.size(); ++i)
            if (table[i - 1].bottom > table[i].bottom) {
                std::swap(table[i - 1], table[i]);
                swapped = true;
            }
    }
    return table;
}

int TDragPanel::SlotFor(int y) const
{
    int slot = 0;
    for (const Sibling& s : Siblings()) {
        if (s.bottom - s.height / 2 > y)
            break;
        ++slot;
    }
    return slot;
}

void TDragPanel::SetPosition(int n)
{
    n = std::max(0, n);
    std::vector<Sibling> table;
    if (n > 0) {
        table = Siblings();
        n = std::min(n, int(table.size()));
    }
    // The panel goes to its new place first and takes the new alignment
    // after, so that one alignment pass orders it by that place: aligning
    // first would order it by where it was dropped, and the same slot
    // would end in another place after a drop than after a restart.
    TAlign align = TAlign::alTop;
    if (n == 0) {
        // The top of the parent (also when it holds no other panel).
        move(x(), 0);
    } else {
        const Sibling& s = table[std::size_t(n - 1)];
        align = s.align;
        move(x(), s.align == TAlign::alTop ? s.bottom + 1 : s.bottom - height());
    }
    position_ = n;
    if (TAlignLayout* layout = AlignLayoutOf(parentWidget()))
        layout->SetAlign(this, align);
    else
        SetAlign(align);
    Realign(parentWidget(), this);
}

void TDragPanel::resizeEvent(QResizeEvent* e)
{
    // Only the button and the knob are placed; an owner lays out the rest.
    button_->setGeometry(0, 0, 8, 8);
    const int knobHeight = height() - 8;
    if (knob_->height() != knobHeight)
        knob_->setGeometry(0, 8, 8, std::max(0, knobHeight));
    TPanel::resizeEvent(e);
}

void TDragPanel::KnobPress(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    if (fixed_) {
        if (OnKnobMouseDown)
            OnKnobMouseDown(this, e->button(), e->modifiers(), pos.x(), pos.y());
        return;
    }
    knobMove_ = true;
    moved_ = false;
    pressButton_ = e->button();
    pressGlobal_ = e->globalPosition().toPoint();
    startPos_ = this->pos();
    knob_->setCursor(Qt::ClosedHandCursor);
    // The knob's press is reported once the drag has ended.
    pressPos_ = pos;
    pressShift_ = e->modifiers();
}

void TDragPanel::KnobMove(QMouseEvent* e)
{
    if (!knobMove_)
        return;
    const QPoint delta = e->globalPosition().toPoint() - pressGlobal_;
    if (!moved_ && delta.manhattanLength() == 0)
        return;
    if (!moved_)
        raise(); // drawn over the other panels while it moves
    moved_ = true;
    move(startPos_.x(), startPos_.y() + delta.y());
}

void TDragPanel::KnobRelease(QMouseEvent* e)
{
    if (!knobMove_ || e->button() != pressButton_)
        return;
    knobMove_ = false;
    knob_->setCursor(Qt::OpenHandCursor);
    if (moved_) {
        moved_ = false;
        const int dropX = x();
        const int dropY = y();
        SetPosition(SlotFor(std::max(0, dropY))); // dropped above the parent: slot 0
        if (OnAfterMove)
            OnAfterMove(this, dropX, std::max(0, dropY));
    }
    if (OnKnobMouseDown)
        OnKnobMouseDown(this, pressButton_, pressShift_, pressPos_.x(), pressPos_.y());
}

bool TDragPanel::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == knob_) {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
            KnobPress(static_cast<QMouseEvent*>(e));
            return true;
        case QEvent::MouseMove:
            KnobMove(static_cast<QMouseEvent*>(e));
            return true;
        case QEvent::MouseButtonRelease:
            KnobRelease(static_cast<QMouseEvent*>(e));
            return true;
        default:
            break;
        }
    }
    return TPanel::eventFilter(watched, e);
}

} // namespace tcr
