// A combo box whose typed text is at most one character, while its listed
// items ("{none}", "{tab}") are chosen whole. Leaving it empty sounds the
// exclamation beep and puts the focus back.
#pragma once

#include <QComboBox>
#include <QStringList>

namespace tcr {

class TOneCharCombo : public QComboBox {
    Q_OBJECT
public:
    TOneCharCombo(const QStringList& items, QWidget* parent = nullptr);

    // "{none}" gives Token's empty text, "{tab}" a TAB, anything else its
    // first character (empty text: empty).
    static QString Token(const QString& text);
    // The text a token shows: "{tab}" for a TAB, "{none}" for nothing.
    static QString Shown(const QString& token);
    // Shows a token: its listed item chosen, or the typed character.
    void ShowToken(const QString& token);

protected:
    void focusOutEvent(QFocusEvent* e) override;
};

} // namespace tcr
