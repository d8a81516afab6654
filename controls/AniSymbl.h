// A small control that plays a silent clip while a long operation runs: the
// folder scan ("AVI_SCAN"), adding to a zip archive ("AVI_ZIP"), copying
// ("AVI_COPY") and moving ("AVI_MOVE") files. The clips are frame strips
// drawn by the program itself, looked up by those names.
#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <vector>

class QTimer;

namespace tcr {

enum class TAnimatedState { acmOpen, acmClosed, acmPlaying };

class TAnimatedSymbol : public QWidget {
    Q_OBJECT
public:
    explicit TAnimatedSymbol(QWidget* parent = nullptr);
    ~TAnimatedSymbol() override;

    QString AVIName() const { return aviName_; }
    // Stores the name, then opens or closes the clip; an unknown name raises
    // tcr::Exception ("Could not open AVI ...").
    void SetAVIName(const QString& v);
    bool Center() const { return center_; }
    void SetCenter(bool v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    std::int16_t PlayFrom() const { return playFrom_; }
    void SetPlayFrom(std::int16_t v);
    std::int16_t PlayTo() const { return playTo_; }
    void SetPlayTo(std::int16_t v);
    std::int16_t Cycles() const { return cycles_; }
    void SetCycles(std::int16_t v);
    TAnimatedState State() const { return state_; }
    void SetState(TAnimatedState v);
    bool AutoPlay() const { return autoPlay_; }
    void SetAutoPlay(bool v);

    // What the control shows: whether a clip is open, whether it runs, the
    // frame on show, and the open clip's frame count, size and frame time.
    bool ClipOpen() const { return !frames_.empty(); }
    bool Playing() const;
    int Frame() const { return frame_; }
    int FrameCount() const { return int(frames_.size()); }
    QSize FrameSize() const;
    int FrameTime() const { return frameTime_; }

    // The names of the built-in clips.
    static QStringList ClipNames();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void OpenOrClose(); // assigning the name, the state or a style
    void Play();        // assigning the play range or cycles
    void Start(int from, int to, int cycles);
    void Tick();

    QString aviName_;
    bool center_ = true;
    bool transparent_ = true;
    std::int16_t playFrom_ = 0;
    std::int16_t playTo_ = -1;
    std::int16_t cycles_ = -1;
    TAnimatedState state_ = TAnimatedState::acmClosed;
    bool autoPlay_ = true;

    std::vector<QImage> frames_;
    int frameTime_ = 0;
    int frame_ = 0;
    int from_ = 0;
    int to_ = 0;
    int cyclesLeft_ = 0; // -1 without end
    QTimer* timer_ = nullptr;
};

} // namespace tcr
