// Draws the program's pictures (icons, glyphs, logo) into PNG files.
// Not part of the build; run by hand after a change:
//   g++ -std=c++20 -fPIC make_artwork.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/make_artwork
//   QT_QPA_PLATFORM=offscreen /tmp/make_artwork resources/app resources/dialogs
// The second folder receives the about box's logo.
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <functional>

namespace {
// Colours shared by several pictures: this one fills the previous and next glyphs, kAccent the
// small mode glyphs and the installer's arrow.
const QColor kGlyph(0xec, 0xef, 0xf4);
const QColor kAccent(0x88, 0xc0, 0xd0);

// Gives draw an antialiasing painter on a clear w by h canvas, with one unit per pixel, then
// writes the PNG.
void Save(const QString& dir, const char* name, int w, int h, const std::function<void(QPainter&)>& draw)
{
    QImage img(w, h, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it must be cleared before anything is drawn.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    // Painting has to be finished before the image is saved.
    p.end();
    img.save(dir + "/" + name);
}

// A crate seen from the front with a quaver on it.
void Crate(QPainter& p, QRectF r)
{
    QLinearGradient wood(r.topLeft(), r.bottomLeft());
    wood.setColorAt(0, QColor(0xe0, 0xa8, 0x5c));
    wood.setColorAt(1, QColor(0xa8, 0x6a, 0x2a));
    // Line widths and corners follow the crate's width, so it looks alike at any size: 56 wide
    // gives a 2 pixel outline.
    p.setPen(QPen(QColor(0x5a, 0x36, 0x12), r.width() / 28));
    p.setBrush(wood);
    p.drawRoundedRect(r, r.width() / 12, r.width() / 12);
    p.setPen(QPen(QColor(0x7a, 0x4a, 0x1a, 160), r.width() / 40));
    // Three lines make four boards. For a crate with top 8 and height 50 they lie at 20.5, 33 and
    // 45.5, drawn 2 short of each side.
    for (int i = 1; i < 4; ++i) {
        const qreal y = r.top() + r.height() * i / 4;
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
    }
    // quaver
    const qreal s = r.width();
    // The note is placed by fractions of the crate, sideways by width and down by height.
    QPointF head(r.left() + s * 0.40, r.top() + r.height() * 0.68);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1e, 0x22, 0x2b));
    p.save();
    // The origin moves to the head's centre first, so the ellipse turns about itself; a negative
    // angle raises its right end. The restore brings back crate coordinates for the stem.
    p.translate(head);
    p.rotate(-20);
    p.drawEllipse(QPointF(0, 0), s * 0.13, s * 0.095);
    p.restore();
    const qreal stemX = head.x() + s * 0.115;
    // The stem runs from 18% of the crate's height down to the centre of the head, which hides its
    // lower end.
    p.drawRect(QRectF(stemX - s * 0.035, r.top() + r.height() * 0.18, s * 0.05, head.y() - r.top() - r.height() * 0.18));
    QPainterPath flag;
    // One curve goes from the stem's top to the flag's tip and the second returns to the stem
    // lower down; filling closes the shape along the stem.
    flag.moveTo(stemX, r.top() + r.height() * 0.18);
    flag.cubicTo(stemX + s * 0.05, r.top() + r.height() * 0.32, stemX + s * 0.28, r.top() + r.height() * 0.34,
                 stemX + s * 0.16, r.top() + r.height() * 0.55);
    flag.cubicTo(stemX + s * 0.20, r.top() + r.height() * 0.40, stemX + s * 0.05, r.top() + r.height() * 0.36,
                 stemX, r.top() + r.height() * 0.34);
    p.drawPath(flag);
}

// Fills r with a triangle whose tip is halfway up the right or left side. It uses the painter's
// current pen and brush, so callers set both first.
void Triangle(QPainter& p, QRectF r, bool right)
{
    QPainterPath t;
    if (right) {
        t.moveTo(r.left(), r.top());
        t.lineTo(r.right(), r.center().y());
        t.lineTo(r.left(), r.bottom());
    } else {
        t.moveTo(r.right(), r.top());
        t.lineTo(r.left(), r.center().y());
        t.lineTo(r.right(), r.bottom());
    }
    t.closeSubpath();
    p.drawPath(t);
}
} // namespace

