// QMessageBox for the message-box service.
#include "platform/qt/QtMessageBox.h"

#include "platform/qt/QtCp1252.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace tcr {

namespace {

// Turns a message-box call with MB_ flags into a modal QMessageBox, and the pressed button back
// into an ID. The flags are read one hex digit at a time: the lowest picks the buttons, the next
// the icon, the third the default button. One list of button and ID pairs serves both ways: its
// rows fill the box, and the answer is looked up in them.
struct Button {
    QMessageBox::StandardButton qt;
    int id;
};

// The row order matters, because the default-button digit is an index into it. An unknown type
// gets a lone OK, so the list is never empty.
std::vector<Button> ButtonsOf(unsigned flags)
{
    using B = QMessageBox;
    switch (flags & 0xF) {
    case MB_OKCANCEL:
        return {{B::Ok, IDOK}, {B::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{B::Abort, IDABORT}, {B::Retry, IDRETRY}, {B::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{B::Yes, IDYES}, {B::No, IDNO}, {B::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{B::Yes, IDYES}, {B::No, IDNO}};
    case MB_RETRYCANCEL:
        return {{B::Retry, IDRETRY}, {B::Cancel, IDCANCEL}};
    default:
        return {{B::Ok, IDOK}};
    }
}

QMessageBox::Icon IconOf(unsigned flags)
{
    switch (flags & 0xF0) {
    case MB_ICONSTOP:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

QString BoxText(const std::string& text)
{
    QString t = Cp1252ToQString(text);
    // CR LF goes first; the other way round each pair would become two line breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

} // namespace

int ShowQtMessageBox(const MessageBoxCall& call)
{
    const std::vector<Button> buttons = ButtonsOf(call.flags);
    QMessageBox box(IconOf(call.flags), BoxText(call.caption), BoxText(call.text), QMessageBox::NoButton,
                    static_cast<QWidget*>(call.owner));
    // The texts are plain: a file name that looks like markup shows as it is.
    box.setTextFormat(Qt::PlainText);
    for (const Button& b : buttons)
        box.addButton(b.qt);
    // Counts from zero: 0x100 gives 1, which is No in a Yes/No box. An index past the end falls
    // back to the first button.
    const std::size_t def = (call.flags & 0xF00) >> 8;
    box.setDefaultButton(buttons[def < buttons.size() ? def : 0].qt);
    // Closing the box answers as Cancel would; a Yes/No box answers No.
    for (const Button& b : buttons)
        if (b.id == IDCANCEL || (buttons.size() == 2 && b.id == IDNO) || buttons.size() == 1)
            box.setEscapeButton(b.qt);
    box.exec();
    const auto pressed = box.standardButton(box.clickedButton());
    for (const Button& b : buttons)
        if (b.qt == pressed)
            return b.id;
    return buttons.size() == 1 ? buttons[0].id : ((call.flags & 0xF) == MB_YESNO ? IDNO : IDCANCEL);
}

void InstallQtMessageBoxHandler()
{
    SetMessageBoxHandler(ShowQtMessageBox);
}

} // namespace tcr
