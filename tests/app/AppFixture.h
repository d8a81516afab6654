// Shared set-up of the program's tests: settings and program folders in
// temporary folders, message boxes and file dialogs answered and recorded,
// small catalogues written as database files.
#pragma once

#include "app/MainTunecrate.h"
#include "catalogue/Database.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageBox.h"
#include "platform/core/StringList.h"
#include "platform/midi/MidiDevices.h"
#include "platform/qt/QtFileDialogService.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tcr::test {

// Gives each program test its own folders and the means to look at the results. SetUp points
// settings and program files at temporary folders and installs handlers that record message boxes
// and file dialogs; Start then builds the main window there, so SetUp has to run first.
// WriteDatabase turns plain song rows into a database file that such a start can open. Tests then
// compare recorded boxes, row names, file bytes or settings read back as nested maps.
struct Song {
    const char* path;
    const char* name;
    const char* artist;
    const char* title;
    const char* maker;
    const char* comment;
    int size;
    // In seconds; -1 stands for a length that is not known.
    int length;
    int flags;
};

class AppTest : public ::testing::Test {
protected:
    QTemporaryDir config, program;
    std::vector<MessageBoxCall> boxes;
    // The low four bits of the flags hold the button set, the higher ones the icon: 0x24, a
    // question with Yes and No, leaves 4 and is answered IDYES. A test may assign another function
    // at any time, since the installed handler looks this member up on each call.
    std::function<int(const MessageBoxCall&)> answerBox = [](const MessageBoxCall& c) {
        return (c.flags & 0xF) == MB_YESNO ? IDYES : IDOK;
    };
    std::vector<FileDialogRequest> dialogs;
    std::optional<QString> dialogAnswer; // nothing = cancel

    void SetUp() override
    {
        // Set before Start builds a window, so that the settings file is the one IniPath names.
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        UseTestMidiDevices(true); // no sound system, no sequencer
        ProgramDir = program.path() + "/";
        SetMessageBoxHandler([this](const MessageBoxCall& c) {
            boxes.push_back(c);
            return answerBox(c);
        });
        SetFileDialogHandler([this](const FileDialogRequest& r) {
            dialogs.push_back(r);
            return dialogAnswer;
        });
    }
    void TearDown() override
    {
        // Both handlers captured this fixture, so they must go before it is destroyed.
        SetMessageBoxHandler(nullptr);
        SetFileDialogHandler(nullptr);
        UseTestMidiDevices(false);
    }

    std::string IniPath() const { return (config.path() + "/tcr95.ini").toStdString(); }
    std::string ProgramFile(const char* name) const { return (program.path() + "/" + name).toStdString(); }

    // Created and shown, as the message loop would show it.
    std::unique_ptr<TMainTunecrate> Start(const QStringList& args = {}, TAboutDlg* splash = nullptr)
    {
        auto w = std::make_unique<TMainTunecrate>(args, splash);
        w->show();
        // Runs the pending show, layout and paint events, so that tests meet a window that is
        // already up.
        QApplication::processEvents();
        return w;
    }

    static void WriteDatabase(const std::string& file, const std::vector<Song>& songs)
    {
        TMidiFileList list;
        for (const Song& s : songs) {
            auto r = std::make_unique<TMidiFile>();
            r->Init();
            r->Path = s.path;
            r->Name = s.name;
            r->Artist = s.artist;
            r->Title = s.title;
            r->Maker = s.maker;
            r->Comment = s.comment;
            r->Size = s.size;
            r->Length = s.length;
            r->Flags = static_cast<std::uint8_t>(s.flags);
            list.push_back(std::move(r));
        }
        // ASSERT leaves only this function: after a failed save the calling test goes on, though
        // marked as failed.
        ASSERT_TRUE(SaveDatabase(file, list, '"', '\t'));
    }

    static QByteArray ReadFile(const std::string& file)
    {
        QFile f(QString::fromStdString(file));
        // A file that cannot be opened gives the same empty result as an empty file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static std::vector<std::string> Names(const std::vector<TMidiFile*>& rows)
    {
        std::vector<std::string> out;
        for (const TMidiFile* r : rows)
            out.push_back(r->Name);
        return out;
    }

    bool SawBox(const std::string& caption) const
    {
        for (const auto& b : boxes)
            if (b.caption == caption)
                return true;
        return false;
    }
};

// A small catalogue that covers every selector rule.
inline const std::vector<Song>& SmallCatalogue()
{
    // Tests rely on the order and on pairs that differ only in case (artist, maker, folder), as
    // well as on three equal sizes; changing a row changes expected lists elsewhere.
    static const std::vector<Song> songs = {
        {"/music/pop", "abba.mid", "ABBA", "Waterloo", "Cakewalk", "Live in Brighton", 100000, 165, 0x04},
        {"/music/pop", "cher.mid", "Cher", "Believe", "cakewalk", "", 100000, 238, 0x08},
        {"/music/Pop", "abba2.kar", "abba", "SOS", "", "LIVE recording", 100000, 200, 0x01},
        {"/music/rock", "queen.mid", "", "Bohemian Rhapsody", "Cakewalk", "live", 40000, -1, 0x02},
        {"/music/rock", "unknown.mid", "", "", "", "", 1234, 125, 0x10},
        {"/music/rock", "plain.mid", "Zappa", "Peaches", "Voyetra", "studio", 7, 61, 0x00},
    };
    return songs;
}

// A settings file as sections of keys and their values.
using Section = std::map<std::string, std::string>;
using IniKeys = std::map<std::string, Section>;

inline IniKeys ReadIni(const std::string& file)
{
    TIniFile ini(file);
    IniKeys out;
    TStringList sections, keys;
    ini.ReadSections(sections);
    for (int i = 0; i < sections.Count(); ++i) {
        ini.ReadSection(sections[i], keys);
        // A section without keys leaves no entry, because the map makes one only when a key is
        // stored.
        for (int k = 0; k < keys.Count(); ++k)
            out[sections[i]][keys[k]] = ini.ReadString(sections[i], keys[k], "");
    }
    return out;
}

} // namespace tcr::test
