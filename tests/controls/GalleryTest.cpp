// Renders every control at its typical size side by side into
// build/controls-gallery.png, for a person to look at. The test asserts only
// that each control drew something.
#include "controls/AniSymbl.h"
#include "controls/SlidePan.h"
#include "controls/Slider.h"
#include "controls/clrlabel.h"
#include "controls/Timeslid.h"
#include "controls/dragpan.h"

#include "tests/support/WidgetTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSet>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace tcr;
using namespace tcr::test;

namespace {

// Counts the different pixel values; the test takes it as the sign that a control drew more than a
// plain area.
int DistinctColours(const QImage& img)
{
    QSet<QRgb> colours;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            colours.insert(img.pixel(x, y));
    return colours.size();
}

QString GalleryPath()
{
    // The test programs live in build/bin.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../controls-gallery.png");
}

} // namespace

// Builds one tall sheet, group by group, and notes in items each widget that is to be checked.
// Only when the sheet has been laid out and shown are the widgets grabbed, since their positions
// are not settled before. The pictures are saved last, so a control that failed its check can
// still be looked at.
TEST(Gallery, EveryControlDrawsSomething)
{
    QWidget sheet;
    sheet.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&sheet);
    std::vector<std::pair<QString, QWidget*>> items;
    // Puts a title and the widget below it into the column, fixes the widget's size and notes it
    // for the check. The sliders, clips and first lyric line inside a group are noted separately,
    // because a group would pass with one blank member.
    auto add = [&](const QString& title, QWidget* w, QSize size) {
        auto* caption = new QLabel(title, &sheet);
        column->addWidget(caption);
        w->setFixedSize(size);
        column->addWidget(w);
        items.emplace_back(title, w);
    };

    auto* time = new TTimeSlider(&sheet);
    time->SetTotalTime(215);
    time->SetCurTime(83);
    add("TTimeSlider, time ruler (311 x 40)", time, {311, 40});
    auto* bars = new TTimeSlider(&sheet);
    bars->SetSliderMode(TSliderMode::smMeasure);
    bars->SetMeasures(96);
    bars->SetCurMeasure(40);
    add("TTimeSlider, bar ruler, focused (311 x 40)", bars, {311, 40});

    // A small main window: info bar, media panel (a drag panel holding a time
    // slider), the browser with the selector pane (a slide panel) and a status bar.
    auto* stack = new QWidget(&sheet);
    // Of each size given to an aligned panel only one side counts, the height at the top or bottom
    // and the width at the left; the 10 is replaced by the alignment. The client panel gets what
    // is left: 190 - 24 - 44 - 18 = 104 high.
    stack->resize(340, 190);
    auto* info = new TPanel(stack);
    info->resize(10, 24);
    info->SetCaption("info bar");
    info->SetAlign(TAlign::alTop);
    auto* media = new TDragPanel(stack);
    media->resize(10, 44);
    media->SetAlign(TAlign::alTop);
    auto* loc = new TTimeSlider(media);
    loc->SetTotalTime(60);
    loc->SetCurTime(20);
    // The slider has no alignment of its own and follows its panel through this handler: a panel
    // 340 wide gives it 324.
    media->OnResize = [loc](TPanel* p) { loc->setGeometry(14, 2, p->width() - 16, 40); };
    auto* status = new TPanel(stack);
    status->resize(10, 18);
    status->SetBevelOuter(TBevelCut::bvLowered);
    status->SetAlign(TAlign::alBottom);
    auto* browser = new TPanel(stack);
    browser->SetBevelOuter(TBevelCut::bvNone);
    browser->SetAlign(TAlign::alClient);
    auto* pane = new TSlidePanel(browser);
    pane->SetHandlePosition(THandlePosition::hpRight);
    pane->resize(110, 10);
    pane->SetAlign(TAlign::alLeft);
    auto* selector = new TPanel(pane);
    selector->SetBevelOuter(TBevelCut::bvLowered);
    selector->SetCaption("selectors");
    selector->SetAlign(TAlign::alClient);
    auto* files = new TPanel(browser);
    files->SetBevelOuter(TBevelCut::bvLowered);
    files->SetCaption("file list");
    files->SetAlign(TAlign::alClient);
    add("TDragPanel (media, 44 high), TSlidePanel (selectors), TPanel", stack, {340, 190});

    // The mixer's first channels: 22 x 112 value sliders.
    auto* mixer = new QWidget(&sheet);
    auto* row = new QHBoxLayout(mixer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // Both ends of the range, 0 and 127, are among the values, so the thumb is seen at its two
    // limits.
    const int volumes[] = {100, 127, 64, 0, 90, 110};
    QFont small = sheet.font();
    small.setPixelSize(8); // the mixer's font height
    for (int i = 0; i < 6; ++i) {
        auto* v = new TSlider(mixer);
        v->setFixedSize(22, 112);
        v->SetTrackWidth(4);
        v->SetTrackColor(v->palette().color(QPalette::Dark));
        v->SetThumbHeight(13);
        v->SetMaximum(127);
        v->SetValue(volumes[i]);
        v->setFont(small);
        // The fourth slider, the one at 0, shows the disabled look.
        v->setEnabled(i != 3);
        row->addWidget(v);
        items.emplace_back(QString("TSlider %1").arg(i + 1), v);
    }
    row->addStretch();
    add("TSlider x 6 (22 x 112, 0..127; the fourth disabled)", mixer, {340, 112});

    // The clips, on a few frames each.
    auto* clipsRow = new QWidget(&sheet);
    auto* clipsLayout = new QHBoxLayout(clipsRow);
    clipsLayout->setContentsMargins(0, 0, 0, 0);
    // The zip clip is 32 x 32 and gets a larger control, so its centring can be seen.
    for (auto [name, size] : {std::pair{"AVI_SCAN", QSize(48, 45)}, std::pair{"AVI_ZIP", QSize(41, 41)}}) {
        for (int f : {0, 2, 4}) {
            auto* a = new TAnimatedSymbol(clipsRow);
            a->setFixedSize(size);
            // AutoPlay is on by default and would start the clip as soon as it is named, so it
            // goes off first.
            a->SetAutoPlay(false);
            a->SetAVIName(name);
            a->SetPlayFrom(std::int16_t(f));
            // With 0 cycles the clip stands on PlayFrom, so the picture does not depend on when it
            // is grabbed.
            a->SetCycles(0);
            a->SetState(TAnimatedState::acmPlaying);
            clipsLayout->addWidget(a);
            items.emplace_back(QString("%1 frame %2").arg(name).arg(f), a);
        }
    }
    clipsLayout->addStretch();
    add("TAnimatedSymbol: AVI_SCAN (48 x 45) and AVI_ZIP (41 x 41), frames 0, 2, 4", clipsRow, {340, 45});
    for (const char* name : {"AVI_COPY", "AVI_MOVE"}) {
        auto* strip = new QWidget(&sheet);
        auto* stripLayout = new QVBoxLayout(strip);
        stripLayout->setContentsMargins(0, 0, 0, 0);
        stripLayout->setSpacing(0);
        // 25 is the last frame of AVI_COPY, which has 26; AVI_MOVE has 34. Three controls of 57
        // without spacing make the strip's 171.
        for (int f : {0, 9, 25}) {
            auto* a = new TAnimatedSymbol(strip);
            a->setFixedSize(272, 57);
            a->SetAutoPlay(false);
            a->SetAVIName(name);
            a->SetPlayFrom(std::int16_t(f));
            a->SetCycles(0);
            a->SetState(TAnimatedState::acmPlaying);
            stripLayout->addWidget(a);
            items.emplace_back(QString("%1 frame %2").arg(name).arg(f), a);
        }
        add(QString("TAnimatedSymbol: %1 (272 x 57), frames 0, 9, 25").arg(name), strip, {272, 171});
    }

    // The karaoke window's two lines.
    auto* lyric = new QWidget(&sheet);
    // A child widget does not paint its palette's background unless this is on, and the labels
    // would stand on the sheet's colour instead of white.
    lyric->setAutoFillBackground(true);
    QPalette white = lyric->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    lyric->setPalette(white);
    QFont big("Arial");
    big.setPixelSize(16);
    big.setBold(true);
    lyric->setFont(big);
    auto* line1 = new TColorLabel(lyric);
    line1->setGeometry(0, 4, 340, 22);
    line1->SetCaption("Sing along with the melody");
    line1->SetHighColor(QColor(0x80, 0, 0));
    // Five characters from the sixth: "along".
    line1->SetRange(6, 5);
    auto* line2 = new TColorLabel(lyric);
    line2->setGeometry(0, 28, 340, 22);
    line2->SetCaption("and the next line waits below");
    add("TColorLabel x 2 (karaoke lines, \"along\" highlighted)", lyric, {340, 54});
    items.emplace_back("TColorLabel line 1", line1);

    column->addStretch();
    sheet.resize(360, 10);
    // The width asked for above is only a start; the sheet now grows to what its fixed-size
    // children need.
    sheet.adjustSize();
    ShowAndWait(&sheet);
    bars->setFocus();
    // The result is not checked: where the window gets no focus, the test goes on and the bar
    // ruler is drawn without it.
    WaitFor([&] { return bars->hasFocus(); }, 1000);

    // More than two colours are asked for, so a blank area or one with a single ink on its
    // background does not pass.
    for (auto& [title, w] : items) {
        SCOPED_TRACE(title.toStdString());
        // Grabbed through the sheet, so controls that draw on their
        // parent's background are seen as they show.
        EXPECT_GT(DistinctColours(sheet.grab(QRect(w->mapTo(&sheet, QPoint(0, 0)), w->size())).toImage()), 2);
    }
    const QImage img = Grab(&sheet);
    // Saving fails if the folder cannot be written, and that ends the test.
    ASSERT_TRUE(img.save(GalleryPath()));
    // The sliders three times enlarged, for looking at single pixels.
    const QString zoomed = QString(GalleryPath()).replace(".png", "-x3.png");
    // The first two groups, both time sliders, stand at the top. The height is limited to the
    // sheet's, since QImage fills a copy reaching outside the image with blank pixels.
    const QImage top = img.copy(0, 0, 340, std::min(img.height(), 130));
    // The fast transformation repeats pixels instead of blending them, so each one becomes a sharp
    // 3 x 3 block.
    ASSERT_TRUE(top.scaled(top.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation).save(zoomed));
    // Six sliders of 22 with five gaps of 2 take 142 pixels, so a width of 160 holds them all.
    const QImage sliders = img.copy(QRect(mixer->mapTo(&sheet, QPoint(0, 0)), QSize(160, 112)));
    ASSERT_TRUE(sliders.scaled(sliders.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                    .save(QString(GalleryPath()).replace(".png", "-mixer-x3.png")));
}
