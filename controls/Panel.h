// The plain panel that the slide and drag panels build on: a face in its
// colour, an outer and an inner bevel of BevelWidth pixels with BorderWidth
// pixels of face between them, and an optional centred caption. Its place
// among its siblings comes from its alignment (see AlignLayout.h).
#pragma once

#include "controls/AlignLayout.h"

#include <QColor>
#include <QWidget>

#include <functional>

namespace tcr {

enum class TBevelCut { bvNone, bvLowered, bvRaised };

class TPanel : public QWidget {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent = nullptr);

    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut v);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut v);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int v);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int v);
    QString Caption() const { return caption_; }
    void SetCaption(const QString& v);
    // The face colour; invalid (the default) means the palette's button face.
    QColor Color() const;
    void SetColor(const QColor& v);
    TAlign Align() const { return GetAlign(this); }
    void SetAlign(TAlign v) { tcr::SetAlign(this, v); }

    // Raised after every change of size.
    std::function<void(TPanel* Sender)> OnResize;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    TBevelCut bevelInner_ = TBevelCut::bvNone;
    TBevelCut bevelOuter_ = TBevelCut::bvRaised;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    QString caption_;
    QColor color_;
};

} // namespace tcr
