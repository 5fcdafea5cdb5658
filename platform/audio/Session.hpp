#pragma once
// The process's audio session: which input records, at what rate and channel count, the category
// and options the process asked for, and whether it is active. Its notices go out on the default
// notification centre:
//   kRouteChangeNotice   userInfo "reason" (int): kNewDeviceAvailable or kOldDeviceUnavailable
//   kInterruptionNotice  userInfo "type" (int): kInterruptionBegan or kInterruptionEnded,
//                        and with the end "options" (int): kShouldResume or 0
// A device that appears or goes away is a route change; a capture stream that dies is an
// interruption. The program's session comes from the stacks' module (platform/stacks), which
// makes the one that speaks to the sound server (DeviceSession).

#include <string>
#include <vector>

#include "platform/audio/Format.hpp"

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

    virtual ~Session() = default;

    // First use on the main thread.
    static Session& shared();

    // Inputs by name; with a file input, that file is the only one.
    virtual std::vector<std::string> availableInputs() const = 0;
    virtual bool setPreferredInput(const std::string& name, std::string* error = nullptr) = 0;
    virtual std::string preferredInput() const = 0;

    // The current input's own format; zero when there is no input.
    virtual double sampleRate() const = 0;
    virtual int inputChannels() const = 0;
    virtual Format inputFormat() const = 0;

    bool inputGainSettable() const { return false; }
    virtual bool setInputGain(float gain, std::string* error = nullptr) = 0;

    virtual Category category() const = 0;
    virtual unsigned categoryOptions() const = 0;
    virtual bool setCategory(Category category, unsigned options, std::string* error = nullptr) = 0;
    virtual bool setActive(bool active, std::string* error = nullptr) = 0;
    virtual bool isActive() const = 0;

    // Posts the interruption notice (from any thread; delivered on the main thread).
    virtual void reportInterruption(bool began, bool shouldResume) = 0;
};

}  // namespace audio
