// The small dialogs: the replace-file question's answers, the rename
// dialog on real files, the find and custom-text dialogs, and the copy,
// move and zip progress windows.
#include "catalogue/MidiFile.h"
#include "controls/AniSymbl.h"
#include "dialogs/Find.h"
#include "dialogs/Prop.h"
#include "dialogs/Scan.h"
#include "dialogs/browse.h"
#include "dialogs/Help.h"
#include "dialogs/confirm.h"
#include "dialogs/copymove.h"
#include "dialogs/custom.h"
#include "dialogs/rename.h"
#include "platform/core/MessageBox.h"
#include "tests/support/TempDir.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

using namespace tcr;
using tcr::test::ReadAll;
using tcr::test::TempDir;
using tcr::test::WriteAll;

namespace {

// Does Act once the modal dialog runs.
void Soon(QWidget* dlg, std::function<void()> act)
{
    // A zero timer fires only once the event loop runs, which here is the loop inside Execute, so
    // Soon has to be called before it. Actions queued by several calls run in the order of the
    // calls.
    QTimer::singleShot(0, dlg, std::move(act));
}

// Records the message boxes and answers OK.
struct BoxRecorder {
    BoxRecorder()
    {
        // The handler keeps a pointer to this recorder, so the recorder must stay where it is for
        // as long as the handler is installed.
        previous = SetMessageBoxHandler([this](const MessageBoxCall& c) {
            calls.push_back(c);
            // Answering at once keeps the test from waiting on a box that nobody would click.
            return IDOK;
        });
    }
    // Without this the next message box would call into a recorder that is gone.
    ~BoxRecorder() { SetMessageBoxHandler(previous); }
    std::vector<MessageBoxCall> calls;
    MessageBoxHandler previous;
};

TEST(ConfirmDlg, EachAnswerHasItsNumberAboutSeveralFiles)
{
    TConfirmDlg dlg;
    // The title bar's close has an answer of its own, mrClosed, while Escape counts as the Cancel
    // button and Return as Yes.
    const std::vector<std::pair<std::function<void()>, TConfirmDlg::TAnswer>> answers = {
        {[&] { dlg.BtnYes->click(); }, TConfirmDlg::mrYes},
        {[&] { dlg.BtnAll->click(); }, TConfirmDlg::mrYesToAll},
        {[&] { dlg.BtnNo->click(); }, TConfirmDlg::mrNo},
        {[&] { dlg.BtnCancel->click(); }, TConfirmDlg::mrCancel},
        {[&] { QTest::keyClick(&dlg, Qt::Key_Escape); }, TConfirmDlg::mrCancel},
        {[&] { QTest::keyClick(&dlg, Qt::Key_Return); }, TConfirmDlg::mrYes},
        {[&] { dlg.close(); }, TConfirmDlg::mrClosed},
    };
    // One dialog serves all the rounds, so an answer left over from an earlier Execute shows up
    // here: mrYes from Return, for instance, comes right after mrCancel from Escape.
    for (std::size_t i = 0; i < answers.size(); ++i) {
        bool shown = false;
        // Visibility has to be read while the dialog is open, since every button counts as hidden
        // once it closes. The result is kept in shown and checked after Execute returns.
        Soon(&dlg, [&] {
            shown = dlg.BtnYes->isVisible() && dlg.BtnAll->isVisible() && dlg.BtnNo->text() == "&No";
            answers[i].first();
        });
        // The second argument says whether the question is about a single file; false asks for all
        // four buttons.
        EXPECT_EQ(dlg.Execute("song.mid", false), answers[i].second) << "answer " << i;
        EXPECT_TRUE(shown) << "answer " << i;
    }
    EXPECT_EQ(dlg.Label1->text(), "This folder already contains a file called 'song.mid'.");
    // Pins the number behind the name, so that renumbering the answers fails here.
    EXPECT_EQ(int(TConfirmDlg::mrClosed), 2);
}

TEST(ConfirmDlg, AboutASingleFileOnlyYesAndNoAreOffered)
{
    TConfirmDlg dlg;
    // With a single file the buttons change their meaning: BtnNo reads "Yes" but still answers
    // mrNo, and BtnCancel reads "No" and answers mrCancel. Code that calls Execute with true must
    // therefore take mrNo as the user's yes.
    const std::vector<std::pair<std::function<void()>, TConfirmDlg::TAnswer>> answers = {
        {[&] { QTest::keyClick(&dlg, Qt::Key_Return); }, TConfirmDlg::mrNo},
        {[&] { dlg.BtnCancel->click(); }, TConfirmDlg::mrCancel},
        {[&] { QTest::keyClick(&dlg, Qt::Key_Escape); }, TConfirmDlg::mrCancel},
    };
    for (std::size_t i = 0; i < answers.size(); ++i) {
        bool offered = false;
        Soon(&dlg, [&] {
            // Return only gives mrNo because BtnNo is both the default button and the one with the
            // focus.
            offered = !dlg.BtnYes->isVisible() && !dlg.BtnAll->isVisible() && dlg.BtnNo->text() == "&Yes" &&
                      dlg.BtnCancel->text() == "No" && dlg.BtnNo->isDefault() && dlg.focusWidget() == dlg.BtnNo;
            answers[i].first();
        });
        EXPECT_EQ(dlg.Execute("one.kar", true), answers[i].second) << "answer " << i;
        EXPECT_TRUE(offered) << "answer " << i;
    }
    // Several files again: the four buttons come back.
    Soon(&dlg, [&] { dlg.BtnAll->click(); });
    EXPECT_EQ(dlg.Execute("x.mid", false), TConfirmDlg::mrYesToAll);
}

TEST(ConfirmDlg, AFileNameThatLooksLikeMarkupIsShownAsItIs)
{
    TConfirmDlg dlg;
    Soon(&dlg, [&] { dlg.BtnCancel->click(); });
    dlg.Execute("<b>loud</b>.mid", false);
    // The format is what matters here: text() would return the raw string even if the label drew
    // it as bold type.
    EXPECT_EQ(dlg.Label1->textFormat(), Qt::PlainText);
    EXPECT_EQ(dlg.Label1->text(), "This folder already contains a file called '<b>loud</b>.mid'.");
}

// Each test starts with a fresh folder holding song.mid, a record that points at it, and a
// recorder in place of the message boxes. Rename drives the dialog through one round and returns
// what Execute says.
class RenameDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteAll(dir / "song.mid", "the song");
        // Path and Name together tell the dialog which file to rename; after a successful rename
        // the tests expect the new name in rec.Name.
        rec.Path = dir.path();
        rec.Name = "song.mid";
    }
    // Types Name and presses OK; with Then, acts once more after the first
    // refusal (the dialog stays open).
    bool Rename(const QString& name, std::function<void()> then = {})
    {
        Soon(&dlg, [this, name, then] {
            dlg.edRename->setText(name);
            dlg.Button1->click();
            // The click is handled before the next line runs, so a dialog still visible has
            // refused the name. Something must then close it, either Then or Cancel, or Execute
            // would not return.
            if (dlg.isVisible()) {
                stayedOpen = true;
                if (then)
                    then();
                else
                    dlg.CancelBtn->click();
            }
        });
        return dlg.Execute(rec);
    }

    TempDir dir;
    TMidiFile rec;
    TRenameDlg dlg;
    BoxRecorder boxes;
    // Rename sets this but does not clear it, so a test that calls Rename more than once has to
    // reset it.
    bool stayedOpen = false;
};

