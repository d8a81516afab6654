/*
 * Builds and runs modal dialogs from templates with Qt widgets, behind a message interface.
 * DialogBoxParam finds the template, BuildDialog turns its units into pixels and its entries into
 * child widgets, and the window then sends its setup messages and runs an event loop until
 * EndDialog. Clicks, Escape, the close box and owner drawing become direct calls of the dialog
 * procedure, not queued ones. In the other direction, code reaches a control by the id stored on
 * its widget, and SendMessage acts according to the widget's type.
 */
#include "setup/DialogManager.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <qdrawutil.h>

namespace tcr::setup {

namespace {

const char* const kControlId = "controlId";
const char* const kSorted = "sortedList";

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The size of a dialog unit, from the dialog's font: a quarter of the
// average character width across, an eighth of the character height down.
struct BaseUnits {
    int x = 0;
    int y = 0;
};

BaseUnits DialogBaseUnits(const QFont& font)
{
    const QFontMetrics fm(font);
    // The width of the 52 letters over 26 is twice the average, and the halving rounds up: a width
    // of 390 gives 15, then 16 / 2 = 8.
    const int width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(width / 26 + 1) / 2, fm.height()};
}

int Scale(int units, int base, int parts)
{
    // Adding half the divisor rounds to the nearest pixel for sizes of zero or more: 50 units at
    // base 7 give (350 + 2) / 4 = 88, where plain division gives 87.
    return (units * base + parts / 2) / parts;
}

QRect ToPixels(const BaseUnits& u, int x, int y, int cx, int cy)
{
    return QRect(Scale(x, u.x, 4), Scale(y, u.y, 8), Scale(cx, u.x, 4), Scale(cy, u.y, 8));
}

// The dialog box: it passes its controls' notifications, its close box and
// the Escape key to the dialog procedure, and ends only through EndDialog.
class DialogWindow : public QDialog {
public:
    DialogWindow(HWND owner, DLGPROC proc) : QDialog(owner), proc_(proc) {}

    LRESULT Send(unsigned message, WPARAM wParam, LPARAM lParam) { return proc_(this, message, wParam, lParam); }

    // Before exec runs this just notes the end, which lets the procedure end the box during
    // WM_INITDIALOG; DialogBoxParam then skips Run. The result is kept here because QDialog's own
    // is an int, narrower than LRESULT on 64-bit systems.
    void End(LRESULT result)
    {
        // Set before done, so a close event that comes while the box goes away sends no WM_CLOSE.
        ended_ = true;
        result_ = result;
        if (running_)
            QDialog::done(0);
    }
    bool Ended() const { return ended_; }
    LRESULT Result() const { return result_; }

    void Run()
    {
        running_ = true;
        exec();
        running_ = false;
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // QDialog would reject the box on Escape without asking the procedure, so the key stops
        // here. Other keys go on to QDialog, where Enter presses the default button.
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            Send(WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED), 0);
            return;
        }
        QDialog::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore(); // the procedure decides, and ends the box through EndDialog
        if (!ended_)
            Send(WM_CLOSE, 0, 0);
    }

private:
    DLGPROC proc_;
    bool ended_ = false;
    bool running_ = false;
    LRESULT result_ = 0;
};

DialogWindow* DialogOf(HWND control)
{
    // Starts at the control itself and climbs the parents.
    for (QWidget* w = control; w; w = w->parentWidget()) {
        if (auto* dialog = dynamic_cast<DialogWindow*>(w))
            return dialog;
    }
    return nullptr;
}

// A button that the dialog procedure draws (WM_DRAWITEM), inside a sunken
// edge when its template asks for one.
class OwnerDrawButton : public QAbstractButton {
public:
    OwnerDrawButton(QWidget* parent, int id, bool sunken) : QAbstractButton(parent), id_(id), sunken_(sunken)
    {
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QRect inner = rect();
        if (sunken_) {
            qDrawWinPanel(&p, rect(), palette(), true);
            inner.adjust(2, 2, -2, -2);
        }
        DialogWindow* dialog = DialogOf(this);
        if (!dialog || inner.isEmpty())
            return;
        // The clip is set first, in widget coordinates; after the translation the same rectangle
        // would lie two pixels too far in when there is an edge.
        p.setClipRect(inner);
        p.translate(inner.topLeft());
        // The structure and the painter live just for this call, so the procedure has to draw
        // before it returns and keep neither pointer.
        DrawItemStruct item{ODT_BUTTON, unsigned(id_), ODA_DRAWENTIRE, 0, this, &p, 0, 0, inner.width(), inner.height()};
        dialog->Send(WM_DRAWITEM, WPARAM(id_), LPARAM(&item));
    }

private:
    int id_;
    bool sunken_;
};

