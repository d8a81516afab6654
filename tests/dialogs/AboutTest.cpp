// The about box on its own, with nothing of the main window: it takes what
// it needs from its host.
#include "dialogs/about.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <vector>

namespace tcr::test {
namespace {

TEST(AboutBox, KeepsTheHostsMainWindowDisabledWhileItIsUp)
{
    std::vector<bool> enabled;
    TAboutHost host;
    host.EnableMainWindow = [&](bool on) { enabled.push_back(on); };
    host.BuildDate = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
    TAboutDlg about(host);
    EXPECT_FALSE(about.Logo.isNull()); // the dialogs' own picture
    EXPECT_EQ(about.Label2->text().toStdString(), "Tunecrate95 V2.07");
    // The title in red over its black shadow, 16 pixels high, bold italic.
    for (QLabel* title : {about.Label2, about.Label3}) {
        EXPECT_EQ(title->font().pixelSize(), 16);
        EXPECT_TRUE(title->font().bold() && title->font().italic());
    }
    EXPECT_EQ(about.Label3->pos() - about.Label2->pos(), QPoint(1, 1));
    about.show();
    QApplication::processEvents();
    EXPECT_EQ(about.labFileDate->text().toStdString(), "Build: 060524 070809 ");
    about.Button1->click();
    EXPECT_EQ(enabled, (std::vector<bool>{false, true}));
}

} // namespace
} // namespace tcr::test
