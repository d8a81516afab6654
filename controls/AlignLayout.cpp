/*
 * Docks the child widgets of a parent to its edges, each taking a strip of the rectangle that the
 * earlier ones left. The free SetAlign finds or creates the parent's layout, records the alignment
 * and realigns; setGeometry, Realign and a child's own resize all lead to Arrange, which also
 * descends into children that have such a layout themselves. The order within one alignment is not
 * stored: it is read from the widgets' current positions, so moving a widget changes its place in
 * the next pass. arranging_ stops a pass from starting itself again, and priority_ matters only
 * during one Realign call.
 */
#include "controls/AlignLayout.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace tcr {

TAlignLayout::TAlignLayout(QWidget* parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
    // Keeps Qt from imposing the layout's size hints on the parent as size limits.
    setSizeConstraint(QLayout::SetNoConstraint);
}

TAlignLayout::~TAlignLayout()
{
    // takeAt hands over each item and removes the event filter from its widget. Deleting the item
    // leaves the widget itself alive.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

int TAlignLayout::IndexOf(const QWidget* w) const
{
    for (int i = 0; i < entries_.size(); ++i)
        if (entries_[i].item->widget() == w)
            return i;
    return -1;
}

// A widget already held only changes its alignment and stays where it is, so its present position
// decides its place among its new neighbours. Nothing is placed here until the next Arrange.
void TAlignLayout::SetAlign(QWidget* w, TAlign align)
{
    const int i = IndexOf(w);
    if (i >= 0) {
        entries_[i].align = align;
    } else {
        addChildWidget(w);
        entries_.append({new QWidgetItem(w), align});
        w->installEventFilter(this);
        // A control newly aligned goes after those already aligned the same way.
        constexpr int far = 1 << 20;
        // The far position gives the largest sort key in Arrange. For alBottom with height 30, y
        // is -1048606, the bottom edge -1048576 and the key 1048576, so the control lands
        // innermost; the pass then gives it its real position.
        switch (align) {
        case TAlign::alTop: w->move(w->x(), far); break;
        case TAlign::alBottom: w->move(w->x(), -far - w->height()); break;
        case TAlign::alLeft: w->move(far, w->y()); break;
        case TAlign::alRight: w->move(-far - w->width(), w->y()); break;
        default: break;
        }
    }
    invalidate();
}

TAlign TAlignLayout::AlignOf(const QWidget* w) const
{
    const int i = IndexOf(w);
    return i >= 0 ? entries_[i].align : TAlign::alNone;
}

bool TAlignLayout::Holds(const QWidget* w) const { return IndexOf(w) >= 0; }

QList<QWidget*> TAlignLayout::Widgets() const
{
    QList<QWidget*> out;
    for (const Entry& e : entries_)
        if (QWidget* w = e.item->widget())
            out.append(w);
    return out;
}

// Items added through the QLayout interface have no alignment, and Arrange passes over them.
void TAlignLayout::addItem(QLayoutItem* item) { entries_.append({item, TAlign::alNone}); }

QLayoutItem* TAlignLayout::itemAt(int index) const
{
    return index >= 0 && index < entries_.size() ? entries_[index].item : nullptr;
}

// The caller owns the returned item. An index out of range gives null, which is how the
// destructor's loop ends.
QLayoutItem* TAlignLayout::takeAt(int index)
{
    if (index < 0 || index >= entries_.size())
        return nullptr;
    QLayoutItem* item = entries_.takeAt(index).item;
    if (QWidget* w = item->widget())
        w->removeEventFilter(this);
    // A widget that has left the layout must not stay behind as the tie winner.
    if (priority_ && item->widget() == priority_)
        priority_ = nullptr;
    return item;
}

int TAlignLayout::count() const { return int(entries_.size()); }

QSize TAlignLayout::sizeHint() const
{
    // Enough for the stacked heights and widths as they are now.
    int w = 0, h = 0;
    // Hidden widgets take no space, and client-aligned ones add nothing because they take whatever
    // is left.
    for (const Entry& e : entries_) {
        const QWidget* c = e.item->widget();
        if (!c || c->isHidden())
            continue;
        if (e.align == TAlign::alTop || e.align == TAlign::alBottom)
            h += c->height(), w = std::max(w, c->width());
        else if (e.align == TAlign::alLeft || e.align == TAlign::alRight)
            w += c->width(), h = std::max(h, c->height());
    }
    return {w, h};
}

// Lets the parent shrink below the size of its children.
QSize TAlignLayout::minimumSize() const { return {0, 0}; }

void TAlignLayout::setGeometry(const QRect& r)
{
    QLayout::setGeometry(r);
    Arrange(r);
}

void TAlignLayout::Realign(QWidget* moved)
{
    if (!parentWidget())
        return;
    // Set for this one pass only, so later passes settle ties by insertion order again.
    priority_ = moved;
    Arrange(parentWidget()->contentsRect());
    priority_ = nullptr;
}

// r is the space still free. In 200 by 100, a top control 20 high gets the full width, a left one
// 50 wide then gets 50 by 80 below it, and the client control the remaining 150 by 80.
void TAlignLayout::Arrange(QRect r)
{
    // Placing a child can send its resize event at once, and that could lead back here in the
    // middle of a pass.
    if (arranging_)
        return;
    arranging_ = true;
    const TAlign order[] = {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient};
    for (TAlign align : order) {
        QList<QWidget*> list;
        for (const Entry& e : entries_)
            if (e.align == align && e.item->widget() && !e.item->widget()->isHidden())
                list.append(e.item->widget());
        // Smaller keys lie nearer the edge. Bottom edges at 100 and 80 give -100 and -80, so the
        // lower control is placed first. Client controls all tie at 0.
        auto key = [align](const QWidget* w) {
            switch (align) {
            case TAlign::alTop: return w->y();
            case TAlign::alBottom: return -(w->y() + w->height());
            case TAlign::alLeft: return w->x();
            case TAlign::alRight: return -(w->x() + w->width());
            default: return 0;
            }
        };
        QWidget* first = priority_;
        // On equal keys the moved widget wins; otherwise the stable sort keeps the order in which
        // widgets were added.
        std::stable_sort(list.begin(), list.end(), [&](const QWidget* a, const QWidget* b) {
            const int ka = key(a), kb = key(b);
            return ka != kb ? ka < kb : (a == first && b != first);
        });
        for (QWidget* w : list) {
            switch (align) {
            case TAlign::alTop:
                w->setGeometry(r.left(), r.top(), r.width(), w->height());
                r.setTop(r.top() + w->height());
                break;
            case TAlign::alBottom:
                // QRect's bottom() is the last row inside: for rows 0 to 99 and a height of 20, y
                // is 99 + 1 - 20 = 80, and the new bottom is 79. The right edge works the same
                // way.
                w->setGeometry(r.left(), r.bottom() + 1 - w->height(), r.width(), w->height());
                r.setBottom(r.bottom() - w->height());
                break;
            case TAlign::alLeft:
                // Earlier strips may have used more than the whole height, which would leave it
                // negative.
                w->setGeometry(r.left(), r.top(), w->width(), std::max(0, r.height()));
                r.setLeft(r.left() + w->width());
                break;
            case TAlign::alRight:
                w->setGeometry(r.right() + 1 - w->width(), r.top(), w->width(), std::max(0, r.height()));
                r.setRight(r.right() - w->width());
                break;
            default:
                // r is not reduced here, so several client controls cover the same area.
                w->setGeometry(r.left(), r.top(), std::max(0, r.width()), std::max(0, r.height()));
                break;
            }
            // Its own aligned children follow at once, shown or not.
            if (TAlignLayout* inner = AlignLayoutOf(w))
                inner->Realign();
        }
    }
    arranging_ = false;
}

bool TAlignLayout::eventFilter(QObject* watched, QEvent* e)
{
    // A control that changed its own size is aligned again at once.
    if (e->type() == QEvent::Resize && !arranging_ && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (Holds(w) && AlignOf(w) != TAlign::alNone && !w->isHidden())
            Realign();
    }
    return QLayout::eventFilter(watched, e);
}

TAlignLayout* AlignLayoutOf(const QWidget* parent)
{
    // Also null when the parent has a layout of another kind.
    return parent ? qobject_cast<TAlignLayout*>(parent->layout()) : nullptr;
}

void SetAlign(QWidget* w, TAlign align)
{
    QWidget* parent = w->parentWidget();
    if (!parent)
        return;
    TAlignLayout* layout = AlignLayoutOf(parent);
    if (!layout) {
        if (align == TAlign::alNone || parent->layout())
            return; // nothing to align, or the parent is laid out otherwise
        // Constructing it with the parent installs it there, and the parent then owns it.
        layout = new TAlignLayout(parent);
    }
    layout->SetAlign(w, align);
    layout->Realign();
}

TAlign GetAlign(const QWidget* w)
{
    const TAlignLayout* layout = AlignLayoutOf(w->parentWidget());
    return layout ? layout->AlignOf(w) : TAlign::alNone;
}

void Realign(QWidget* parent, QWidget* moved)
{
    if (TAlignLayout* layout = AlignLayoutOf(parent))
        layout->Realign(moved);
}

} // namespace tcr
