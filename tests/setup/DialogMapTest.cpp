// The dialog base: the dialog map's limits and order, the messages reaching
// the right handlers, and the ways a modal dialog ends.
#include "setup/ApiDialog.h"

#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tcr::setup;

const DialogTemplate kEmptyDialog[] = {{7, 60, 20, DS_SYSMENU, "MS Sans Serif", 8, {}}};
const Module kModule{kEmptyDialog, {}, {}, {}};

class Recorder : public ApiDialog {
public:
    explicit Recorder(bool* destroyed = nullptr) : ApiDialog(&kModule, 7, nullptr), destroyed_(destroyed) {}
    ~Recorder() override
    {
        if (destroyed_)
            *destroyed_ = true;
    }

    std::function<void(Recorder&)> onInit;
    std::vector<std::string> calls;

    LRESULT InitDialog(WPARAM w, LPARAM l) override
    {
        calls.push_back("init " + std::to_string(w) + " " + std::to_string(l));
        if (onInit)
            onInit(*this);
        return 0;
    }
    LRESULT Command(unsigned code, unsigned id, LPARAM control) override
    {
        calls.push_back("command " + std::to_string(code) + " " + std::to_string(id) + " " + std::to_string(control));
        return 0;
    }
    LRESULT DrawItem(WPARAM id, LPARAM item) override
    {
        calls.push_back("draw " + std::to_string(id) + " " + std::to_string(item));
        return 0;
    }
    LRESULT Close() override
    {
        calls.push_back("close");
        return ApiDialog::Close();
    }

private:
    bool* destroyed_;
};

// Stand-ins for windows: the map only compares them.
HWND FakeWindow(int i)
{
    static char windows[512];
    return reinterpret_cast<HWND>(&windows[i]);
}

class DialogMap : public ::testing::Test {
protected:
    void SetUp() override { ResetDialogMap(); }
    void TearDown() override { ResetDialogMap(); }
};

TEST_F(DialogMap, HoldsAtMost255WindowsAndKeepsThemWorking)
{
    Recorder dialog;
    dialog.onInit = [](Recorder& self) {
        // The dialog's own window took the first place when it was bound.
        ASSERT_EQ(LookupDialog(self.hwnd), &self);
        for (int i = 0; i < kDialogMapSize - 1; ++i)
            ASSERT_EQ(LookupDialog(FakeWindow(i)), &self) << i;
        EXPECT_EQ(LookupDialog(FakeWindow(300)), nullptr); // the 256th window
        EXPECT_EQ(LookupDialog(FakeWindow(300)), nullptr); // and it was not bound either
        for (int i = 0; i < kDialogMapSize - 1; ++i)
            ASSERT_EQ(LookupDialog(FakeWindow(i)), &self) << i;
        EXPECT_EQ(LookupDialog(self.hwnd), &self);
        EXPECT_EQ(LookupDialog(nullptr), nullptr);
        // A freed place takes the next window.
        UnbindDialog(FakeWindow(0));
        EXPECT_EQ(LookupDialog(FakeWindow(300)), &self);
        self.CloseDialog();
    };
    EXPECT_EQ(dialog.DoModal(), 0);
    EXPECT_EQ(dialog.hwnd, nullptr);
}

TEST_F(DialogMap, UnbindingTheFirstOfThreeKeepsTheOthers)
{
    // Each dialog opens the next from its start-up; the innermost sees all three.
    Recorder outer, middle, inner;
    HWND outerWindow = nullptr;
    inner.onInit = [&](Recorder& self) {
        EXPECT_EQ(LookupDialog(outer.hwnd), &outer);
        EXPECT_EQ(LookupDialog(middle.hwnd), &middle);
        EXPECT_EQ(LookupDialog(self.hwnd), &self);
        outerWindow = outer.hwnd;
        UnbindDialog(outer.hwnd);
        UnbindDialog(FakeWindow(1)); // not in the map: nothing changes
        EXPECT_EQ(LookupDialog(middle.hwnd), &middle);
        EXPECT_EQ(LookupDialog(self.hwnd), &self);
        self.CloseOk();
    };
    middle.onInit = [&](Recorder& self) {
        EXPECT_EQ(inner.DoModal(), 1);
        self.CloseDialog();
    };
    outer.onInit = [&](Recorder& self) {
        middle.DoModal();
        // Its window left the map, but the object still knows it and closes.
        EXPECT_EQ(self.hwnd, outerWindow);
        self.CloseDialog();
    };
    EXPECT_EQ(outer.DoModal(), 0);
    EXPECT_EQ(outer.hwnd, nullptr);
}

TEST_F(DialogMap, MessagesReachTheirHandlers)
{
    Recorder dialog;
    const struct {
        unsigned message;
        WPARAM wParam;
        LPARAM lParam;
        const char* call; // nullptr: no handler
    } cases[] = {
        {WM_COMMAND, 0x00021234, 99, "command 2 4660 99"},
        {WM_INITDIALOG, 5, 6, "init 5 6"},
        {WM_DRAWITEM, 1004, 77, "draw 1004 77"},
        {WM_CLOSE, 0, 0, "close"},
        {WM_SETFONT, 1, 2, nullptr},
        {0x0200, 3, 4, nullptr},
    };
    for (const auto& c : cases) {
        dialog.calls.clear();
        EXPECT_EQ(dialog.Dispatch(nullptr, c.message, c.wParam, c.lParam), 0);
        EXPECT_EQ(dialog.calls, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{}) << c.message;
    }
}

TEST_F(DialogMap, ClosingAClosedDialogDoesNothing)
{
    Recorder dialog;
    dialog.CloseDialog();
    dialog.CloseOk();
    EXPECT_EQ(dialog.hwnd, nullptr);
    EXPECT_EQ(dialog.SendItemMessage(1, BM_GETCHECK, 0, 0), 0);

    bool destroyed = false;
    std::unique_ptr<ApiDialog> base = std::make_unique<Recorder>(&destroyed);
    base.reset();
    EXPECT_TRUE(destroyed); // through the base class

    ApiDialog missing(&kModule, 8, nullptr);
    EXPECT_EQ(missing.DoModal(), -1);
}

TEST_F(DialogMap, RunningDialogEndsThroughItsHandlers)
{
    // The close box goes through Close, whose default closes with 0.
    Recorder closed;
    closed.onInit = [](Recorder& self) { QTimer::singleShot(0, self.hwnd, [&self] { self.hwnd->close(); }); };
    EXPECT_EQ(closed.DoModal(), 0);
    EXPECT_EQ(closed.calls, (std::vector<std::string>{"init 0 0", "close"}));

    Recorder ok;
    ok.onInit = [](Recorder& self) { QTimer::singleShot(0, self.hwnd, [&self] { self.CloseOk(); }); };
    EXPECT_EQ(ok.DoModal(), 1);
    EXPECT_EQ(ok.hwnd, nullptr);
}

} // namespace
