#pragma once
// Plays one audio file. The finish callback runs on the main thread when playback reaches the end.
//
// Output goes to the system's sound device through Qt Multimedia. With TALLOWMARK_AUDIO_OUTPUT set
// to "null", or when the system has no output device, a silent output takes its place: it keeps
// time on foundation::Clock and finishes through the main queue, so tests play a recording to its
// end by advancing the clock and pumping the queue.

#include <functional>
#include <memory>
#include <string>

namespace audio {

class Player {
  public:
    using FinishHandler = std::function<void(bool successfully)>;

    // Nothing when the file is missing or cannot be played; `error` says why.
    static std::unique_ptr<Player> open(const std::string& path, std::string* error = nullptr);
    static bool usesSilentOutput();

    virtual ~Player() = default;

    virtual bool play() = 0;  // from the current time
    virtual void pause() = 0;
    virtual void stop() = 0;  // stops playing and keeps the current time
    virtual bool playing() const = 0;
    virtual double currentTime() const = 0;  // seconds
    virtual void setCurrentTime(double seconds) = 0;
    virtual double duration() const = 0;
    virtual void setVolume(float volume) = 0;

    void setOnFinish(FinishHandler handler) { onFinish_ = std::move(handler); }

    // Kept for callers that set them; this player plays at normal rate without meters.
    bool enableRate = false;
    int numberOfLoops = 0;
    bool meteringEnabled = false;

    const std::string& path() const { return path_; }

  protected:
    explicit Player(std::string path) : path_(std::move(path)) {}
    void finished(bool successfully) {
        if (onFinish_)
            onFinish_(successfully);
    }

  private:
    std::string path_;
    FinishHandler onFinish_;
};

}  // namespace audio
