#include "platform/preview/VideoPane.hpp"

#include <QAudioOutput>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaFormat>
#include <QMediaPlayer>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <algorithm>
#include <cmath>

#include "platform/audio/Player.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/Placeholders.hpp"
#include "platform/media/VideoProbe.hpp"
#include "platform/preview/SeekBar.hpp"
#include "platform/preview/VideoTrim.hpp"
#include "platform/ui/host/Notice.hpp"

namespace preview {

namespace {

constexpr double minimumLength = 0.1;  // seconds a trim keeps at least
constexpr int kFreshPlayers = 2;       // players made anew after failures, before giving up

QPushButton* button(const char* key, QWidget* parent) {
    return new QPushButton(QString::fromStdString(foundation::localized(key)), parent);
}

}  // namespace

QString clockText(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    long tenths = std::lround(seconds * 10);
    long whole = tenths / 10;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(whole / 3600)
        .arg(whole / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'))
        .arg(tenths % 10);
}

// Qt's GStreamer backend without its plug-ins decodes nothing (and its player crashes when made),
// so a player is made only when the backend can decode some format.
static bool canPlayVideos() {
    static const bool available =
        !QMediaFormat().supportedFileFormats(QMediaFormat::Decode).isEmpty();
    return available;
}

namespace {

std::optional<bool>& soundForTests() {
    static std::optional<bool> sound;
    return sound;
}

// Without a sound device (no sound server, or silent output asked for) the picture plays alone:
// an output bound to nothing would stop the whole video.
bool soundIsTaken() {
    if (soundForTests())
        return *soundForTests();
    return !audio::Player::usesSilentOutput();
}

// The video's picture fitted to the pane: the file's first frame at once, then each frame the
// player shows (played, or sought to while paused).
class FrameView : public QWidget {
  public:
    FrameView(QWidget* parent, QImage frame) : QWidget(parent), frame_(std::move(frame)) {}
    void setFrame(QImage frame) {
        frame_ = std::move(frame);
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (frame_.isNull())
            return;
        QSizeF fitted = QSizeF(frame_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        QRectF place(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                     fitted);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(place, frame_);
    }

  private:
    QImage frame_;
};

}  // namespace

VideoView::VideoView(QWidget* parent, std::filesystem::path path)
    : QWidget(parent), path_(std::move(path)) {
    screen_ = new QStackedLayout;
    still_ = new FrameView(this, QImage());
    screen_->addWidget(still_);

    play_ = button("Play", this);
    slider_ = new SeekBar(this);
    time_ = new QLabel(this);
    range_ = new QLabel(this);
    setStart_ = button("Start Here", this);
    setEnd_ = button("End Here", this);
    trim_ = button("Trim", this);

    auto* transport = new QHBoxLayout;
    transport->addWidget(play_);
    transport->addWidget(slider_, 1);
    transport->addWidget(time_);
    // The part to keep gets a line of its own: beside the three buttons it would lose its last
    // digits in a narrow window.
    range_->setAlignment(Qt::AlignCenter);
    auto* trimming = new QHBoxLayout;
    trimming->addWidget(setStart_);
    trimming->addStretch(1);
    trimming->addWidget(setEnd_);
    trimming->addWidget(trim_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 8);
    layout->addLayout(screen_, 1);
    layout->addLayout(transport);
    layout->addWidget(range_);
    layout->addLayout(trimming);

    connect(play_, &QPushButton::clicked, this, [this] { togglePlay(); });
    // Every change the user makes (a drag, a click on the bar, the keys) moves the video too;
    // the position shown while playing is set with the signal held back.
    connect(slider_, &QSlider::valueChanged, this, [this](int tenths) { seek(tenths / 10.0); });
    connect(setStart_, &QPushButton::clicked, this, [this] { setTrimStart(position_); });
    connect(setEnd_, &QPushButton::clicked, this, [this] { setTrimEnd(position_); });
    connect(trim_, &QPushButton::clicked, this, [this] { requestTrim(); });
    reload();
    // Starting the media backend takes a second or two the first time: the pane shows first,
    // with the first frame and the controls, and the player comes on the next turn.
    foundation::MainQueue::async([view = QPointer<VideoView>(this)] {
        if (view)
            view->attachPlayer();
    });
}

void VideoView::attachPlayer() {
    if (player_)
        return;
    if (!canPlayVideos()) {
        auto* note = new QLabel(
            QString::fromStdString(foundation::localized("This computer cannot play videos")),
            this);
        note->setAlignment(Qt::AlignCenter);
        note->setWordWrap(true);
        screen_->addWidget(note);
        screen_->setCurrentWidget(note);
        return;
    }
    // Every frame, played or sought to, is drawn as a picture in the pane: the player's own
    // widget sets up a GPU surface on the main thread at the first frame, and a player kept
    // waiting for it fails ("Internal data stream error") before it showed anything.
    frames_ = new QVideoSink(this);
    // Queued: the player waits for its frame to be taken, and turning the first one into a
    // picture starts the converter, which must not make it wait.
    connect(
        frames_, &QVideoSink::videoFrameChanged, this,
        [this](const QVideoFrame& frame) {
            if (!frame.isValid())
                return;
            if (QImage image = frame.toImage(); !image.isNull())
                static_cast<FrameView*>(still_)->setFrame(std::move(image));
        },
        Qt::QueuedConnection);
    makePlayer(soundIsTaken());
    if (!busy_)
        openAt(position_);
    refreshRange();
}

void VideoView::makePlayer(bool withSound) {
    player_ = new QMediaPlayer(this);
    if (withSound) {
        auto* sound = new QAudioOutput(player_);
        player_->setAudioOutput(sound);
    }
    player_->setVideoSink(frames_);
    connect(player_, &QMediaPlayer::positionChanged, this,
            [this](qint64 ms) { showPosition(ms / 1000.0); });
    connect(player_, &QMediaPlayer::playbackStateChanged, this, [this] { showPlayState(); });
    connect(player_, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString& why) { playerFailed(why); });
}

bool VideoView::playsSound() const {
    return player_ && player_->audioOutput();
}

void VideoView::setSoundForTests(std::optional<bool> sound) {
    soundForTests() = sound;
}

void VideoView::openAt(double seconds) {
    player_->setSource(QUrl::fromLocalFile(QString::fromStdString(path_.string())));
    // Paused rather than stopped, the video shows the frame at its position (the first one at
    // opening, the one sought to later), so that trim points are chosen on what is seen.
    player_->pause();
    if (seconds > 0)
        player_->setPosition(static_cast<qint64>(std::llround(seconds * 1000)));
}

void VideoView::showPlayState() {
    play_->setText(QString::fromStdString(foundation::localized(isPlaying() ? "Pause" : "Play")));
}

// A player fails ("Internal data stream error") when the main thread kept it waiting for a moment
// (the first video of a run starts the media libraries) or when a sound server that is there
// takes no sound. A failed player is never used again: a fresh one opens the video where it was
// and goes on playing if it played, the second time without sound. Only a video that fails
// without sound too cannot play here, and the user is told so rather than left with a still
// picture under a Pause button.
void VideoView::playerFailed(const QString& why) {
    foundation::logError("cannot play " + path_.native(), why.toStdString());
    const bool withSound = player_->audioOutput() != nullptr && failures_ == 0;
    const bool wasPlaying = isPlaying();
    ++failures_;
    player_->disconnect(this);
    player_->stop();
    player_->setVideoSink(nullptr);
    player_->deleteLater();
    makePlayer(withSound);
    if (failures_ <= kFreshPlayers) {
        if (!busy_) {
            openAt(position_);
            if (wasPlaying)
                player_->play();
        }
        return;
    }
    failure_ = why.toStdString();
    showPlayState();
    tellCannotPlay();
}

void VideoView::tellCannotPlay() const {
    ui::showNotice(foundation::localized("This video cannot be played: %@", {failure_}));
}

VideoView::~VideoView() {
    if (player_)
        player_->stop();
}

void VideoView::reload() {
    if (player_) {
        player_->stop();
        player_->setSource(QUrl());
    }
    std::string error;
    duration_ = videoDuration(path_, &error).value_or(0);
    if (duration_ <= 0)
        foundation::logError("cannot read the length of " + path_.native(), error);
    // The file may have changed (a trim): its first frame is read again and shown in place of
    // the last one played.
    auto probed = media::probeVideo(path_.string());
    static_cast<FrameView*>(still_)->setFrame(probed ? probed->firstFrame : QImage());
    start_ = 0;
    end_ = duration_;
    {
        QSignalBlocker quiet(slider_);
        slider_->setRange(0, static_cast<int>(std::lround(duration_ * 10)));
    }
    // A changed file gets its tries again.
    failure_.clear();
    failures_ = 0;
    if (player_)
        openAt(0);
    showPosition(0);
    refreshRange();
}

void VideoView::requestTrim() {
    if (canTrim() && trimRequested_)
        trimRequested_(start_, end_);
}

bool VideoView::isPlaying() const {
    return player_ && player_->playbackState() == QMediaPlayer::PlayingState;
}

void VideoView::togglePlay() {
    if (!player_)
        return;
    if (!failure_.empty()) {
        tellCannotPlay();
        return;
    }
    if (isPlaying())
        player_->pause();
    else
        player_->play();
}

void VideoView::seek(double seconds) {
    seconds = std::clamp(seconds, 0.0, duration_);
    if (player_) {
        // A video played to its end has stopped, and a stopped player shows nothing it is sent
        // to: paused, it shows the frame there.
        if (failure_.empty() && player_->playbackState() == QMediaPlayer::StoppedState)
            player_->pause();
        player_->setPosition(static_cast<qint64>(std::llround(seconds * 1000)));
    }
    showPosition(seconds);
}

void VideoView::showPosition(double seconds) {
    position_ = seconds;
    if (!slider_->isSliderDown()) {
        QSignalBlocker quiet(slider_);
        slider_->setValue(static_cast<int>(std::lround(seconds * 10)));
    }
    time_->setText(clockText(seconds) + QStringLiteral(" / ") + clockText(duration_));
}

void VideoView::setTrimStart(double seconds) {
    start_ = std::clamp(seconds, 0.0, std::max(0.0, end_ - minimumLength));
    refreshRange();
}

void VideoView::setTrimEnd(double seconds) {
    end_ = std::clamp(seconds, std::min(duration_, start_ + minimumLength), duration_);
    refreshRange();
}

bool VideoView::canTrim() const {
    return !busy_ && duration_ > 0 && end_ - start_ >= minimumLength &&
           (start_ > 0 || end_ < duration_);
}

QString VideoView::rangeText() const {
    return clockText(start_) + QStringLiteral(" – ") + clockText(end_);
}

void VideoView::refreshRange() {
    range_->setText(rangeText());
    trim_->setEnabled(canTrim());
    bool usable = !busy_ && duration_ > 0;
    // Without a player the range is still set by the slider's position.
    play_->setEnabled(usable && player_);
    for (QWidget* control : {static_cast<QWidget*>(slider_), static_cast<QWidget*>(setStart_),
                             static_cast<QWidget*>(setEnd_)})
        control->setEnabled(usable);
}

void VideoView::setBusy(bool busy) {
    busy_ = busy;
    if (busy && player_) {
        player_->stop();
        player_->setSource(QUrl());
    }
    refreshRange();
    if (busy)
        range_->setText(QString::fromStdString(foundation::localized("Trimming…")));
}

}  // namespace preview
