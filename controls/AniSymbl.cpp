/*
 * Shows a named clip as a series of images rendered in advance and stepped by a timer. Changes of
 * name, state or style go through OpenOrClose, which drops the frames and loads them again if the
 * clip should be open; changes of range or cycles go only through Play, which restarts a clip in
 * the playing state. Both reach Start, which sets the range and the timer; Tick then moves frame_
 * and paintEvent draws that frame.
 */
#include "controls/AniSymbl.h"

#include "controls/Clips.h"
#include "platform/core/Exceptions.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace tcr {

TAnimatedSymbol::TAnimatedSymbol(QWidget* parent) : QWidget(parent)
{
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, [this] { Tick(); });
    resize(32, 32);
}

TAnimatedSymbol::~TAnimatedSymbol() = default;

QStringList TAnimatedSymbol::ClipNames() { return clips::Names(); }

bool TAnimatedSymbol::Playing() const { return timer_->isActive(); }

QSize TAnimatedSymbol::FrameSize() const { return frames_.empty() ? QSize() : frames_.front().size(); }

void TAnimatedSymbol::SetAVIName(const QString& v)
{
    // There is no test for an unchanged value here or in SetState: setting the same one again
    // reopens the clip from its start.
    aviName_ = v;
    OpenOrClose();
}

void TAnimatedSymbol::SetState(TAnimatedState v)
{
    state_ = v;
    OpenOrClose();
}

// A change of style opens the clip again, as a new window of the common
// control would.
void TAnimatedSymbol::SetCenter(bool v)
{
    // Reopening would throw a running clip back to its start, so an unchanged value does nothing.
    if (v == center_)
        return;
    center_ = v;
    OpenOrClose();
}

void TAnimatedSymbol::SetTransparent(bool v)
{
    if (v == transparent_)
        return;
    transparent_ = v;
    OpenOrClose();
}

void TAnimatedSymbol::SetAutoPlay(bool v)
{
    if (v == autoPlay_)
        return;
    autoPlay_ = v;
    OpenOrClose();
}

void TAnimatedSymbol::SetPlayFrom(std::int16_t v)
{
    playFrom_ = v;
    // Play acts only in the playing state with frames loaded; otherwise the value waits for the
    // next start.
    Play();
}

void TAnimatedSymbol::SetPlayTo(std::int16_t v)
{
    playTo_ = v;
    Play();
}

void TAnimatedSymbol::SetCycles(std::int16_t v)
{
    cycles_ = v;
    Play();
}

void TAnimatedSymbol::OpenOrClose()
{
    // Everything is reset first, so a failed open leaves the control stopped and empty, though the
    // new name or state stays set.
    timer_->stop();
    frames_.clear();
    frame_ = 0;
    if ((autoPlay_ || state_ != TAnimatedState::acmClosed) && !aviName_.isEmpty()) {
        clips::ClipInfo info{};
        if (!clips::Find(aviName_, &info)) {
            // Asked for before the throw, because the update at the end is then not reached and
            // the old picture would remain.
            update();
            throw Exception("Could not open AVI \"" + aviName_.toStdString() +
                            "\"\r\rIt must be a silent AVI file/resource.");
        }
        frames_ = clips::Render(aviName_);
        frameTime_ = info.frameTime;
        if (!center_)
            resize(info.size); // without centring the control takes the clip's size
        if (autoPlay_)
            Start(0, -1, -1); // plays by itself once opened
        // In the playing state this replaces the endless run over the whole clip with the range
        // and cycles that were set.
        Play();
    }
    update();
}

void TAnimatedSymbol::Play()
{
    if (state_ == TAnimatedState::acmPlaying && !frames_.empty())
        Start(playFrom_, playTo_, cycles_);
}

// A negative or too large end means the last frame, and negative cycles mean endless. With 10
// frames, 3, -1 and 2 play frames 3 to 9 twice; from 5 to 2 gives the single frame 5, which stands
// still.
void TAnimatedSymbol::Start(int from, int to, int cycles)
{
    const int last = int(frames_.size()) - 1;
    if (to < 0 || to > last)
        to = last;
    from = std::clamp(from, 0, last);
    from_ = from;
    to_ = std::max(from, to);
    frame_ = from_;
    cyclesLeft_ = cycles < 0 ? -1 : cycles;
    if (cyclesLeft_ == 0 || from_ == to_) {
        timer_->stop(); // nothing to run: the first frame stands
    } else {
        // An interval of 0 would make the timer fire on every pass of the event loop.
        timer_->start(std::max(1, frameTime_));
    }
    update();
}

void TAnimatedSymbol::Tick()
{
    // cyclesLeft_ counts the rounds still to play, the current one included.
    if (frame_ < to_) {
        ++frame_;
        // Frames 0 to 2 with two cycles show 0 1 2 0 1 2 and stop: the wrap lowers the count from
        // 2 to 1, and the next arrival at frame 2 ends it. An endless count of -1 never matches.
        if (frame_ == to_ && cyclesLeft_ == 1) {
            cyclesLeft_ = 0;
            timer_->stop(); // the last round ends on its last frame
        }
    } else {
        if (cyclesLeft_ > 0)
            --cyclesLeft_;
        frame_ = from_;
    }
    update();
}

void TAnimatedSymbol::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!transparent_)
        p.fillRect(rect(), palette().color(QPalette::Base));
    if (frames_.empty())
        return;
    const QImage& pm = frames_[std::size_t(std::clamp(frame_, 0, int(frames_.size()) - 1))];
    // A clip larger than the control gets a negative offset, so it is cut about equally on both
    // sides.
    const QPoint at = center_ ? QPoint((width() - pm.width()) / 2, (height() - pm.height()) / 2) : QPoint(0, 0);
    p.drawImage(at, pm);
}

} // namespace tcr