int main(int argc, char** argv)
{
    // Qt needs the application object before text can be drawn, as the logo does.
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? argv[1] : ".";
    // With only one folder given, the logo goes there too; with none, everything goes to the
    // working directory.
    const QString dialogs = argc > 2 ? argv[2] : dir;

    Save(dir, "tcr95.png", 64, 64, [](QPainter& p) { Crate(p, QRectF(4, 8, 56, 50)); });

    Save(dialogs, "logo.png", 96, 200, [](QPainter& p) {
        // The background stays transparent (the box keys out its top-left pixel).
        QRadialGradient glow(48, 80, 60);
        // The glow shares its centre (48, 80) with the crate below. The gradient reaches zero at
        // radius 60 but the disc ends at 46, so it stays clear of the corner pixel.
        glow.setColorAt(0, QColor(0x88, 0xc0, 0xd0, 200));
        glow.setColorAt(1, QColor(0x88, 0xc0, 0xd0, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(QPointF(48, 80), 46, 46);
        Crate(p, QRectF(14, 50, 68, 60));
        QFont f("DejaVu Serif");
        // Sized in pixels, so the text does not depend on the screen's resolution.
        f.setPixelSize(15);
        f.setBold(true);
        f.setItalic(true);
        p.setFont(f);
        p.setPen(QColor(0x2e, 0x34, 0x40));
        p.drawText(QRectF(0, 122, 96, 20), Qt::AlignCenter, "Tune");
        p.setPen(QColor(0xbf, 0x61, 0x6a));
        p.drawText(QRectF(0, 140, 96, 20), Qt::AlignCenter, "crate");
        f.setPixelSize(22);
        // The painter keeps its own copy of the font, so the new size counts only once it is set
        // again.
        p.setFont(f);
        p.setPen(QColor(0x5e, 0x81, 0xac));
        p.drawText(QRectF(0, 160, 96, 30), Qt::AlignCenter, "95");
    });

    Save(dir, "play.png", 14, 14, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xa3, 0xbe, 0x8c));
        Triangle(p, QRectF(3, 1.5, 9, 11), true);
    });
    Save(dir, "pause.png", 14, 14, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xeb, 0xcb, 0x8b));
        // Two bars 3 wide with a gap of 2 leave 3 free on either side of the 14 pixels.
        p.drawRect(QRectF(3, 2, 3, 10));
        p.drawRect(QRectF(8, 2, 3, 10));
    });
    Save(dir, "stop.png", 14, 14, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xbf, 0x61, 0x6a));
        p.drawRoundedRect(QRectF(2.5, 2.5, 9, 9), 1.5, 1.5);
    });
    Save(dir, "prev.png", 14, 14, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kGlyph);
        p.drawRect(QRectF(2, 2.5, 2, 9));
        // The tip touches the bar at x = 4. The next glyph is the same picture mirrored about x =
        // 7.
        Triangle(p, QRectF(4, 2.5, 8, 9), false);
    });
    Save(dir, "next.png", 14, 14, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kGlyph);
        Triangle(p, QRectF(2, 2.5, 8, 9), true);
        p.drawRect(QRectF(10, 2.5, 2, 9));
    });
    Save(dir, "intro.png", 10, 10, [](QPainter& p) {
        p.setPen(QPen(kAccent, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(1, 1, 8, 8));
        // Two hands from the centre of the circle make it a clock face.
        p.drawLine(QPointF(5, 5), QPointF(5, 2.5));
        p.drawLine(QPointF(5, 5), QPointF(7, 5));
    });
    Save(dir, "repeat.png", 10, 10, [](QPainter& p) {
        p.setPen(QPen(kAccent, 1.3));
        p.setBrush(Qt::NoBrush);
        // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. The arc runs
        // from 60 to 350 degrees and leaves a gap of 70 at the upper right.
        p.drawArc(QRectF(1.5, 1.5, 7, 7), 60 * 16, 290 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        // The arrowhead covers the arc's start, which lies near (6.75, 2).
        Triangle(p, QRectF(5.5, 0, 3.5, 4), true);
    });
    Save(dir, "random.png", 10, 10, [](QPainter& p) {
        p.setPen(QPen(kAccent, 1.2));
        p.drawLine(QPointF(1, 8), QPointF(8, 2));
        // This line is drawn in two pieces with a gap near the crossing, so it seems to pass under
        // the other one.
        p.drawLine(QPointF(1, 2), QPointF(4, 4.5));
        p.drawLine(QPointF(5.5, 6), QPointF(8, 8));
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawRect(QRectF(7, 1, 2, 2));
        p.drawRect(QRectF(7, 7, 2, 2));
    });
    Save(dir, "mixer.png", 16, 16, [](QPainter& p) {
        for (int i = 0; i < 3; ++i) {
            // Three sliders at x = 3, 8 and 13.
            const qreal x = 3 + i * 5;
            p.setPen(QPen(QColor(0x4c, 0x56, 0x6a), 1.2));
            p.drawLine(QPointF(x, 2), QPointF(x, 14));
            // The knob's centre height, different for each slider; the first knob spans 7.5 to
            // 10.5.
            const qreal y = QList<qreal>{9, 4, 11}[i];
            p.setPen(QPen(QColor(0x2e, 0x34, 0x40), 1));
            p.setBrush(QColor(0x88, 0xc0, 0xd0));
            p.drawRect(QRectF(x - 2, y - 1.5, 4, 3));
        }
    });
    // Draws a page with a note on it, scaled to w by h from the origin, so both file icons share
    // one design.
    auto sheet = [](QPainter& p, qreal w, qreal h) {
        QPainterPath page;
        // The size of the cut corner: at w = 14 it is 4.2, and the slanted edge runs from (9.8,
        // 0.5) to (13, 4.2).
        const qreal fold = w * 0.3;
        page.moveTo(1, 0.5);
        page.lineTo(w - fold, 0.5);
        page.lineTo(w - 1, fold);
        page.lineTo(w - 1, h - 0.5);
        page.lineTo(1, h - 0.5);
        page.closeSubpath();
        p.setPen(QPen(QColor(0x4c, 0x56, 0x6a), 1));
        p.setBrush(QColor(0xf5, 0xf7, 0xfa));
        p.drawPath(page);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x5e, 0x81, 0xac));
        p.drawEllipse(QPointF(w * 0.38, h * 0.72), w * 0.16, w * 0.12);
        // The stem ends at the height of the head's centre, 72% of h, and the bar across its top
        // stands for the flag.
        p.drawRect(QRectF(w * 0.50, h * 0.30, w * 0.07, h * 0.42));
        p.drawRect(QRectF(w * 0.50, h * 0.30, w * 0.25, h * 0.08));
    };
    // The page is a little smaller than the canvas, which leaves a clear margin at the right and
    // bottom.
    Save(dir, "smfsmall.png", 16, 16, [&](QPainter& p) { sheet(p, 14, 15); });
    Save(dir, "smflarge.png", 32, 32, [&](QPainter& p) { sheet(p, 28, 31); });

    // The installer's picture: songs dropping into the crate, in 16 colours
    // on a plain background (the installer fills around it with the colour
    // of its top-left pixel).
    QImage setup(98, 90, QImage::Format_ARGB32);
    // Opaque, unlike the other pictures, so the corner pixel carries the background colour.
    setup.fill(QColor(0x3b, 0x42, 0x52));
    {
        QPainter p(&setup);
        p.setRenderHint(QPainter::Antialiasing);
        Crate(p, QRectF(21, 38, 56, 48));
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        // The shaft reaches to 24, 2 past the top of the arrowhead, so no seam shows. The tip at
        // (49, 36) ends 2 above the crate and on its centre line.
        p.drawRect(QRectF(43, 6, 12, 18));
        QPainterPath arrow;
        arrow.moveTo(34, 22);
        arrow.lineTo(64, 22);
        arrow.lineTo(49, 36);
        arrow.closeSubpath();
        p.drawPath(arrow);
    }
    // The first entry is the exact background colour, so the conversion leaves it unchanged. The
    // others hold the drawn colours and tones between them: c48943 is halfway along the wood
    // gradient from e0a85c to a86a2a.
    const QList<QRgb> palette = {
        qRgb(0x3b, 0x42, 0x52), qRgb(0x2e, 0x34, 0x40), qRgb(0x1e, 0x22, 0x2b), qRgb(0x4c, 0x56, 0x6a),
        qRgb(0x88, 0xc0, 0xd0), qRgb(0x5e, 0x81, 0xac), qRgb(0xec, 0xef, 0xf4), qRgb(0x5a, 0x36, 0x12),
        qRgb(0x7a, 0x4a, 0x1a), qRgb(0xa8, 0x6a, 0x2a), qRgb(0xc4, 0x89, 0x43), qRgb(0xe0, 0xa8, 0x5c),
        qRgb(0x94, 0x6a, 0x40), qRgb(0x6e, 0x5a, 0x48), qRgb(0x62, 0x8a, 0x9a), qRgb(0xb0, 0xd4, 0xde),
    };
    // Blended edge pixels have to settle for a palette entry. The painter above ended with its
    // block, so the image is free to be converted.
    setup.convertToFormat(QImage::Format_Indexed8, palette, Qt::ThresholdDither).save(dir + "/setup.png");
    return 0;
}
