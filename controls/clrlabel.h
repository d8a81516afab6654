// A one-line label that draws its caption centred, with a run of characters
// in a second colour: the karaoke window's current line with the sung
// syllable highlighted. Moving the highlight repaints only the characters
// whose colour changes. It draws on its parent's background.
#pragma once

#include <QColor>
#include <QWidget>

namespace tcr {

class TColorLabel : public QWidget {
    Q_OBJECT
public:
    explicit TColorLabel(QWidget* parent = nullptr);

    QString Caption() const { return caption_; }
    void SetCaption(const QString& v);
    // Position (from 1) of the first highlighted character; 0 after creation.
    int Start() const { return start_; }
    void SetStart(int v);
    // Number of highlighted characters.
    int Size() const { return size_; }
    void SetSize(int v);
    QColor HighColor() const { return highColor_; }
    void SetHighColor(const QColor& v);
    // Moves the highlight in one step.
    void SetRange(int start, int size);
    // Kept for the form; the label itself paints no background.
    QColor Color() const { return color_; }
    void SetColor(const QColor& v) { color_ = v; }

    // The caption's three runs: before, highlighted, after.
    struct Runs {
        QString before, high, after;
    };
    static Runs Split(const QString& caption, int start, int size);
    // The x range of the highlighted run at the given start and size.
    QRect HighRect(int start, int size) const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void RepaintRuns(int oldStart, int oldSize);

    QString caption_;
    int start_ = 0;
    int size_ = 0;
    QColor highColor_ = Qt::black;
    QColor color_;
};

} // namespace tcr
