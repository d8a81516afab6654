// What the wizard's tests share: a temporary home and menu folder, message
// boxes and the folder browser answered by the test, raw data of the test's
// own making, and running the wizard with a script of clicks.
#pragma once

#include "setup/SetupDialog.h"
#include "setup/SetupFiles.h"
#include "setup/SetupResources.h"
#include "setup/Shell.h"

#include "tests/support/TempDir.h"

#include <QComboBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tcr::test {

using namespace tcr::setup;

// The settings text with the shipped values, changed or extended by the
// given keys ("" removes a key).
inline std::string SetupIni(const std::map<std::string, std::string>& defaults = {},
                            const std::map<std::string, std::string>& files = {})
{
    std::map<std::string, std::string> d = {
        {"destpath", "~/"},
        {"apppath", "Tunecrate95"},
        {"appname", "Tunecrate 95"},
        {"groupname", "Tunecrate 95"},
        {"shortcutfile", "tunecrate95.desktop"},
        {"shortcutexe", "tcr95"},
        {"version", "2.07"},
    };
    std::map<std::string, std::string> f = {{"numfiles", "2"}, {"filename0", "tcr95"}, {"filename1", "readme.txt"}};
    for (const auto& [k, v] : defaults)
        d[k] = v;
    for (const auto& [k, v] : files)
        f[k] = v;
    std::string text = "[DEFAULTS]\r\n";
    for (const auto& [k, v] : d) {
        if (!v.empty())
            text += k + "=" + v + "\r\n";
    }
    text += "[FILES]\r\n";
    for (const auto& [k, v] : f) {
        if (!v.empty())
            text += k + "=" + v + "\r\n";
    }
    return text;
}

// A module with the installer's dialog, picture and icon, and raw data of
// the test's making (nullopt: a resource that holds no data).
class TestModule {
public:
    TestModule(std::string ini, std::vector<std::pair<std::uint16_t, std::optional<std::string>>> files)
        : ini_(std::move(ini)), files_(std::move(files))
    {
        table_.push_back({RC_SETUPINI, reinterpret_cast<const unsigned char*>(ini_.data()), ini_.size()});
        for (const auto& [id, data] : files_) {
            table_.push_back({id, data ? reinterpret_cast<const unsigned char*>(data->data()) : nullptr,
                              data ? data->size() : 0});
        }
        const Module& real = *SetupModule();
        module_ = Module{real.dialogs, table_, real.bitmaps, real.icons};
    }
    // The table points into the texts, so the module stays where it was made.
    TestModule(const TestModule&) = delete;
    TestModule& operator=(const TestModule&) = delete;
    // The shipped program of the test payload: an ELF header and a little more.
    static std::string Program() { return std::string("\x7f" "ELF\x02\x01\x01", 7) + std::string(3000, '\x90'); }
    HINSTANCE module() const { return &module_; }

private:
    std::string ini_;
    std::vector<std::pair<std::uint16_t, std::optional<std::string>>> files_;
    std::vector<RawResource> table_;
    Module module_{};
};

// The usual test payload: a program and a read-me.
inline TestModule PlainPayload(const std::string& ini = SetupIni())
{
    return TestModule(ini, {{100, TestModule::Program()}, {101, std::string("Read me.\r\n")}});
}

class SetupWizardTest : public ::testing::Test {
protected:
    TempDir home;
    std::string dataHome;
    std::vector<MessageBoxCall> boxes;
    std::deque<int> answers; // answers of the coming boxes; IDOK or IDNO when none is left
    std::vector<BrowseInfo> browses;
    std::function<std::optional<std::string>(const BrowseInfo&)> browse;

    void SetUp() override
    {
        dataHome = home / ".local/share";
        Keep("HOME", home.path());
        Keep("XDG_DATA_HOME", dataHome);
        ResetDialogMap();
        oldBoxes_ = SetMessageBoxHandler([this](const MessageBoxCall& call) {
            boxes.push_back(call);
            if (!answers.empty()) {
                const int answer = answers.front();
                answers.pop_front();
                return answer;
            }
            return (call.flags & 0xF) == MB_YESNO ? int(IDNO) : int(IDOK);
        });
        oldBrowse_ = SetBrowseHandler([this](const BrowseInfo& info) -> std::optional<std::string> {
            browses.push_back(info);
            return browse ? browse(info) : std::nullopt;
        });
    }

    void TearDown() override
    {
        SetMessageBoxHandler(std::move(oldBoxes_));
        SetBrowseHandler(std::move(oldBrowse_));
        for (auto it = env_.rbegin(); it != env_.rend(); ++it)
            it->second ? ::setenv(it->first.c_str(), it->second->c_str(), 1) : ::unsetenv(it->first.c_str());
    }

    // Sets an environment variable until the test ends.
    void Keep(const std::string& name, const std::string& value)
    {
        const char* old = std::getenv(name.c_str());
        env_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    // Runs the wizard; the script runs once its window is up, and a wizard
    // the script leaves open is closed then.
    static void Run(TSetupDialog& wizard, const std::function<void()>& script)
    {
        QTimer::singleShot(0, [&] {
            script();
            wizard.CloseDialog();
        });
        wizard.DoModal();
    }

    static QWidget* Item(TSetupDialog& wizard, int id) { return GetDlgItem(wizard.hwnd, id); }
    static std::string Text(TSetupDialog& wizard, int id) { return GetWindowText(Item(wizard, id)); }
    static void Click(TSetupDialog& wizard, int id)
    {
        QWidget* w = Item(wizard, id);
        ASSERT_TRUE(w) << id;
        // Near the left edge: a check box takes clicks on its box and text only.
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(6, w->height() / 2));
    }
    static void SetGroup(TSetupDialog& wizard, const std::string& text)
    {
        auto* combo = dynamic_cast<QComboBox*>(Item(wizard, IDC_GROUP));
        ASSERT_TRUE(combo);
        combo->setEditText(QString::fromStdString(text));
    }
    // Next up to the ready page.
    static void ToReadyPage(TSetupDialog& wizard)
    {
        for (int i = 0; i < 3; ++i)
            Click(wizard, IDC_NEXT);
    }

    std::string InstallFolder() const { return home / "Tunecrate95"; }
    std::string GroupFolder() const { return dataHome + "/applications/Tunecrate 95"; }

private:
    MessageBoxHandler oldBoxes_;
    BrowseHandler oldBrowse_;
    std::vector<std::pair<std::string, std::optional<std::string>>> env_;
};

} // namespace tcr::test
