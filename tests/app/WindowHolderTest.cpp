// The window holder: each window made on first use, kept, and destroyed
// last-made first.
#include "app/WindowHolder.h"

#include <QDialog>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tcr::test {
namespace {

std::vector<std::string> gone;

struct ScanDlg : QDialog {
    ~ScanDlg() override { gone.push_back("ScanDlg"); }
};
struct PropDlg : QDialog {
    ~PropDlg() override { gone.push_back("PropDlg"); }
};
struct FindDlg : QDialog {
    ~FindDlg() override { gone.push_back("FindDlg"); }
};

TEST(WindowHolder, MakesEachWindowOnFirstUseAndDestroysThemLastMadeFirst)
{
    gone.clear();
    int made = 0;
    auto makeScan = [&] {
        ++made;
        return std::make_unique<ScanDlg>();
    };
    {
        TWindowHolder holder;
        EXPECT_EQ(holder.Find<ScanDlg>(), nullptr);
        ScanDlg& scan = holder.Get<ScanDlg>(makeScan);
        EXPECT_EQ(&holder.Get<ScanDlg>(makeScan), &scan); // kept
        EXPECT_EQ(made, 1);
        holder.Get<PropDlg>([] { return std::make_unique<PropDlg>(); });
        FindDlg& find = holder.Get<FindDlg>([] { return std::make_unique<FindDlg>(); });
        EXPECT_EQ(holder.Find<ScanDlg>(), &scan);
        // A window that Qt deleted itself is not deleted again, and is made
        // anew on its next use.
        delete &find;
        EXPECT_EQ(holder.Find<FindDlg>(), nullptr);
        gone.clear();
    }
    EXPECT_EQ(gone, (std::vector<std::string>{"PropDlg", "ScanDlg"}));
}

} // namespace
} // namespace tcr::test
