#pragma once
// A player with no sound device: it keeps time on foundation::Clock and finishes through the main
// queue at the file's duration, read from its MP3 frames.

#include <memory>

#include "platform/audio/Player.hpp"

namespace audio {

class SilentPlayer : public Player {
  public:
    SilentPlayer(std::string path, double duration);
    ~SilentPlayer() override;

    bool play() override;
    void pause() override;
    void stop() override { pause(); }
    bool playing() const override { return playing_; }
    double currentTime() const override;
    void setCurrentTime(double seconds) override;
    double duration() const override { return duration_; }
    void setVolume(float volume) override { volume_ = volume; }

  private:
    void scheduleFinish();

    double duration_;
    double position_ = 0;  // at anchor_
    double anchor_ = 0;    // monotonic seconds when playing began
    bool playing_ = false;
    float volume_ = 1;
    // Tells a scheduled finish whether it is still the current one.
    std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

}  // namespace audio
