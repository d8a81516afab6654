/*
 * Drives the options dialog for exports and log files and checks how settings travel from
 * TExportOptions into the controls and back. Show() queues the user's actions and then blocks in
 * Execute(), so whatever a test wants to know about the open dialog is copied out inside its
 * lambda. OK writes the controls back and Cancel leaves the options alone, except for the note:
 * its list is shared between copies of the options and takes the new text either way.
 */
#include "dialogs/Expopt.h"
#include "dialogs/OneCharCombo.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tcr;

namespace {

// Window title, caption of the OK button, and whether the choice between rbAll and rbFileList is
// offered.
const TExpDlg::Setup Export{"Set Export Options...", "&Next", true};
const TExpDlg::Setup Log{"Set Logfile Options...", "&OK", false};

// Runs the dialog with Act done once it shows.
TExpDlg::Result Show(TExpDlg& dlg, TExportOptions& opt, const TExpDlg::Setup& setup,
                    const std::function<void()>& act)
{
    // Has to be queued before Execute(), which does not return until the dialog is closed. The
    // timer fires in the dialog's own event loop.
    QTimer::singleShot(0, &dlg, act);
    return dlg.Execute(opt, setup);
}

std::vector<std::string> Lines(const TStringList& l)
{
    std::vector<std::string> out;
    for (int i = 0; i < l.Count(); ++i)
        out.push_back(l[i]);
    return out;
}

void TypeInto(TOneCharCombo* c, const char* text)
{
    // With the old text selected, the first key replaces it. Without this the box would already be
    // full and refuse the key.
    c->lineEdit()->selectAll();
    QTest::keyClicks(c->lineEdit(), text);
}

} // namespace

TEST(ExpDlg, OptionsComeBackUnchangedAfterOk)
{
    TExpDlg dlg;
    TExportOptions opt;
    opt.Qualifier.clear();
    opt.Delimiter = "\t";
    opt.Readable = false;
    opt.Scandate = true;
    opt.Note->Add("a note that must not tick Include Note");
    // The copy shares the note list with opt, so comparing the two notes would prove nothing. The
    // note is checked against its literal text below.
    const TExportOptions before = opt;
    QString shownQualifier, shownDelimiter;
    EXPECT_EQ(Show(dlg, opt, Export,
                  [&] {
                      shownQualifier = dlg.Combo1->currentText();
                      shownDelimiter = dlg.Combo2->currentText();
                      dlg.OkBtn->click();
                  }),
              TExpDlg::mrOk);
    EXPECT_EQ(shownQualifier, "{none}");
    EXPECT_EQ(shownDelimiter, "{tab}");
    // The listed items are chosen, so the arrow keys and the list start there.
    EXPECT_EQ(dlg.Combo1->currentIndex(), 2);
    EXPECT_EQ(dlg.Combo2->currentIndex(), 0);
    EXPECT_EQ(dlg.windowTitle(), "Set Export Options...");
    EXPECT_EQ(dlg.OkBtn->text(), "&Next");
    // The placeholders are for display only: {none} comes back as an empty string and {tab} as a
    // real tab character.
    EXPECT_EQ(opt.Qualifier, "");
    EXPECT_EQ(opt.Delimiter, "\t");
    EXPECT_EQ(std::tie(opt.IncAll, opt.Comments, opt.Lengths, opt.Type, opt.Filesize, opt.Filedate, opt.Scandate,
                       opt.Readable, opt.Headers, opt.IncNote),
              std::tie(before.IncAll, before.Comments, before.Lengths, before.Type, before.Filesize, before.Filedate,
                       before.Scandate, before.Readable, before.Headers, before.IncNote));
    EXPECT_EQ(Lines(*opt.Note), std::vector<std::string>{"a note that must not tick Include Note"});
}