TEST_F(RenameDlgTest, ANameWithoutExtensionTakesTheFilesOwn)
{
    QString prompt, shown;
    bool selected = false;
    // Queued ahead of the action in Rename, so it runs first in the same Execute and sees the
    // dialog before a new name is typed.
    Soon(&dlg, [&] {
        prompt = dlg.Label1->text();
        shown = dlg.edRename->text();
        selected = dlg.focusWidget() == dlg.edRename && dlg.edRename->selectedText() == "song.mid";
    });
    EXPECT_TRUE(Rename("New Song"));
    EXPECT_TRUE(prompt.startsWith("Rename ") && prompt.endsWith("song.mid to:")) << prompt.toStdString();
    EXPECT_EQ(shown, "song.mid");
    EXPECT_TRUE(selected);
    // "New Song" has no extension, so ".mid" is taken from song.mid, and both the record and the
    // file on disk get "New Song.mid".
    EXPECT_EQ(rec.Name, "New Song.mid");
    EXPECT_EQ(ReadAll(dir / "New Song.mid"), "the song");
    EXPECT_FALSE(std::filesystem::exists(dir / "song.mid"));
    EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(RenameDlgTest, AFileNameThatLooksLikeMarkupIsShownAsItIs)
{
    // The dialog refuses '<' in a typed name, but a file may already have it in its name and must
    // still be shown correctly.
    WriteAll(dir / "<b>odd.mid", "odd");
    rec.Name = "<b>odd.mid";
    bool plain = false;
    QString prompt;
    Soon(&dlg, [&] {
        plain = dlg.Label1->textFormat() == Qt::PlainText;
        prompt = dlg.Label1->text();
        dlg.CancelBtn->click();
    });
    dlg.Execute(rec);
    EXPECT_TRUE(plain);
    EXPECT_TRUE(prompt.endsWith("<b>odd.mid to:")) << prompt.toStdString();
}

TEST_F(RenameDlgTest, ANameAlreadyTakenIsRefusedAndBothFilesStay)
{
    WriteAll(dir / "taken.mid", "another song");
    EXPECT_FALSE(Rename("taken.mid"));
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].caption, "File Error...");
    EXPECT_EQ(boxes.calls[0].text, "The file song.mid could not be renamed to taken.mid.");
    EXPECT_EQ(rec.Name, "song.mid");
    EXPECT_EQ(ReadAll(dir / "song.mid"), "the song");
    EXPECT_EQ(ReadAll(dir / "taken.mid"), "another song");
    // A clash with an existing file is found only when the rename is tried, and it ends the
    // dialog. A name refused for its form keeps the dialog open instead.
    EXPECT_FALSE(stayedOpen);
}

