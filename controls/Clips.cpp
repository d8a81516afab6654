/*
 * Draws four short animations with QPainter, entirely from code, and hands out their frames by
 * name. A static table ties a name to its measurements and to a paint function that gets the frame
 * index and the frame count. Find answers from the table without drawing; Render looks the name
 * up, runs the paint function over all indexes on first request and keeps the images in a static
 * map. The painters hold no state between frames, so a frame depends on nothing but its index and
 * the count. The cache has no lock, so calls belong on one thread.
 */
#include "controls/Clips.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <functional>
#include <map>

namespace tcr::clips {

namespace {

using FramePainter = std::function<void(QPainter& p, int frame, int frames)>;

// One row of the table: the lookup key, the measurements handed out by Find, and the function that
// draws frame 0 to frames - 1.
struct Clip {
    const char* name;
    ClipInfo info;
    FramePainter paint;
};

const QColor kFolderLight(0xf8, 0xd8, 0x78);
const QColor kFolderDark(0xe2, 0xa8, 0x32);
const QColor kFolderEdge(0xa8, 0x74, 0x14);
const QColor kPaperEdge(0x78, 0x80, 0x8c);
const QColor kInk(0xa0, 0xa8, 0xb4);

// The back of a folder with its tab: drawn before what goes into it.
void FolderBack(QPainter& p, const QRectF& r)
{
    // The tab takes 40% of the width and stands 4 pixels above the body, with slopes 2 pixels to
    // either side of its end. A 52 wide folder gets a tab of 20.8.
    QPainterPath path;
    const qreal tab = r.width() * 0.4;
    path.moveTo(r.left(), r.top() + 4);
    path.lineTo(r.left() + 2, r.top());
    path.lineTo(r.left() + tab - 2, r.top());
    path.lineTo(r.left() + tab + 2, r.top() + 4);
    path.lineTo(r.right(), r.top() + 4);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, kFolderDark.darker(108));
    g.setColorAt(1, kFolderDark.darker(125));
    p.setPen(QPen(kFolderEdge, 1));
    p.setBrush(g);
    p.drawPath(path);
}

// The front flap of a folder, drawn over what sits in it.
void FolderFront(QPainter& p, const QRectF& r)
{
    // The flap begins 10 pixels below the folder's top, so a sheet drawn between back and front
    // stays visible above it. Its upper edge is shifted left against the lower one, which makes it
    // look tilted open.
    QPainterPath path;
    path.moveTo(r.left() - 2, r.top() + 10);
    path.lineTo(r.right() - 3, r.top() + 10);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    QLinearGradient g(r.left(), r.top() + 10, r.left(), r.bottom());
    g.setColorAt(0, kFolderLight);
    g.setColorAt(1, kFolderDark);
    p.setPen(QPen(kFolderEdge, 1));
    p.setBrush(g);
    p.drawPath(path);
    p.setPen(QPen(QColor(255, 255, 255, 140), 1));
    p.drawLine(QPointF(r.left() - 0.5, r.top() + 11.5), QPointF(r.right() - 3.5, r.top() + 11.5));
}

// A sheet of paper centred at c, turned by angle degrees.
void Paper(QPainter& p, QPointF c, qreal w, qreal h, qreal angle, int alpha = 255)
{
    // Moving the origin to c before rotating makes the sheet turn about its own centre. The
    // restore at the end undoes both for the caller.
    p.save();
    p.translate(c);
    p.rotate(angle);
    const QRectF r(-w / 2, -h / 2, w, h);
    const qreal fold = w * 0.3;
    p.setPen(Qt::NoPen);
    // The shadow fades with the sheet: an alpha of 255 gives 42.
    p.setBrush(QColor(0, 0, 0, alpha / 6));
    p.drawRoundedRect(r.translated(1.5, 1.5), 1, 1);
    QPainterPath sheet;
    sheet.moveTo(r.topLeft());
    sheet.lineTo(r.right() - fold, r.top());
    sheet.lineTo(r.right(), r.top() + fold);
    sheet.lineTo(r.bottomRight());
    sheet.lineTo(r.bottomLeft());
    sheet.closeSubpath();
    QColor edge = kPaperEdge;
    edge.setAlpha(alpha);
    p.setPen(QPen(edge, 1));
    p.setBrush(QColor(255, 255, 255, alpha));
    p.drawPath(sheet);
    // This path is left open: the fill closes it by itself, while the pen draws just the two
    // creases and not the diagonal.
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    p.setBrush(QColor(0xdd, 0xe2, 0xea, alpha));
    p.drawPath(corner);
    QColor ink = kInk;
    ink.setAlpha(alpha);
    p.setPen(QPen(ink, 1));
    // Writing starts below the fold and stops 2 pixels short of the bottom edge. An 18 by 22 sheet
    // has lines at -2.6, 0.4, 3.4 and 6.4 from its centre.
    for (qreal y = r.top() + fold + 3; y < r.bottom() - 2; y += 3)
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
    p.restore();
}

// The flight of a sheet between two folders; t runs from 0 to 1.
QPointF Flight(qreal t, QPointF from, QPointF to, qreal lift)
{
    // A straight line plus a sine arch that is zero at both ends. Screen y grows downward, so
    // subtracting lifts the sheet: from (44, 28) to (228, 28) with lift 26, t = 0.5 gives (136,
    // 2).
    const qreal x = from.x() + (to.x() - from.x()) * t;
    const qreal y = from.y() + (to.y() - from.y()) * t - qSin(t * M_PI) * lift;
    return {x, y};
}

// Dots along the part of the flight already covered, 4 pixels below the sheet's centre. The loop
// stops 0.06 short of upTo to keep clear of the sheet, so nothing appears until upTo passes 0.14.
void Trail(QPainter& p, QPointF from, QPointF to, qreal lift, qreal upTo)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x60, 0x80, 0xb0, 90));
    for (qreal t = 0.08; t < upTo - 0.06; t += 0.06)
        p.drawEllipse(Flight(t, from, to, lift) + QPointF(0, 4), 1.1, 1.1);
}