TEST(ExpDlg, TypedCharactersAndListedItemsGiveQualifierAndDelimiter)
{
    TExpDlg dlg;
    TExportOptions opt;
    // The readable format disables both combo boxes, so the delimited one has to be set before
    // they can be used.
    opt.Readable = false;
    QString refused;
    Show(dlg, opt, Export, [&] {
        TypeInto(dlg.Combo2, ";x"); // the second character is refused
        refused = dlg.Combo2->currentText();
        dlg.Combo1->setCurrentIndex(dlg.Combo1->findText("{none}"));
        dlg.OkBtn->click();
    });
    EXPECT_EQ(refused, ";");
    EXPECT_EQ(opt.Delimiter, ";");
    EXPECT_EQ(opt.Qualifier, "");
    // The listed items are chosen whole; a typed one is one character.
    Show(dlg, opt, Export, [&] {
        dlg.Combo2->setCurrentIndex(dlg.Combo2->findText("{tab}"));
        TypeInto(dlg.Combo1, "'");
        dlg.OkBtn->click();
    });
    EXPECT_EQ(opt.Delimiter, "\t");
    EXPECT_EQ(opt.Qualifier, "'");
}

TEST(ExpDlg, TheFormatChoiceEnablesItsOwnControls)
{
    TExpDlg dlg;
    TExportOptions opt;
    bool readableState[4], delimitedState[4];
    Show(dlg, opt, Log, [&] {
        // Slots 0 and 2 are true only if both of their controls are enabled. Slot 3 is true if
        // either is, so false there means that both are off.
        auto state = [&](bool* s) {
            s[0] = dlg.Combo1->isEnabled() && dlg.Combo2->isEnabled();
            s[1] = dlg.cbHeaders->isEnabled();
            s[2] = dlg.cbIncNote->isEnabled() && dlg.Memo1->isEnabled();
            s[3] = dlg.rbAll->isEnabled() || dlg.rbFileList->isEnabled();
        };
        // Relies on new options starting with the readable format; the click on Radio2 then
        // switches to the delimited one.
        state(readableState);
        dlg.Radio2->click();
        state(delimitedState);
        dlg.CancelBtn->click();
    });
    EXPECT_FALSE(readableState[0]);
    EXPECT_FALSE(readableState[1]);
    EXPECT_TRUE(readableState[2]);
    EXPECT_TRUE(delimitedState[0]);
    EXPECT_TRUE(delimitedState[1]);
    EXPECT_FALSE(delimitedState[2]);
    // The log options have no choice of records.
    EXPECT_FALSE(readableState[3]);
    EXPECT_EQ(dlg.OkBtn->text(), "&OK");
    EXPECT_TRUE(opt.Readable); // cancelled
}

TEST(ExpDlg, NoteKeepsInnerBlankLinesAndIsTakenOverAlsoOnCancel)
{
    TExpDlg dlg;
    TExportOptions opt;
    // The tick checked below proves something only if it was not there before.
    ASSERT_FALSE(opt.IncNote);
    // Editing the note ticks Include Note; trailing blank lines go.
    Show(dlg, opt, Export, [&] {
        // Six lines go in. The last three are empty or hold just spaces and are dropped; the empty
        // second line and the indent of the third stay.
        dlg.Memo1->setPlainText("first\n\n  third\n   \n\n");
        dlg.OkBtn->click();
    });
    EXPECT_TRUE(opt.IncNote);
    EXPECT_EQ(Lines(*opt.Note), (std::vector<std::string>{"first", "", "  third"}));

    // Cancel: the shared note list has the new text, the check boxes stay.
    const TExportOptions before = opt;
    Show(dlg, opt, Export, [&] {
        dlg.Memo1->setPlainText("changed");
        // Both boxes are set to the opposite of their stored values, so a Cancel that wrote them
        // back would show.
        dlg.cbType->setChecked(true);
        dlg.cbComment->setChecked(false);
        dlg.CancelBtn->click();
    });
    EXPECT_EQ(Lines(*opt.Note), std::vector<std::string>{"changed"});
    // Compares the pointers: the list is changed in place and not replaced, so other holders of it
    // see the new text too.
    EXPECT_EQ(opt.Note, before.Note);
    EXPECT_FALSE(opt.Type);
    EXPECT_TRUE(opt.Comments);

    // A note of blank lines keeps its first line; an empty one has none.
    Show(dlg, opt, Export, [&] {
        // Three blank lines are cut down to one empty line, which still counts as an entry. The
        // cleared memo below gives a list with no entries at all.
        dlg.Memo1->setPlainText("\n \n");
        dlg.OkBtn->click();
    });
    EXPECT_EQ(Lines(*opt.Note), std::vector<std::string>{""});
    Show(dlg, opt, Export, [&] {
        dlg.Memo1->clear();
        dlg.OkBtn->click();
    });
    EXPECT_TRUE(opt.Note->Empty());
}