TEST_F(RenameDlgTest, RefusedNamesKeepTheDialogOpen)
{
    // "new.MID" counts as a changed extension because the case differs from ".mid", "a:b" holds a
    // forbidden character, and three spaces count as no name at all.
    const struct {
        const char* typed;
        const char* text;
    } cases[] = {
        {"new.MID", "You cannot change the extension of this file."},
        {"a:b", "A filename cannot contain any of the following characters:\r\\ / : * ? \" < > |"},
        {"   ", "Please type a name for the file."},
    };
    for (const auto& c : cases) {
        // All cases share one fixture, so the earlier box and flag are cleared; otherwise the
        // second case would find two boxes.
        boxes.calls.clear();
        stayedOpen = false;
        EXPECT_FALSE(Rename(c.typed)) << c.typed;
        EXPECT_TRUE(stayedOpen) << c.typed;
        ASSERT_EQ(boxes.calls.size(), 1u) << c.typed;
        EXPECT_EQ(boxes.calls[0].caption, "Rename");
        EXPECT_EQ(boxes.calls[0].text, c.text);
        EXPECT_EQ(rec.Name, "song.mid");
    }
    // After a refusal a good name still renames.
    EXPECT_TRUE(Rename("bad:name", [&] {
        // Runs in the same Execute right after the first refusal, so the true that Rename returns
        // comes from this second OK.
        dlg.edRename->setText("good");
        dlg.Button1->click();
    }));
    EXPECT_EQ(rec.Name, "good.mid");
    EXPECT_EQ(ReadAll(dir / "good.mid"), "the song");
}