// Draws back to front: folder backs, resting sheets, front flaps, then the trail. The flying sheet
// goes in before or after the flaps depending on how far it has come.
void PaintCopy(QPainter& p, int f, int n, bool move)
{
    const QRectF left(18, 22, 52, 34), right(202, 22, 52, 34);
    const QPointF from(44, 28), to(228, 28);
    // A move keeps its last 4 frames for settling: of 34 frames 30 are flight, so t reaches 1 at
    // frame 29. A copy flies through all 26 and arrives at frame 25. The divisor below needs at
    // least 2 flight frames, thus 6 frames in a move.
    const int flightFrames = move ? n - 4 : n;
    const qreal t = std::min<qreal>(1.0, qreal(f) / (flightFrames - 1));
    FolderBack(p, left);
    FolderBack(p, right);
    if (!move) {
        Paper(p, QPointF(44, 30), 18, 22, -4); // the original stays
    } else {
        // What is moved leaves an empty place behind.
        QPen dash(QColor(0x70, 0x70, 0x70, 150), 1, Qt::DotLine);
        p.setPen(dash);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(35.5, 20.5, 18, 20));
    }
    if (t >= 1.0) {
        // Arrived; a moved sheet then settles into its new folder.
        const int settle = move ? std::min(4, f - (flightFrames - 1)) : 4;
        // In a move settle runs from 0 at frame 29 to 4 at frame 33, lowering the sheet from y 23
        // to 31. A copy is drawn at 31 at once.
        Paper(p, QPointF(228, 23 + 2 * settle), 18, 22, 3);
    }
    // The flying sheet rises out of one folder and sinks into the other:
    // near either end it is drawn behind the front flaps.
    const bool inside = t < 0.1 || t > 0.9;
    // The tilt swings through one full sine: 14 degrees at t = 0.25, level at 0.5, -14 at 0.75 and
    // level again at the ends. At t = 1 nothing is drawn, as the arrived sheet has taken over.
    auto flying = [&] {
        if (t < 1.0)
            Paper(p, Flight(t, from, to, 26), 18, 22, qSin(t * 2 * M_PI) * 14);
    };
    // In a copy t is f / 25, so frames 0 to 2 and 23 to 24 are drawn behind the flaps.
    if (inside)
        flying();
    FolderFront(p, left);
    FolderFront(p, right);
    if (t < 1.0)
        Trail(p, from, to, 26, t);
    if (!inside)
        flying();
}

