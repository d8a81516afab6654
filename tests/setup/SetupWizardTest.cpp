// The wizard's pages driven by clicks: what each page shows, the group
// check when page 2 is left, Cancel and its question, the folder browser,
// the menu group list and the picture.
#include "tests/setup/WizardFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <filesystem>

namespace {

using namespace tcr::test;

// Drives the setup wizard through its real window and checks what the user would see. A test
// builds a payload module, constructs the dialog over it and hands a script to Run, which starts
// the script from a zero timer inside DoModal and closes the dialog when the script ends. Widgets
// are therefore read inside the script, and whatever is judged afterwards is copied into locals
// first. Message boxes and folder browsing go to the fixture's handlers, which log each call and
// supply the answer. The payload is declared before the wizard because module() returns a pointer
// into it.
TEST_F(SetupWizardTest, PagesShowTheirControlsAndTexts)
{
    TestModule payload = PlainPayload();
    TSetupDialog wizard(payload.module(), IDD_SETUP, nullptr);
    struct PageView {
        const char* textStart;
        bool note, folder, browse, shortcut, group, back;
        const char* next;
    };
    // Indexed by wizard.Page, so the order of the rows is the order of the pages.
    const PageView pages[] = {
        {"Welcome to Tunecrate 95 Setup.\n\nThis program will install Tunecrate 95 on your system.", true, false,
         false, false, false, false, "&Next >"},
        {"Setup will install Tunecrate 95 in the following folder.", false, true, true, false, false, true,
         "&Next >"},
        {"Setup can create a shortcut icon on your Start Menu.\n\nBy default it creates this shortcut in a new Start "
         "Menu group called 'Tunecrate 95'.",
         false, false, false, true, true, true, "&Next >"},
        {"Setup is now ready to install Tunecrate 95 on your system.\n\nTo start click 'Finish'", false, false,
         false, false, false, true, "Finish"},
    };
    auto expectPage = [&](int page) {
        const PageView& v = pages[page];
        EXPECT_EQ(wizard.Page, page);
        // rfind with position 0 can match only at the start, so this tests a prefix and the rest
        // of a longer text is left open.
        EXPECT_EQ(Text(wizard, IDC_TEXT).rfind(v.textStart, 0), 0u) << page << ": " << Text(wizard, IDC_TEXT);
        // isVisible is true only while the parent window is shown too, so expectPage has to run
        // inside the script.
        EXPECT_EQ(Item(wizard, IDC_NOTE)->isVisible(), v.note) << page;
        EXPECT_EQ(Item(wizard, IDC_FOLDER)->isVisible(), v.folder) << page;
        EXPECT_EQ(Item(wizard, IDC_BROWSE)->isVisible(), v.browse) << page;
        EXPECT_EQ(Item(wizard, IDC_SHORTCUT)->isVisible(), v.shortcut) << page;
        EXPECT_EQ(Item(wizard, IDC_GROUP)->isVisible(), v.group) << page;
        EXPECT_EQ(Item(wizard, IDC_BACK)->isEnabled(), v.back) << page;
        EXPECT_EQ(Text(wizard, IDC_NEXT), v.next) << page;
        for (int id : {IDC_TEXT, IDC_PICTURE, IDC_NEXT, IDC_BACK, IDC_CANCEL})
            EXPECT_TRUE(Item(wizard, id)->isVisible()) << page << " " << id;
    };
    Run(wizard, [&] {
        EXPECT_EQ(GetWindowText(wizard.hwnd), "Setup for Tunecrate 95 v2.07");
        // Built from destpath "~/" and apppath "Tunecrate95" of the test settings, with HOME
        // pointing to the temporary home: /tmp/x would give /tmp/x/Tunecrate95/.
        EXPECT_EQ(Text(wizard, IDC_FOLDER), home.path() + "/Tunecrate95/");
        EXPECT_TRUE(dynamic_cast<QCheckBox*>(Item(wizard, IDC_SHORTCUT))->isChecked());
        expectPage(0);
        // The command is sent directly because the button is disabled here and a mouse click would
        // not reach it.
        wizard.Command(BN_CLICKED, IDC_BACK, 0); // Back on the first page does nothing
        expectPage(0);
        for (int page = 1; page <= 3; ++page) {
            Click(wizard, IDC_NEXT);
            expectPage(page);
        }
        // Going back shows that controls hidden on a later page return on the earlier ones.
        for (int page = 2; page >= 0; --page) {
            Click(wizard, IDC_BACK);
            expectPage(page);
        }
    });
    // Run ends with CloseDialog, so this also checks that closing from code does not ask the
    // Cancel question.
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(std::filesystem::exists(InstallFolder()));
}

// Tries each bad group with both buttons, in a new wizard each time, since the check applies in
// either direction. The first click must warn and stay; after the shortcut is unticked, the same
// click with the same text must go through.
TEST_F(SetupWizardTest, LeavingPage2WithAnInvalidGroupWarnsAndStays)
{
    const char* const noGroup =
        "You didn't select a valid item for the startmenu group.\n\nPlease revise your entry or select one from the "
        "list.";
    const char* const badGroup = "A Start Menu group may not contain any of the\nfollowing characters: \\ / : * ?  < "
                                 "> |\n\nPlease revise your entry or select one from the list.";
    // A forbidden character inside the name gives badGroup. An empty name, "..", and a leading or
    // trailing space give noGroup.
    const struct {
        const char* group;
        const char* warning;
    } cases[] = {
        {"", noGroup},      {"a:b", badGroup}, {"say \"hi\"", badGroup}, {"a/b", badGroup},
        {"a\\b", badGroup}, {"..", noGroup},   {" Tunecrate", noGroup},  {"Tunecrate ", noGroup},
    };
    TestModule payload = PlainPayload();
    for (const auto& c : cases) {
        for (int button : {IDC_NEXT, IDC_BACK}) {
            // boxes belongs to the fixture and would otherwise keep the warnings of earlier
            // rounds, breaking the count of one below.
            boxes.clear();
            // SetUp does this once per test, so a test that opens several wizards repeats it for
            // each.
            ResetDialogMap();
            TSetupDialog wizard(payload.module(), IDD_SETUP, nullptr);
            HWND window = nullptr;
            Run(wizard, [&] {
                window = wizard.hwnd;
                Click(wizard, IDC_NEXT);
                Click(wizard, IDC_NEXT);
                SetGroup(wizard, c.group);
                Click(wizard, button);
                EXPECT_EQ(wizard.Page, 2) << '"' << c.group << '"';
                // Unticked, the entry is not looked at.
                Click(wizard, IDC_SHORTCUT);
                EXPECT_FALSE(Item(wizard, IDC_GROUP)->isEnabled());
                Click(wizard, button);
                EXPECT_EQ(wizard.Page, button == IDC_NEXT ? 3 : 1);
            });
            // One box for two clicks means the second raised none. ASSERT stops here before
            // boxes[0] is read from an empty list.
            ASSERT_EQ(boxes.size(), 1u) << '"' << c.group << '"';
            EXPECT_EQ(boxes[0].text, c.warning);
            EXPECT_EQ(boxes[0].caption, "Invalid Entry...");
            EXPECT_EQ(boxes[0].flags, MB_OK | MB_ICONEXCLAMATION);
            EXPECT_EQ(boxes[0].owner, window);
        }
    }
}

TEST_F(SetupWizardTest, CancelAsksFirstAndEscapeDoesNothing)
{
    TestModule payload = PlainPayload();
    TSetupDialog wizard(payload.module(), IDD_SETUP, nullptr);
    bool closed = false;
    // Taken from the front, one per box: Cancel, close box, Cancel. If Escape raised a box it
    // would use up the second answer and the count after it would be 2.
    answers = {IDNO, IDNO, IDYES};
    Run(wizard, [&] {
        Click(wizard, IDC_NEXT);
        Click(wizard, IDC_CANCEL); // No: the wizard stays on its page
        EXPECT_EQ(wizard.Page, 1);
        // Inside the lambda a failed ASSERT leaves only the script. Run still closes the wizard,
        // and closed stays false, so the test fails below as well.
        ASSERT_TRUE(wizard.hwnd);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(wizard.hwnd, &escape);
        EXPECT_EQ(boxes.size(), 1u);
        wizard.hwnd->close(); // the close box asks the same
        EXPECT_TRUE(wizard.hwnd);
        EXPECT_EQ(wizard.Page, 1);
        Click(wizard, IDC_CANCEL); // Yes
        // Read before the script returns, because Run then calls CloseDialog itself and would hide
        // a Cancel that had not closed the window.
        closed = wizard.hwnd == nullptr;
    });
    EXPECT_TRUE(closed);
    ASSERT_EQ(boxes.size(), 3u);
    for (const MessageBoxCall& box : boxes) {
        EXPECT_EQ(box.text, "Setup is not yet completed. If you quit setup now,\nTunecrate 95 will NOT be installed "
                            "on your system.\n\nAre you sure you want to abort?");
        EXPECT_EQ(box.caption, "Confirm...");
        EXPECT_EQ(box.flags, MB_YESNO | MB_ICONQUESTION);
    }
    EXPECT_FALSE(std::filesystem::exists(InstallFolder()));
    EXPECT_FALSE(std::filesystem::exists(GroupFolder()));
}

TEST_F(SetupWizardTest, BrowseChangesTheFolderOnlyWhenOneIsChosen)
{
    TestModule payload = PlainPayload();
    TSetupDialog wizard(payload.module(), IDD_SETUP, nullptr);
    const std::string chosen = home / "Programs";
    std::filesystem::create_directory(chosen);
    HWND window = nullptr;
    Run(wizard, [&] {
        window = wizard.hwnd;
        Click(wizard, IDC_NEXT);
        const std::string shown = Text(wizard, IDC_FOLDER);
        // Highlighting a folder and then cancelling changes nothing.
        browse = [&](const BrowseInfo& info) -> std::optional<std::string> {
            // The handler plays the browser's part, passing info.data back to the callback as the
            // real dialog does with its caller's value.
            info.callback(nullptr, BFFM_INITIALIZED, 0, info.data);
            info.callback(nullptr, BFFM_SELCHANGED, LPARAM("/somewhere/else"), info.data);
            // The callback has stored the highlighted folder with a slash added, so the checks
            // after the click show that this alone does not reach DestPath.
            EXPECT_EQ(wizard.BrowsePath, "/somewhere/else/");
            return std::nullopt;
        };
        Click(wizard, IDC_BROWSE);
        EXPECT_EQ(Text(wizard, IDC_FOLDER), shown);
        EXPECT_EQ(wizard.DestPath, home.path() + "/");

        // No callback is made this time, so the new folder can come only from the returned path.
        browse = [&](const BrowseInfo&) -> std::optional<std::string> { return chosen; };
        Click(wizard, IDC_BROWSE);
        EXPECT_EQ(Text(wizard, IDC_FOLDER), chosen + "/Tunecrate95/");
        // Page 1 to 2, then 2 to 3, where the Next button reads Finish.
        for (int i = 0; i < 2; ++i)
            Click(wizard, IDC_NEXT);
        Click(wizard, IDC_NEXT); // Finish
    });
    ASSERT_EQ(browses.size(), 2u);
    EXPECT_EQ(browses[0].title, "Select the folder you want to install Tunecrate 95 into:");
    EXPECT_EQ(browses[0].owner, window);
    // tcr95 is filename0 in the test settings.
    EXPECT_TRUE(std::filesystem::exists(chosen + "/Tunecrate95/tcr95"));
    EXPECT_FALSE(std::filesystem::exists(InstallFolder()));
}

TEST_F(SetupWizardTest, MenuGroupsComeFromTheMenuFolder)
{
    const std::string menu = dataHome + "/applications";
    std::filesystem::create_directories(menu + "/Games");
    std::filesystem::create_directories(menu + "/.hidden");
    tcr::test::WriteAll(menu + "/editor.desktop", "");
    // The expected order ignores case: by byte value "Games" would come before "editor.desktop".
    // Plain files are listed, the dot folder is not, and the configured group is added only if no
    // entry has exactly that name.
    const struct {
        const char* groupname;
        std::vector<std::string> list;
    } cases[] = {
        {"Tunecrate 95", {"editor.desktop", "Games", "Tunecrate 95"}},
        {"Games", {"editor.desktop", "Games"}},
        {"games", {"editor.desktop", "Games", "games"}}, // names keep their case
    };
    for (const auto& c : cases) {
        TestModule payload = PlainPayload(SetupIni({{"groupname", c.groupname}}));
        ResetDialogMap();
        TSetupDialog wizard(payload.module(), IDD_SETUP, nullptr);
        std::vector<std::string> list;
        std::string current;
        Run(wizard, [&] {
            auto* combo = dynamic_cast<QComboBox*>(Item(wizard, IDC_GROUP));
            for (int i = 0; i < combo->count(); ++i)
                list.push_back(combo->itemText(i).toStdString());
            // Copied as text because the combo box is used only while the dialog is up.
            current = combo->currentText().toStdString();
        });
        EXPECT_EQ(list, c.list) << c.groupname;
        EXPECT_EQ(current, c.groupname);
    }
}

TEST_F(SetupWizardTest, PictureSitsCentredOnItsOwnBackground)
{
    TestModule payload = PlainPayload();
    TSetupDialog wizard(payload.module(), IDD_SETUP, nullptr);
    // The sums below rely on 98 by 90, so another size ends the test here.
    ASSERT_EQ(wizard.Picture.size(), QSize(98, 90));
    QImage shot;
    Run(wizard, [&] {
        shot = Item(wizard, IDC_PICTURE)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    });
    ASSERT_FALSE(shot.isNull());
    // Inside the sunken edge of two pixels.
    const int w = shot.width() - 4, h = shot.height() - 4;
    // Where the picture's top left pixel lands in the shot. For a control of 140 by 120, w is 136
    // and h is 116, giving 2 + 19 = 21 and 2 + 13 = 15.
    const QPoint origin(2 + (w - 98) / 2, 2 + (h - 90) / 2);
    // The picture's corner pixel supplies the fill colour. Setting the alpha bits on both sides
    // leaves only the colours to compare.
    const QRgb background = wizard.Picture.pixel(0, 0) | 0xff000000u;
    EXPECT_EQ(shot.pixel(3, 3) | 0xff000000u, background);
    // The inside ends at width - 3, so this is its last pixel, diagonally opposite the one above.
    EXPECT_EQ(shot.pixel(shot.width() - 3, shot.height() - 3) | 0xff000000u, background);
    // Points in the picture's own coordinates, which must stay below 98 and 90. Adding origin
    // finds the same pixel in the shot.
    for (const QPoint p : {QPoint(49, 45), QPoint(49, 10), QPoint(30, 60)})
        EXPECT_EQ(shot.pixel(origin + p) | 0xff000000u, wizard.Picture.pixel(p) | 0xff000000u) << p.x() << "," << p.y();
}

} // namespace