TEST(FindDlg, KeepsTheLastSearchAndAsksForItsHelp)
{
    std::vector<int> asked;
    // The handler refers to the local list, so the previous one has to be put back before the test
    // ends.
    THelpHandler previous = SetHelpHandler([&](int c) { asked.push_back(c); });
    TFindDlg dlg;
    EXPECT_EQ(dlg.cbField->currentText(), "Any Field");
    Soon(&dlg, [&] {
        QTest::keyClicks(dlg.edFind, "Beatles");
        // The field constants double as positions in the combo box, so the order of its entries
        // must match them.
        dlg.cbField->setCurrentIndex(TFindDlg::fArtist);
        // Help is pressed before OK, so it must neither close the dialog nor lose the search typed
        // so far.
        dlg.btnHelp->click();
        dlg.Button1->click();
    });
    EXPECT_EQ(dlg.Execute(), TFindDlg::mrOk);
    EXPECT_EQ(dlg.SearchText(), "Beatles");
    EXPECT_EQ(dlg.Field(), TFindDlg::fArtist);
    EXPECT_EQ(asked, (std::vector<int>{hcFind}));

    QString selected;
    Soon(&dlg, [&] {
        // The old search comes up selected, so typing a new one replaces it.
        selected = dlg.edFind->selectedText();
        QTest::keyClick(dlg.edFind, Qt::Key_F1);
        QTest::keyClick(dlg.edFind, Qt::Key_Escape);
    });
    // The action above is only queued, so the help key is in place by the time F1 is pressed
    // inside Execute.
    InstallHelpKey();
    EXPECT_EQ(dlg.Execute(), TFindDlg::mrCancel);
    EXPECT_EQ(selected, "Beatles");
    EXPECT_EQ(asked, (std::vector<int>{hcFind, hcFind})); // F1 in the edit: the dialog's context
    SetHelpHandler(previous);
}

TEST(CustomDlg, StartsEmptyEachTime)
{
    TCustomDlg dlg;
    Soon(&dlg, [&] {
        QTest::keyClicks(dlg.Edit1, "live");
        dlg.Button1->click();
    });
    EXPECT_EQ(dlg.Execute(), TCustomDlg::mrOk);
    EXPECT_EQ(dlg.Text(), "live");
    // Starts as "x" so that the empty text checked below can only have come from the dialog.
    QString atShow = "x";
    Soon(&dlg, [&] {
        atShow = dlg.Edit1->text();
        dlg.Button2->click();
    });
    EXPECT_EQ(dlg.Execute(), TCustomDlg::mrCancel);
    EXPECT_EQ(atShow, "");
}

TEST(ProgressWindows, CopyMoveCancelIsReportedAndClearedAtTheNextShow)
{
    TCopyMoveDlg dlg;
    int cancels = 0;
    dlg.OnCancel = [&] { ++cancels; };
    dlg.show();
    EXPECT_FALSE(dlg.Cancelled);
    dlg.Button1->click();
    EXPECT_TRUE(dlg.Cancelled);
    // Cleared by hand so that the next check proves Escape sets the flag itself.
    dlg.Cancelled = false;
    QTest::keyClick(&dlg, Qt::Key_Escape); // Escape is Cancel and does not close
    EXPECT_TRUE(dlg.Cancelled);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(cancels, 2);
    // The flag still stands from Escape here, so only the new show can have cleared it.
    dlg.hide();
    dlg.show();
    EXPECT_FALSE(dlg.Cancelled);
    EXPECT_EQ(dlg.Progress->maximum(), 100);
}