void PaintScan(QPainter& p, int f, int n)
{
    // A page, and a magnifying glass circling over it.
    Paper(p, QPointF(20, 22), 24, 32, 0);
    // The circle starts at the top and runs clockwise. With 8 frames a step is 45 degrees: frame 0
    // centres the glass at (21, 13), frame 2 at (29, 20). Dividing by n, not n - 1, makes the step
    // from the last frame back to the first as large as the others.
    const qreal a = 2 * M_PI * f / n - M_PI / 2;
    const QPointF c(21 + 8 * qCos(a), 20 + 7 * qSin(a));
    // The handle comes before the lens, so that the rim covers its inner end.
    p.setPen(QPen(QColor(0x50, 0x3c, 0x28), 3.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(6, 6), c + QPointF(13, 13));
    // The colours are translucent, which lets the page show through the glass.
    QRadialGradient lens(c - QPointF(2, 2), 9);
    lens.setColorAt(0, QColor(255, 255, 255, 200));
    lens.setColorAt(1, QColor(0x9c, 0xc8, 0xf0, 150));
    p.setBrush(lens);
    p.setPen(QPen(QColor(0x38, 0x48, 0x60), 2));
    p.drawEllipse(c, 7.5, 7.5);
}

void PaintZip(QPainter& p, int f, int n)
{
    // An archive closed by a zipper, its pull running down frame by frame.
    const QRectF box(3.5, 5.5, 25, 24);
    QLinearGradient g(box.topLeft(), box.bottomRight());
    g.setColorAt(0, QColor(0x8e, 0xb4, 0xe6));
    g.setColorAt(1, QColor(0x3e, 0x6e, 0xb4));
    p.setPen(QPen(QColor(0x24, 0x44, 0x78), 1));
    p.setBrush(g);
    p.drawRoundedRect(box, 3, 3);
    const qreal top = 7, bottom = 28, x = 16;
    // The pull travels from y 7 to 24: with 7 frames, frame 3 has it at 15.5. Dividing by n - 1
    // puts the last frame at the end of the way and needs at least two frames.
    const qreal pull = top + (bottom - top - 4) * f / (n - 1);
    p.setPen(QPen(QColor(0xe8, 0xec, 0xf2), 1.4));
    for (qreal y = top; y < bottom; y += 2.5) {
        // Teeth above the pull are shut; below it they spread by half a pixel per pixel of
        // distance, up to 4. With the pull at 7, the pair at y 12 stands 2.5 off the middle on
        // either side.
        const qreal gap = y < pull ? 0 : std::min<qreal>(4, (y - pull) * 0.5);
        p.drawLine(QPointF(x - 2.5 - gap, y), QPointF(x - gap, y + 1));
        p.drawLine(QPointF(x + gap, y + 1.2), QPointF(x + 2.5 + gap, y + 2.2));
    }
    p.setPen(QPen(QColor(0x30, 0x30, 0x38), 1));
    p.setBrush(QColor(0xd8, 0xdc, 0xe4));
    p.drawRoundedRect(QRectF(x - 3, pull, 6, 5), 1.5, 1.5);
    p.drawRect(QRectF(x - 1, pull + 5, 2, 3));
}

const std::vector<Clip>& Table()
{
    static const std::vector<Clip> table = {
        {"AVI_COPY", {{272, 60}, 26, 100}, [](QPainter& p, int f, int n) { PaintCopy(p, f, n, false); }},
        {"AVI_MOVE", {{272, 60}, 34, 100}, [](QPainter& p, int f, int n) { PaintCopy(p, f, n, true); }},
        {"AVI_SCAN", {{48, 45}, 8, 200}, PaintScan},
        {"AVI_ZIP", {{32, 32}, 7, 500}, PaintZip},
    };
    return table;
}

// Exact, case-sensitive match. The pointer leads into the static table and stays valid for the
// rest of the run; null means unknown.
const Clip* Lookup(const QString& name)
{
    for (const Clip& c : Table())
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

} // namespace

bool Find(const QString& name, ClipInfo* info)
{
    const Clip* c = Lookup(name);
    // info may be null when only the answer counts; for an unknown name it is left untouched.
    if (c && info)
        *info = c->info;
    return c != nullptr;
}

const std::vector<QImage>& Render(const QString& name)
{
    // Static, so that the reference returned for an unknown name has something lasting to refer
    // to.
    static const std::vector<QImage> none;
    static std::map<QString, std::vector<QImage>> cache;
    const Clip* c = Lookup(name);
    if (!c)
        return none;
    auto found = cache.find(name);
    if (found != cache.end())
        return found->second;
    // Adding entries to a std::map does not move the existing ones, so references handed out
    // earlier stay valid. Unknown names have returned by now and leave no entry.
    std::vector<QImage>& frames = cache[name];
    for (int f = 0; f < c->info.frames; ++f) {
        QImage img(c->info.size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it has to be cleared before painting.
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        c->paint(p, f, c->info.frames);
        // Painting ends before the image is stored, because copies of a QImage share their pixels.
        p.end();
        frames.push_back(img);
    }
    return frames;
}

QStringList Names()
{
    QStringList names;
    for (const Clip& c : Table())
        names << QLatin1String(c.name);
    return names;
}

} // namespace tcr::clips