// Makes the widget for one template entry, then gives it what the kinds have in common: place,
// name, id, state and click report. The dialog is its parent and deletes it. Each ControlKind sets
// w in the switch; a new kind without a case would reach setGeometry with a null pointer.
QWidget* CreateControl(DialogWindow* dialog, const ControlTemplate& c, const BaseUnits& units)
{
    const QString text = QString::fromUtf8(c.text ? c.text : "");
    QRect place = ToPixels(units, c.x, c.y, c.cx, c.cy);
    QWidget* w = nullptr;
    switch (c.kind) {
    case ControlKind::OwnerDrawButton:
        w = new OwnerDrawButton(dialog, c.id, c.style & CS_SUNKEN);
        break;
    case ControlKind::GroupBox:
        w = new QGroupBox(text, dialog);
        break;
    case ControlKind::Static: {
        auto* label = new QLabel(text, dialog);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        const Qt::Alignment across = (c.style & CS_CENTRE) ? Qt::AlignHCenter
                                     : (c.style & CS_RIGHT) ? Qt::AlignRight
                                                            : Qt::AlignLeft;
        label->setAlignment(across | Qt::AlignTop);
        w = label;
        break;
    }
    case ControlKind::PushButton:
    case ControlKind::DefPushButton: {
        auto* button = new QPushButton(text, dialog);
        button->setDefault(c.kind == ControlKind::DefPushButton);
        w = button;
        break;
    }
    case ControlKind::AutoCheckBox:
        w = new QCheckBox(text, dialog);
        break;
    case ControlKind::DropDownCombo: {
        auto* combo = new QComboBox(dialog);
        combo->setEditable(true);
        // Enter in the edit field does not add the typed text to the list; GetWindowText still
        // returns it.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setProperty(kSorted, bool(c.style & CS_SORTED));
        // The template's height includes the drop-down list.
        const int edit = combo->sizeHint().height();
        const int item = QFontMetrics(combo->font()).height() + 2;
        // A height of 200 with an edit field of 24 and rows of 18 leaves 176 / 18 = 9 rows. The
        // limits keep the divisor and the count at one or more. The full height is needed here,
        // before it is cut to the edit field.
        combo->setMaxVisibleItems(qMax(1, (place.height() - edit) / qMax(1, item)));
        place.setHeight(edit);
        w = combo;
        break;
    }
    case ControlKind::EtchedLine: {
        auto* line = new QFrame(dialog);
        line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
        place.setHeight(qMax(2, place.height()));
        w = line;
        break;
    }
    }
    w->setGeometry(place);
    if (c.role)
        w->setObjectName(QString::fromUtf8(c.role));
    w->setProperty(kControlId, c.id);
    w->setEnabled(!(c.style & CS_DISABLED));
    w->setVisible(!(c.style & CS_HIDDEN));
    // Covers push buttons, check boxes and owner-drawn buttons. A check box has changed its state
    // before clicked is emitted, so the handler reads the new one; setChecked emits no clicked, so
    // BM_SETCHECK does not come back as a WM_COMMAND. With the dialog as context, the connection
    // ends when the dialog is destroyed.
    if (auto* button = dynamic_cast<QAbstractButton*>(w)) {
        QObject::connect(button, &QAbstractButton::clicked, dialog, [dialog, button, id = c.id] {
            if (!dialog->Ended())
                dialog->Send(WM_COMMAND, MakeWParam(unsigned(id), BN_CLICKED), LPARAM(button));
        });
    }
    return w;
}

