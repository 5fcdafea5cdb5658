/*
 * Plays one local file through QMediaPlayer and its audio output, both members of this object.
 * Reaching the end of the media calls finished(true), and playback errors are logged with the
 * path. The duration comes from the player once it reports one.
 */
#include "platform/audio/DevicePlayer.hpp"

#include <QUrl>
#include <cmath>

#include "platform/foundation/Log.hpp"

namespace audio {

DevicePlayer::DevicePlayer(std::string path, double knownDuration)
    : Player(std::move(path)), knownDuration_(knownDuration) {
    player_.setAudioOutput(&output_);
    player_.setSource(QUrl::fromLocalFile(QString::fromStdString(this->path())));
    // The slots are connected with player_ as their context, so they go away together with the
    // player.
    QObject::connect(&player_, &QMediaPlayer::mediaStatusChanged, &player_,
                     [this](QMediaPlayer::MediaStatus status) {
                         if (status == QMediaPlayer::EndOfMedia)
                             finished(true);
                     });
    QObject::connect(&player_, &QMediaPlayer::errorOccurred, &player_,
                     [this](QMediaPlayer::Error, const QString& message) {
                         foundation::logError("Playback of " + this->path() + " failed",
                                              message.toStdString());
                     });
}

bool DevicePlayer::play() {
    player_.play();
    // Reports failure only if the player is already in an error state right after play(); errors
    // that arrive later are only logged.
    return player_.error() == QMediaPlayer::NoError;
}

bool DevicePlayer::playing() const {
    return player_.playbackState() == QMediaPlayer::PlayingState;
}

void DevicePlayer::setCurrentTime(double seconds) {
    // Negative seconds clamp to 0, and seconds become rounded milliseconds; for example, 1.2345
    // becomes 1235.
    player_.setPosition(qint64(std::llround(std::max(0.0, seconds) * 1000.0)));
}

double DevicePlayer::duration() const {
    // Until the player reports a positive duration, the knownDuration_ given at construction is
    // used.
    if (player_.duration() > 0)
        return double(player_.duration()) / 1000.0;
    return knownDuration_;
}

}  // namespace audio
