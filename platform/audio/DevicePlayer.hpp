#pragma once
// A player on the system's sound device through Qt Multimedia.

#include <QAudioOutput>
#include <QMediaPlayer>

#include "platform/audio/Player.hpp"

namespace audio {

class DevicePlayer : public Player {
  public:
    // `knownDuration` is used until the media reports its own; 0 when unknown.
    DevicePlayer(std::string path, double knownDuration);

    bool play() override;
    void pause() override { player_.pause(); }
    void stop() override { player_.pause(); }
    bool playing() const override;
    double currentTime() const override { return double(player_.position()) / 1000.0; }
    void setCurrentTime(double seconds) override;
    double duration() const override;
    void setVolume(float volume) override { output_.setVolume(volume); }

  private:
    QAudioOutput output_;
    QMediaPlayer player_;
    double knownDuration_;
};

}  // namespace audio