// The font comes first: it fixes the dialog units, and the children inherit it, which the combo
// box's row count depends on. The fixed size must be set before the centring, which uses it.
void BuildDialog(DialogWindow* dialog, const DialogTemplate& t)
{
    QFont font(QString::fromUtf8(t.fontName));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(t.pointSize);
    dialog->setFont(font);
    const BaseUnits units = DialogBaseUnits(font);

    // CustomizeWindowHint drops the default title bar buttons, so a close or help button appears
    // just where the style asks for it.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
    if (t.style & DS_SYSMENU)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (t.style & DS_CONTEXTHELP)
        flags |= Qt::WindowContextHelpButtonHint;
    if (t.style & DS_TOPMOST)
        flags |= Qt::WindowStaysOnTopHint;
    dialog->setWindowFlags(flags);
    dialog->setFixedSize(Scale(t.cx, units.x, 4), Scale(t.cy, units.y, 8));
    for (const ControlTemplate& c : t.controls)
        CreateControl(dialog, c, units);

    // The owner's frame is preferred, or the screen's available area when there is no owner. A box
    // of 400 by 300 starts 200 left of and 150 above the centre.
    if (t.style & DS_CENTER) {
        const QWidget* owner = dialog->parentWidget();
        QRect area;
        if (owner)
            area = owner->window()->frameGeometry();
        else if (QScreen* screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
        if (area.isValid())
            dialog->move(area.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
    }
}

} // namespace

// Takes the first entry with the id and returns a pointer into the module's own table, valid as
// long as that table.
const RawResource* FindRawResource(HINSTANCE module, std::uint16_t id)
{
    if (!module)
        return nullptr;
    for (const RawResource& r : module->rcdata) {
        if (r.id == id)
            return &r;
    }
    return nullptr;
}

QImage LoadBitmapResource(HINSTANCE module, std::uint16_t id)
{
    if (module) {
        for (const ImageResource& r : module->bitmaps) {
            // A path Qt cannot read gives a null image too, so callers need one test for both
            // cases.
            if (r.id == id)
                return QImage(QString::fromUtf8(r.path));
        }
    }
    return QImage();
}

LRESULT DialogBoxParam(HINSTANCE module, std::uint16_t templateId, HWND owner, DLGPROC proc, LPARAM initParam)
{
    const DialogTemplate* t = nullptr;
    if (module) {
        for (const DialogTemplate& d : module->dialogs) {
            if (d.id == templateId)
                t = &d;
        }
    }
    if (!t || !proc)
        return -1;
    // The window lives on this stack frame; its HWND and those of its controls are invalid once
    // the call returns.
    DialogWindow dialog(owner, proc);
    BuildDialog(&dialog, *t);
    dialog.Send(WM_SETFONT, 0, 0);
    // The procedure may end the box in either setup message; it is then never shown, and the
    // result it gave is returned.
    if (!dialog.Ended())
        dialog.Send(WM_INITDIALOG, 0, initParam);
    if (!dialog.Ended())
        dialog.Run();
    return dialog.Result();
}

bool EndDialog(HWND dialog, LRESULT result)
{
    auto* window = dynamic_cast<DialogWindow*>(dialog);
    if (!window)
        return false;
    window->End(result);
    return true;
}

HWND GetDlgItem(HWND dialog, int id)
{
    if (!dialog)
        return nullptr;
    // Direct children suffice, since CreateControl parents each control to the dialog, and the
    // inner widgets of a combo box are passed over. A widget without the property reads as 0, so 0
    // names no particular control.
    for (QWidget* child : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->property(kControlId).toInt() == id)
            return child;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND control)
{
    return control ? control->property(kControlId).toInt() : 0;
}

LRESULT SendMessage(HWND control, unsigned message, WPARAM wParam, LPARAM lParam)
{
    // A null control fails both casts and answers 0, which SendDlgItemMessage relies on for an id
    // that is not there. A message that does not fit the widget's type falls through to 0 as well.
    if (auto* box = dynamic_cast<QAbstractButton*>(control)) {
        switch (message) {
        case BM_GETCHECK:
            return box->isChecked() ? BST_CHECKED : BST_UNCHECKED;
        case BM_SETCHECK:
            box->setChecked(wParam == BST_CHECKED);
            return 0;
        }
    }
    if (auto* combo = dynamic_cast<QComboBox*>(control)) {
        const char* text = reinterpret_cast<const char*>(lParam);
        switch (message) {
        case CB_ADDSTRING: {
            if (!text)
                return CB_ERR;
            const QString item = QString::fromUtf8(text);
            int at = combo->count();
            // An unsorted box ends the loop at once and appends. A sorted one inserts before the
            // first greater text: Internet into Games, Office gives index 1. Equal texts go behind
            // those already there.
            for (int i = 0; combo->property(kSorted).toBool() && i < combo->count(); ++i) {
                if (QString::compare(combo->itemText(i), item, Qt::CaseInsensitive) > 0) {
                    at = i;
                    break;
                }
            }
            combo->insertItem(at, item);
            return at;
        }
        case CB_FINDSTRINGEXACT: {
            // File names keep their case here, so the match is exact.
            if (!text || combo->count() == 0)
                return CB_ERR;
            const QString item = QString::fromUtf8(text);
            const int n = combo->count();
            const LPARAM behind = LPARAM(wParam);
            // The search begins behind the given entry and wraps: with 5 entries and index 2 it
            // tries 3, 4, 0, 1, 2, the given one last. An index past the end starts at the top,
            // like -1.
            const int first = behind < 0 || behind >= n ? 0 : int(behind) + 1;
            for (int k = 0; k < n; ++k) {
                const int i = (first + k) % n;
                if (combo->itemText(i) == item)
                    return i;
            }
            return CB_ERR;
        }
        case CB_SETCURSEL: {
            // The signed cast turns WPARAM(-1) back into -1, which clears the selection and
            // answers CB_ERR like any index out of range.
            const int i = int(LPARAM(wParam));
            if (i < 0 || i >= combo->count()) {
                combo->setCurrentIndex(-1);
                return CB_ERR;
            }
            combo->setCurrentIndex(i);
            return i;
        }
        }
    }
    return 0;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, unsigned message, WPARAM wParam, LPARAM lParam)
{
    return SendMessage(GetDlgItem(dialog, id), message, wParam, lParam);
}

void SetWindowText(HWND window, const std::string& text)
{
    const QString t = FromUtf8(text);
    if (!window)
        return;
    // The dialog itself is the top-level window and takes the text as its title; a child of none
    // of the types below is left as it is.
    if (window->isWindow())
        window->setWindowTitle(t);
    else if (auto* label = dynamic_cast<QLabel*>(window))
        label->setText(t);
    else if (auto* button = dynamic_cast<QAbstractButton*>(window))
        button->setText(t);
    else if (auto* combo = dynamic_cast<QComboBox*>(window))
        combo->setEditText(t);
    else if (auto* group = dynamic_cast<QGroupBox*>(window))
        group->setTitle(t);
}

std::string GetWindowText(HWND window)
{
    QString t;
    if (!window)
        return std::string();
    // Tests in the same order as SetWindowText. For the editable combo box, currentText is what
    // stands in the edit field, typed or chosen.
    if (window->isWindow())
        t = window->windowTitle();
    else if (auto* label = dynamic_cast<QLabel*>(window))
        t = label->text();
    else if (auto* button = dynamic_cast<QAbstractButton*>(window))
        t = button->text();
    else if (auto* combo = dynamic_cast<QComboBox*>(window))
        t = combo->currentText();
    else if (auto* group = dynamic_cast<QGroupBox*>(window))
        t = group->title();
    return t.toStdString();
}

void ShowWindow(HWND window, bool show)
{
    if (window)
        window->setVisible(show);
}

void EnableWindow(HWND window, bool enable)
{
    if (window)
        window->setEnabled(enable);
}

void SetWindowIcon(HWND window, HINSTANCE module, std::uint16_t id)
{
    if (!window || !module)
        return;
    for (const ImageResource& r : module->icons) {
        if (r.id == id)
            window->setWindowIcon(QIcon(QString::fromUtf8(r.path)));
    }
}

} // namespace tcr::setup
