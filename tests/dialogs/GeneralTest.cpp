/*
 * Checks the general options dialog: the sequencer program, its automatic start flag and the
 * mapping of one drive letter to another. Each test fills a TGeneralOptions, queues its actions
 * with Soon() and passes the options to Execute(), which loads the controls from them and writes
 * back on OK. Two actions work from inside the open dialog: choosing the program goes through the
 * recorded file dialog, and the permanent mapping calls the host at once, whichever button closes
 * the dialog.
 */
#include "dialogs/general.h"
#include "tests/dialogs/DialogTest.h"
#include "tests/support/TempDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <sys/stat.h>

using namespace tcr;

namespace {

class GeneralTest : public test::DialogTest {
protected:
    // One pair of letters, from and to, for each call of the host's MapPermanently.
    std::vector<std::pair<char, char>> mapped;
    std::unique_ptr<TGeneralDlg> Make()
    {
        TGeneralDlgHost host;
        host.MapPermanently = [this](char from, char to) { mapped.emplace_back(from, to); };
        return std::make_unique<TGeneralDlg>(std::move(host));
    }
    TGeneralOptions Options()
    {
        TGeneralOptions o;
        o.SeqExe = "/usr/bin/rosegarden";
        o.SeqAuto = false;
        o.DriveAlias = true;
        o.DriveFrom = 'e';
        o.DriveTo = 'f';
        return o;
    }
};

} // namespace

TEST_F(GeneralTest, OkWritesTheControlsAndCancelWritesNothing)
{
    auto dlg = Make();
    TGeneralOptions o = Options();
    bool shownRight = false;
    Soon(dlg.get(), [&] {
        shownRight = dlg->Edit1->text() == "/usr/bin/rosegarden" && !dlg->CheckBox1->isChecked() &&
                     dlg->cbEnableMap->isChecked() && dlg->cbDrive1->currentText() == "e" &&
                     dlg->cbDrive2->currentText() == "f";
        // Several controls are changed before the Cancel button is clicked, so a value that was
        // written back all the same would show in the options.
        dlg->Edit1->setText("/opt/seq/run me");
        dlg->CheckBox1->setChecked(true);
        dlg->cbDrive2->setCurrentIndex(dlg->cbDrive2->findText("g"));
        dlg->Button2->click();
    });
    EXPECT_EQ(dlg->Execute(o), TGeneralDlg::mrCancel);
    EXPECT_TRUE(shownRight);
    EXPECT_EQ(o.SeqExe, "/usr/bin/rosegarden");
    EXPECT_EQ(o.DriveTo, 'f');

    // The edits are made again because each Execute() starts from the options, which the cancelled
    // round left as they were. cbDrive1 is not touched, so DriveFrom has to come back as e.
    Soon(dlg.get(), [&] {
        dlg->Edit1->setText("/opt/seq/run me");
        dlg->CheckBox1->setChecked(true);
        dlg->cbEnableMap->setChecked(false);
        dlg->cbDrive2->setCurrentIndex(dlg->cbDrive2->findText("g"));
        dlg->Button1->click();
    });
    EXPECT_EQ(dlg->Execute(o), TGeneralDlg::mrOk);
    EXPECT_EQ(o.SeqExe, "/opt/seq/run me");
    EXPECT_TRUE(o.SeqAuto);
    EXPECT_FALSE(o.DriveAlias);
    EXPECT_EQ(o.DriveFrom, 'e');
    EXPECT_EQ(o.DriveTo, 'g');
}

TEST_F(GeneralTest, TheDriveBoxesNeverTakeASlash)
{
    auto dlg = Make();
    TGeneralOptions o = Options();
    o.DriveFrom = '/'; // a stored slash is not shown either
    QString typed, stored;
    Soon(dlg.get(), [&] {
        stored = dlg->cbDrive1->currentText();
        // Selecting the old letter first lets the slash try to take its place, instead of being
        // turned down merely because the box is full.
        dlg->cbDrive2->lineEdit()->selectAll();
        QTest::keyClicks(dlg->cbDrive2->lineEdit(), "/");
        typed = dlg->cbDrive2->currentText();
        dlg->Button1->click();
    });
    dlg->Execute(o);
    // The box shows c in place of the stored slash.
    EXPECT_EQ(stored, "c");
    EXPECT_NE(typed, "/");
    EXPECT_EQ(o.DriveTo, 'f'); // the emptied box keeps the letter
}

TEST_F(GeneralTest, TheSequencerIsChosenAmongFilesThatCanBeStarted)
{
    test::TempDir dir;
    test::WriteAll(dir / "seq", "#!/bin/sh\n");
    ::chmod((dir / "seq").c_str(), 0755);
    // Gets no execute permission, unlike seq above, and that is what makes the dialog refuse it.
    test::WriteAll(dir / "notes.txt", "text");
    auto dlg = Make();
    TGeneralOptions o = Options();
    QStringList seen;
    Soon(dlg.get(), [&] {
        // The handler reads the answer when the file dialog opens, so it is set anew before each
        // click. The rounds are a program, a cancelled dialog and a plain text file; the last two
        // have to leave the path from the first.
        fileAnswer = QString::fromStdString(dir / "seq");
        dlg->SpeedButton1->click();
        seen << dlg->Edit1->text();
        fileAnswer.reset(); // cancelled
        dlg->SpeedButton1->click();
        seen << dlg->Edit1->text();
        fileAnswer = QString::fromStdString(dir / "notes.txt");
        dlg->SpeedButton1->click();
        seen << dlg->Edit1->text();
        dlg->Button2->click();
    });
    dlg->Execute(o);
    const QString seq = QString::fromStdString(dir / "seq");
    EXPECT_EQ(seen, (QStringList{seq, seq, seq}));
    ASSERT_EQ(fileDialogs.size(), 3u);
    EXPECT_EQ(fileDialogs[0].title, "Choose Sequencer Program...");
    EXPECT_EQ(fileDialogs[0].fileName, "/usr/bin/rosegarden");
    // The file dialog starts from the text now in Edit1, not from the stored option: the second
    // one opens at the program just chosen, although OK was never clicked.
    EXPECT_EQ(fileDialogs[1].fileName, seq);
    ASSERT_EQ(boxes.size(), 1u); // the text file is no program
    EXPECT_EQ(boxes[0].flags, unsigned(MB_OK | MB_ICONSTOP));
}

TEST_F(GeneralTest, MapPermanentlyAsksFirstAndUsesTheLettersShown)
{
    auto dlg = Make();
    TGeneralOptions o = Options();
    Soon(dlg.get(), [&] {
        // The first click is answered with No and the second with Yes. The single pair in mapped
        // shows that No kept the host from being called.
        boxAnswer = IDNO;
        dlg->Button3->click();
        boxAnswer = IDYES;
        dlg->cbDrive1->setCurrentIndex(dlg->cbDrive1->findText("c"));
        dlg->cbDrive2->setCurrentIndex(dlg->cbDrive2->findText("d"));
        dlg->Button3->click();
        dlg->Button2->click();
    });
    dlg->Execute(o);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Are you sure you want to apply this drive-mapping to the database permanently?");
    EXPECT_EQ(boxes[0].caption, "Confirm...");
    EXPECT_EQ(boxes[0].flags, unsigned(MB_YESNO | MB_ICONQUESTION));
    // The letters come from the boxes as they stand at the click, c and d, and not from the e and
    // f in the options.
    EXPECT_EQ(mapped, (std::vector<std::pair<char, char>>{{'c', 'd'}}));
    EXPECT_EQ(o.DriveFrom, 'e'); // independent of OK
}
