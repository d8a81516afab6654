// Renders every control at its typical size side by side into
// build/controls-gallery.png, for a person to look at. The test asserts only
// that each control drew something.
#include "controls/SlidePan.h"
#include "controls/Timeslid.h"
#include "controls/dragpan.h"

#include "tests/controls/ControlTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QSet>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace tcr;
using namespace tcr::test;

namespace {

// Puts each pixel's colour into a set, so equal pixels count once: an image filled with one colour
// gives 1, and an image without pixels gives 0.
int DistinctColours(const QImage& img)
{
    QSet<QRgb> colours;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            colours.insert(img.pixel(x, y));
    return colours.size();
}

// cleanPath folds the ".." textually, without looking at the disk:
// /x/build/bin/../controls-gallery.png becomes /x/build/controls-gallery.png.
QString GalleryPath()
{
    // The test programs live in build/bin.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../controls-gallery.png");
}

} // namespace

TEST(Gallery, EveryControlDrawsSomething)
{
    QWidget sheet;
    sheet.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&sheet);
    // Title and widget of each item, kept for the checks at the end. The pointers own nothing: the
    // widgets are children of the sheet and live as long as it does.
    std::vector<std::pair<QString, QWidget*>> items;
    auto add = [&](const QString& title, QWidget* w, QSize size) {
        auto* caption = new QLabel(title, &sheet);
        column->addWidget(caption);
        // The layout may not stretch or shrink a widget of fixed size, so each control is drawn at
        // the size its title names, whatever the width of the column.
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
    // Keeps a gap of 14 pixels to the left of the slider and 2 to the right: in a panel 340 wide
    // it runs from x 14 for 324 pixels and ends at 338.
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

    column->addStretch();
    sheet.resize(360, 10);
    // Replaces the token height of 10 by what the filled column asks for, so it has to come after
    // the last item is added.
    sheet.adjustSize();
    ShowAndWait(&sheet);
    bars->setFocus();
    // The result is not looked at: where the window gets no focus, the bar ruler is drawn without
    // it and the test goes on.
    WaitFor([&] { return bars->hasFocus(); }, 1000);

    for (auto& [title, w] : items) {
        SCOPED_TRACE(title.toStdString());
        // At least three colours are asked for. A blank control has one, and a plain face with a
        // frame in a single colour has two, so neither would pass.
        EXPECT_GT(DistinctColours(Grab(w)), 2);
    }
    const QImage img = Grab(&sheet);
    ASSERT_TRUE(img.save(GalleryPath()));
}
