// Whole installations: the real payload installed byte for byte with its
// modes and a menu entry that starts the installed program, reinstalling
// over an older copy, and each failure reported with its phrase.
#include "tests/setup/DesktopEntry.h"
#include "tests/setup/WizardFixture.h"

#include "setup/Inifile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <filesystem>
#include <sys/stat.h>

namespace {

using namespace tcr::test;

// Copies by size, not up to a zero byte, so binary programs come through whole. Callers check that
// the resource has data first.
std::string Data(const RawResource& r)
{
    return std::string(reinterpret_cast<const char*>(r.data), r.size);
}

// The whole text expected in the error box. The phrase completes "Setup was unable to", and the
// tests compare every character, tabs and line breaks included.
std::string ErrorText(const std::string& phrase)
{
    return "Setup was unable to " + phrase +
           ".\n\nTo solve this problem check the following:\n1.\tIs the integrity of the distribute archive "
           "valid?\n2.\tDoes the destination folder exists, and if so\n  \tdoes it contain readonly files?\n3.\tReboot "
           "your system.\n4.\tRestart this Setup.\n";
}

// Runs a program and gives its exit status and what it printed.
int RunProgram(const QString& program, const QStringList& args, std::string* output = nullptr)
{
    QProcess p;
    // What the program writes to its error stream lands in the output as well.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // This is also false when the program could not be started, so -1 covers a missing tool, a run
    // of over 30 seconds and, below, a crash.
    if (!p.waitForFinished(30000))
        return -1;
    if (output)
        *output = p.readAll().toStdString();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// InstallWith drives one whole installation; Succeeded and Failure then judge it by the recorded
// message boxes. Both demand exactly one box, so a test that installs several times must clear
// boxes between the runs.
class SetupInstall : public SetupWizardTest {
protected:
    // Clicks through the wizard and finishes; true when it closed.
    bool InstallWith(HINSTANCE module, const std::function<void(TSetupDialog&)>& onGroupPage = {})
    {
        TSetupDialog wizard(module, IDD_SETUP, nullptr);
        bool closed = false;
        Run(wizard, [&] {
            Click(wizard, IDC_NEXT);
            Click(wizard, IDC_NEXT);
            // Two clicks on Next have led to the group page. The hook runs before the clicks that
            // leave it, so what it changes there counts for the installation.
            if (onGroupPage)
                onGroupPage(wizard);
            Click(wizard, IDC_NEXT);
            Click(wizard, IDC_NEXT); // Finish
            // A wizard that has ended has no window any more. This is read right after the last
            // click, so a wizard that stays open gives false.
            closed = wizard.hwnd == nullptr;
        });
        return closed;
    }
    bool Succeeded() const
    {
        return boxes.size() == 1 && boxes[0].caption == "Setup Completed..." &&
               boxes[0].text == "Tunecrate 95 is successfully installed on your system." &&
               boxes[0].flags == (MB_OK | MB_ICONINFORMATION);
    }
    std::string Failure() const
    {
        // The substitute text equals no ErrorText, so a missing, second or wrongly titled box
        // shows up as a plain mismatch in the caller's comparison.
        if (boxes.size() != 1 || boxes[0].caption != "Setup Error..." || boxes[0].flags != (MB_OK | MB_ICONSTOP))
            return "(no single error box)";
        return boxes[0].text;
    }
};

// Follows the settings text of the real payload: the file with id RC_FIRSTFILE + i is installed
// under the value of the key "filename" + i. The resources are the reference for contents, and the
// menu entry is then read back and its command started.
TEST_F(SetupInstall, RealPayloadInstallsByteForByteAndItsMenuEntryStartsTheProgram)
{
    HINSTANCE module = SetupModule();
    const RawResource* iniData = FindRawResource(module, RC_SETUPINI);
    ASSERT_TRUE(iniData && iniData->data);
    const std::string iniText = Data(*iniData);
    // Every line of the built settings text ends in CR LF.
    for (std::size_t i = iniText.find('\n'); i != std::string::npos; i = iniText.find('\n', i + 1))
        ASSERT_TRUE(i > 0 && iniText[i - 1] == '\r') << i;
    // The loop above looks only at line feeds that exist, so it would not notice a last line
    // without an end.
    ASSERT_EQ(iniText.substr(iniText.size() - 2), "\r\n");
    TInifile ini(iniText.data(), iniText.size());
    const int numfiles = std::atoi(ini.ReadString("FILES", "numfiles", "0"));
    ASSERT_GE(numfiles, 4);
    // The count must cover the whole payload: with numfiles 4 the ids RC_FIRSTFILE + 0 to + 3 are
    // in use, and + 4 must be free.
    ASSERT_FALSE(FindRawResource(module, std::uint16_t(RC_FIRSTFILE + numfiles)));

    ASSERT_TRUE(InstallWith(module));
    ASSERT_TRUE(Succeeded()) << (boxes.empty() ? "" : boxes[0].text);

    // Without this variable the comparison with the built files is left out; the one with the
    // resources is still made.
    const std::string bin = std::getenv("TCR95_BIN_DIR") ? std::getenv("TCR95_BIN_DIR") : "";
    std::vector<std::string> names;
    for (int i = 0; i < numfiles; ++i) {
        const RawResource* r = FindRawResource(module, std::uint16_t(RC_FIRSTFILE + i));
        ASSERT_TRUE(r && r->data) << i;
        const std::string key = "filename" + std::to_string(i);
        const std::string name = ini.ReadString("FILES", key.c_str(), "");
        const std::string path = InstallFolder() + "/" + name;
        names.push_back(name);
        EXPECT_TRUE(ReadAll(path) == Data(*r)) << name;
        // The expected mode goes by name: the program and the shared libraries are executable, all
        // else is 0644. A shipped script that is to be executable would have to be added here.
        const bool program = name == "tcr95" || name.ends_with(".so");
        EXPECT_EQ(ModeOf(path), program ? 0755u : 0644u) << name;
        if (program && !bin.empty()) {
            EXPECT_TRUE(ReadAll(path) == ReadAll(bin + "/" + name)) << name << " differs from the built one";
        }
    }
    for (const char* shipped : {"tcr95", "libmidihook.so", "tcr95.png", "readme.txt"})
        EXPECT_NE(std::find(names.begin(), names.end(), shipped), names.end()) << shipped;
    const char* source = std::getenv("TCR95_TEST_SOURCE_DIR");
    // The help page is demanded only when the source tree has it, so a tree without that page
    // still passes.
    if (source && std::filesystem::exists(std::string(source) + "/resources/help/tunecrate.html")) {
        EXPECT_NE(std::find(names.begin(), names.end(), "tunecrate.html"), names.end());
    }

    // The menu entry: valid, and its Exec starts the installed program,
    // which finds the installed library beside itself.
    const std::string link = GroupFolder() + "/tunecrate95.desktop";
    std::string report;
    EXPECT_EQ(RunProgram("desktop-file-validate", {QString::fromStdString(link)}, &report), 0) << report;
    // The validator can print warnings and still exit with 0, so its output has to be empty too.
    EXPECT_EQ(report, "");
    auto keys = DesktopKeys(ReadAll(link));
    EXPECT_EQ(keys["Name"], "Tunecrate 95");
    EXPECT_EQ(keys["Path"], InstallFolder());
    EXPECT_EQ(keys["Icon"], InstallFolder() + "/tcr95.png");
    const auto args = ExecArguments(keys["Exec"]);
    // ExecArguments gives nothing for broken quoting and an empty list for an empty value; front()
    // below needs at least one argument.
    ASSERT_TRUE(args && !args->empty());
    EXPECT_EQ(args->front(), InstallFolder() + "/tcr95");

    const QString temp = QString::fromStdString(home / "tmp");
    QDir().mkpath(temp);
    // Mode 0700: a runtime folder has to belong to its owner alone, and Qt complains about wider
    // permissions.
    QFile::setPermissions(temp, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A library path inherited from the test run could supply libmidihook.so from another folder
    // and hide that the installed program does not find its own copy.
    env.remove("LD_LIBRARY_PATH");
    // Home and configuration point into the test's folder, so the started program does not pick up
    // the settings of the user running the tests.
    env.insert("HOME", QString::fromStdString(home.path()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(home / ".config"));
    env.insert("XDG_RUNTIME_DIR", temp); // its own single-instance lock and socket
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(QString::fromStdString(keys["Path"]));
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList rest;
    for (std::size_t i = 1; i < args->size(); ++i)
        rest << QString::fromStdString((*args)[i]);
    program.start(QString::fromStdString(args->front()), rest);
    ASSERT_TRUE(program.waitForStarted(10000));
    // It listens for a second copy once its main window exists.
    bool listening = false;
    // Waits up to 600 times 50 ms, about 30 seconds, and gives up at once when the program has
    // ended.
    for (int i = 0; i < 600 && !listening && program.state() == QProcess::Running; ++i) {
        // Qt lists sockets only when the System filter is set; with the usual file filter the list
        // would stay empty.
        listening = !QDir(temp).entryList({"TMainTunecrate-*.socket"}, QDir::System).isEmpty();
        if (!listening)
            QThread::msleep(50);
    }
    EXPECT_TRUE(listening) << "the installed program did not come up";
    // Lists the files mapped into the running process, so it must be read before the kill. The
    // full path tells the installed library from another one of the same name.
    const std::string maps = ReadAll("/proc/" + std::to_string(program.processId()) + "/maps");
    EXPECT_NE(maps.find(InstallFolder() + "/libmidihook.so"), std::string::npos);
    program.kill();
    // Waits for the end, so that the QProcess object is not destroyed while its program still
    // runs.
    program.waitForFinished(5000);
}

TEST_F(SetupInstall, ReinstallReplacesTheOldFilesAndKeepsAnExistingGroup)
{
    std::filesystem::create_directories(InstallFolder());
    // The old text is longer than the 10 bytes of the new one, so writing over it without cutting
    // it off would leave a visible tail.
    WriteAll(InstallFolder() + "/readme.txt", "an older read-me, longer than the new one");
    ::chmod((InstallFolder() + "/readme.txt").c_str(), 0600);
    std::filesystem::create_directories(GroupFolder());
    WriteAll(GroupFolder() + "/other.desktop", "kept");

    TestModule payload = PlainPayload();
    ASSERT_TRUE(InstallWith(payload.module()));
    ASSERT_TRUE(Succeeded()) << Failure();
    EXPECT_EQ(ReadAll(InstallFolder() + "/readme.txt"), "Read me.\r\n");
    // The old file had mode 0600, so this also shows that the mode is not carried over from the
    // file being replaced.
    EXPECT_EQ(ModeOf(InstallFolder() + "/readme.txt"), 0644u);
    EXPECT_EQ(ReadAll(InstallFolder() + "/tcr95"), TestModule::Program());
    EXPECT_EQ(ReadAll(GroupFolder() + "/other.desktop"), "kept");
    EXPECT_TRUE(std::filesystem::exists(GroupFolder() + "/tunecrate95.desktop"));
    // Nothing but the shipped files lands in the folder.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(InstallFolder()))
        names.push_back(e.path().filename().string());
    // A directory iterator gives its entries in no particular order.
    std::sort(names.begin(), names.end());
    // The exact list also catches temporary files left behind by the replacing.
    EXPECT_EQ(names, (std::vector<std::string>{"readme.txt", "tcr95"}));
}

TEST_F(SetupInstall, UntickedBoxMakesNoGroupAndAMissingKeyNamesTheFile)
{
    // No filename1 key: that file is named after the key.
    TestModule payload = PlainPayload(SetupIni({}, {{"filename1", ""}}));
    ASSERT_TRUE(InstallWith(payload.module(), [&](TSetupDialog& wizard) {
        SetGroup(wizard, ""); // not looked at once the box is unticked
        Click(wizard, IDC_SHORTCUT);
    }));
    ASSERT_TRUE(Succeeded()) << Failure();
    // The second file is there under the name of its key, with its contents unchanged.
    EXPECT_EQ(ReadAll(InstallFolder() + "/filename1"), "Read me.\r\n");
    // Not even the applications folder is made when no shortcut is wanted.
    EXPECT_FALSE(std::filesystem::exists(dataHome + "/applications"));
}

// Each case spoils one stage of the installation, and the phrase in the error box must name that
// stage.
TEST_F(SetupInstall, EachFailureIsReportedWithItsPhrase)
{
    using Files = std::vector<std::pair<std::uint16_t, std::optional<std::string>>>;
    // The first file has id 100 and the second 101. An id paired with nullopt, as in one case
    // below, is a resource that exists but has no data.
    const Files plain = {{100, TestModule::Program()}, {101, std::string("Read me.\r\n")}};
    struct Case {
        const char* what;
        std::map<std::string, std::string> defaults;
        std::map<std::string, std::string> files;
        Files payload;
        std::function<void()> prepare;
        const char* phrase;
    };
    // An ordinary file: no folder can be created beneath it, which makes the first case fail.
    const std::string blocked = home / "a-file";
    // The two maps change single settings of an otherwise valid text, and prepare, where given,
    // puts an obstacle in place. A case should spoil only one thing, because the first failing
    // stage decides the phrase.
    const Case cases[] = {
        {"destination under a file", {{"destpath", blocked + "/"}}, {}, plain, {},
         "create the destination directory"},
        {"destination folder named ..", {{"apppath", ".."}}, {}, plain, {}, "create the destination directory"},
        {"resource without data", {}, {}, {{100, TestModule::Program()}, {101, std::nullopt}}, {},
         "extract one or more files from itself"},
        {"file name leaving the folder", {}, {{"filename1", "../escaped"}}, plain, {},
         "extract one or more files from itself"},
        {"a folder where a file goes", {}, {}, plain,
         [this] { std::filesystem::create_directories(InstallFolder() + "/readme.txt"); },
         "open file for writing"},
        {"shortcut name leaving the group", {{"shortcutfile", "../x.desktop"}}, {}, plain, {}, "create the shortcut"},
        {"a folder where the shortcut goes", {}, {}, plain,
         [this] {
             // A folder holds the entry's name, and a file cannot take the place of a folder.
             std::filesystem::create_directories(GroupFolder() + "/tunecrate95.desktop");
         },
         "create the shortcut"},
        {"application name no entry can hold", {{"appname", "Tune\x01" "crate"}}, {}, plain, {},
         "create the shortcut"},
    };
    for (const Case& c : cases) {
        // Each pass starts afresh. The folder left in place of readme.txt by one case would
        // otherwise make the next ones fail at the wrong stage, and a box kept from an earlier
        // pass would break the count in Failure.
        std::filesystem::remove_all(InstallFolder());
        std::filesystem::remove_all(dataHome);
        WriteAll(blocked, "not a folder");
        boxes.clear();
        ResetDialogMap();
        // Comes after the clearing above, which would remove the obstacle again.
        if (c.prepare)
            c.prepare();
        TestModule payload(SetupIni(c.defaults, c.files), c.payload);
        EXPECT_TRUE(InstallWith(payload.module())) << c.what; // the wizard closes after the report
        EXPECT_EQ(Failure(), ErrorText(c.phrase)) << c.what;
    }
    // Nothing is written outside the chosen folders, and nothing is rolled back.
    EXPECT_FALSE(std::filesystem::exists(home / "escaped"));
    EXPECT_FALSE(std::filesystem::exists(dataHome + "/applications/x.desktop"));
}

TEST_F(SetupInstall, PayloadWithAGapKeepsTheFilesBeforeIt)
{
    // The settings announce three files, but id 101 is absent. File 0 is written, file 1 stops the
    // installation, and file 2 is not reached although its data is there.
    TestModule payload(SetupIni({}, {{"numfiles", "3"}, {"filename2", "third"}}),
                       {{100, TestModule::Program()}, {102, std::string("third")}});
    ASSERT_TRUE(InstallWith(payload.module()));
    EXPECT_EQ(Failure(), ErrorText("find one or more file in itself"));
    EXPECT_EQ(ReadAll(InstallFolder() + "/tcr95"), TestModule::Program());
    EXPECT_FALSE(std::filesystem::exists(InstallFolder() + "/third"));
    EXPECT_FALSE(std::filesystem::exists(GroupFolder())); // the failure ends the installation
}

} // namespace
