#pragma once
// The process's audio session: which input records, at what rate and channel count, the category
// and options the process asked for, and whether it is active. Its notices go out on the default
// notification centre:
//   kRouteChangeNotice   userInfo "reason" (int): kNewDeviceAvailable or kOldDeviceUnavailable
//   kInterruptionNotice  userInfo "type" (int): kInterruptionBegan or kInterruptionEnded,
//                        and with the end "options" (int): kShouldResume or 0
// A device that appears or goes away is a route change; a capture stream that dies is an
// interruption.

#include <QAudioDevice>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Format.hpp"

class QMediaDevices;

namespace audio {

class Session {
  public:
    enum class Category { Ambient, SoloAmbient, Playback, Record, PlayAndRecord };
    enum Option : unsigned {
        kMixWithOthers = 0x1,
        kDuckOthers = 0x2,
        kAllowBluetooth = 0x4,
        kDefaultToSpeaker = 0x8,
        kAllowBluetoothA2DP = 0x20,
        kAllowAirPlay = 0x40,
    };

    static constexpr const char* kRouteChangeNotice = "AudioSessionRouteChange";
    static constexpr const char* kInterruptionNotice = "AudioSessionInterruption";
    static constexpr int kNewDeviceAvailable = 1;
    static constexpr int kOldDeviceUnavailable = 2;
    static constexpr int kCategoryChange = 3;
    static constexpr int kInterruptionEnded = 0;
    static constexpr int kInterruptionBegan = 1;
    static constexpr int kShouldResume = 1;

    // First use on the main thread.
    static Session& shared();

    // Inputs by name; with a file input, that file is the only one.
    std::vector<std::string> availableInputs() const;
    bool setPreferredInput(const std::string& name, std::string* error = nullptr);
    std::string preferredInput() const;
    QAudioDevice preferredDevice() const;  // null with a file input or no device

    // The current input's own format; zero when there is no input.
    double sampleRate() const;
    int inputChannels() const;
    Format inputFormat() const;

    bool inputGainSettable() const { return false; }
    bool setInputGain(float gain, std::string* error = nullptr);

    Category category() const { return category_; }
    unsigned categoryOptions() const { return options_; }
    bool setCategory(Category category, unsigned options, std::string* error = nullptr);
    bool setActive(bool active, std::string* error = nullptr);
    bool isActive() const { return active_; }

    // Posts the interruption notice (from any thread; delivered on the main thread).
    void reportInterruption(bool began, bool shouldResume);

  private:
    Session();
    void devicesChanged();

    std::unique_ptr<QMediaDevices> devices_;
    std::string preferred_;
    std::size_t inputCount_ = 0;
    Category category_ = Category::SoloAmbient;
    unsigned options_ = 0;
    bool active_ = false;
};

}  // namespace audio