TEST(ProgressWindows, TheWindowManagersCloseButtonCancelsACopyAndNeverHidesTheZipWindow)
{
    // The desktop may draw a close box all the same; a click on it must not
    // hide a window whose run goes on.
    TCopyMoveDlg copy;
    int cancels = 0;
    copy.OnCancel = [&] { ++cancels; };
    copy.show();
    // Closes the native window, the way a window manager does, and not the widget. The handle
    // exists only once the window has been shown.
    copy.windowHandle()->close();
    EXPECT_TRUE(copy.isVisible());
    EXPECT_TRUE(copy.Cancelled);
    EXPECT_EQ(cancels, 1);

    TZipDlg zip;
    // Running decides whether a close is obeyed: it is ignored while true and hides the window
    // once false.
    zip.Running = true;
    zip.show();
    zip.windowHandle()->close();
    EXPECT_TRUE(zip.isVisible());
    zip.Running = false;
    zip.windowHandle()->close();
    EXPECT_FALSE(zip.isVisible());
}

TEST(ProgressWindows, ZipPlaysItsClipAndGivesTheMainWindowBackWhenItCloses)
{
    TZipDlg dlg;
    std::vector<bool> enabled;
    dlg.EnableMainWindow = [&](bool on) { enabled.push_back(on); };
    dlg.show();
    EXPECT_EQ(dlg.Anim->AVIName(), "AVI_ZIP");
    EXPECT_TRUE(dlg.Anim->Playing());
    QTest::keyClick(&dlg, Qt::Key_Escape); // no way to close it but the command's
    EXPECT_TRUE(dlg.isVisible());
    dlg.close();
    EXPECT_EQ(dlg.Anim->AVIName(), "");
    // Exactly one call is expected, with true, so showing the window must not call
    // EnableMainWindow itself.
    EXPECT_EQ(enabled, (std::vector<bool>{true}));
}

// Enter on a button that has the focus presses that button, not the
// dialog's default one: Tab to Cancel or No and Enter must not replace a
// file or start a scan.
TEST(DialogKeys, EnterPressesTheFocusedButton)
{
    const THelpHandler help = SetHelpHandler([](int) {});
    // Pressing OK in an unfilled dialog may raise a message box, which would otherwise stop the
    // test.
    BoxRecorder boxes;
    std::vector<std::unique_ptr<QDialog>> dialogs;
    dialogs.push_back(std::make_unique<TConfirmDlg>());
    dialogs.push_back(std::make_unique<TRenameDlg>());
    dialogs.push_back(std::make_unique<TFindDlg>());
    dialogs.push_back(std::make_unique<TCustomDlg>());
    dialogs.push_back(std::make_unique<TBrowseDlg>());
    dialogs.push_back(std::make_unique<TPropDlg>());
    dialogs.push_back(std::make_unique<TScanDlg>(TScanHost{}));
    for (auto& dlg : dialogs) {
        const QList<QPushButton*> buttons = dlg->findChildren<QPushButton*>();
        for (QPushButton* pressed : buttons) {
            // The previous press may have closed the dialog, so it is shown again for each button.
            dlg->show();
            // A disabled button ignores the key, so each one is enabled to have its turn.
            pressed->setEnabled(true);
            if (!pressed->isVisible())
                continue;
            // Every button is watched, not just the pressed one: Enter on Cancel must count 1
            // there and 0 on the default button.
            std::map<QPushButton*, std::unique_ptr<QSignalSpy>> spies;
            for (QPushButton* b : buttons)
                spies[b] = std::make_unique<QSignalSpy>(b, &QPushButton::clicked);
            QTest::keyClick(pressed, Qt::Key_Return);
            for (QPushButton* b : buttons)
                EXPECT_EQ(spies[b]->count(), b == pressed ? 1 : 0)
                    << dlg->objectName().toStdString() << ": Enter on " << pressed->text().toStdString()
                    << ", clicked " << b->text().toStdString();
            dlg->hide();
        }
    }
    SetHelpHandler(help);
}

} // namespace
