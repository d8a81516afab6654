// Shared set-up of the dialog tests: message boxes and file dialogs
// answered and recorded, and small catalogues.
#pragma once

#include "catalogue/MidiFile.h"
#include "platform/core/MessageBox.h"
#include "platform/qt/QtFileDialogService.h"

#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace tcr::test {

// A derived test sets the answers, runs its dialog and then reads what was recorded. One that
// overrides SetUp or TearDown has to call these, or the handlers are not installed or removed.
class DialogTest : public ::testing::Test {
protected:
    std::vector<MessageBoxCall> boxes;
    // Read when a box opens, so a test can change it between two boxes. It answers yes/no boxes;
    // other boxes get IDOK.
    int boxAnswer = IDYES;
    std::vector<FileDialogRequest> fileDialogs;
    std::optional<QString> fileAnswer; // nothing = cancel

    void SetUp() override
    {
        SetMessageBoxHandler([this](const MessageBoxCall& c) {
            boxes.push_back(c);
            // The low four bits of the flags name the set of buttons. Masking them keeps an icon
            // flag such as MB_ICONQUESTION from hiding MB_YESNO.
            return (c.flags & 0xF) == MB_YESNO ? boxAnswer : IDOK;
        });
        SetFileDialogHandler([this](const FileDialogRequest& r) {
            fileDialogs.push_back(r);
            return fileAnswer;
        });
    }
    void TearDown() override
    {
        // The handlers hold a pointer to this fixture, which is destroyed after the test, so they
        // may not stay installed.
        SetMessageBoxHandler(nullptr);
        SetFileDialogHandler(nullptr);
    }

    // Runs Act once the event loop of a modal dialog has started.
    static void Soon(QWidget* w, std::function<void()> act) { QTimer::singleShot(0, w, std::move(act)); }

    static std::unique_ptr<TMidiFile> Record(const std::string& path, const std::string& name,
                                             const char* artist = "", const char* title = "", int size = 1)
    {
        auto m = std::make_unique<TMidiFile>();
        m->Init();
        m->Path = path;
        m->Name = name;
        m->Artist = artist;
        m->Title = title;
        m->Size = size;
        return m;
    }

    static std::vector<std::string> Paths(const std::vector<TMidiFile*>& found)
    {
        std::vector<std::string> out;
        for (const TMidiFile* r : found)
            out.push_back(r->Path);
        return out;
    }
};

} // namespace tcr::test
