/*
 * Keeps the edit text to one character or a listed item and translates between that text and the
 * stored token. The validator lets an empty text through, and focusOutEvent deals with it when the
 * focus leaves.
 */
#include "dialogs/OneCharCombo.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTimer>
#include <QValidator>

namespace tcr {

namespace {

// One typed character, a listed item, or what is left of one while it is
// being deleted.
class OneCharValidator : public QValidator {
public:
    OneCharValidator(const QStringList& items, QObject* parent) : QValidator(parent), items_(items) {}
    State validate(QString& input, int&) const override
    {
        // A lone "{" is accepted as a character of its own, and the empty text too, so that the
        // old one can be deleted first.
        if (input.size() <= 1 || items_.contains(input))
            return Acceptable;
        // "{non" is allowed on the way from "{none}" to nothing; "ab" begins no item and is
        // refused.
        for (const QString& item : items_)
            if (item.startsWith(input))
                return Intermediate;
        return Invalid;
    }

private:
    QStringList items_;
};

} // namespace

TOneCharCombo::TOneCharCombo(const QStringList& items, QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    addItems(items);
    lineEdit()->setValidator(new OneCharValidator(items, this));
    // The typed character stays as typed; a completion would turn "{" into
    // a listed item.
    setCompleter(nullptr);
}

QString TOneCharCombo::Token(const QString& text)
{
    if (text == QLatin1String("{none}"))
        return {};
    if (text == QLatin1String("{tab}"))
        return QStringLiteral("\t");
    return text.left(1);
}

QString TOneCharCombo::Shown(const QString& token)
{
    if (token.isEmpty())
        return QStringLiteral("{none}");
    if (token == QLatin1String("\t"))
        return QStringLiteral("{tab}");
    return token.left(1);
}

void TOneCharCombo::ShowToken(const QString& token)
{
    const QString text = Shown(token);
    const int listed = findText(text);
    if (listed >= 0) {
        setCurrentIndex(listed);
    } else {
        // Deselecting comes first, because changing the index also changes the edit text.
        setCurrentIndex(-1);
        setEditText(text);
    }
}

void TOneCharCombo::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    // Opening the list or switching to another window is not treated as leaving the field.
    if (currentText().isEmpty() && isVisible() && isEnabled() && e->reason() != Qt::PopupFocusReason &&
        e->reason() != Qt::ActiveWindowFocusReason) {
        QApplication::beep();
        // The focus change is still under way here, so taking the focus back waits for the event
        // loop; by then the box may be hidden or disabled, hence the second test.
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && isEnabled())
                setFocus(Qt::OtherFocusReason);
        });
    }
}

} // namespace tcr
