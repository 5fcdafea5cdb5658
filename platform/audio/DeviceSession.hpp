#pragma once
// The audio session that speaks to the sound server through Qt Multimedia (or records from the
// WAV file that stands in for a microphone): what Session::shared() is wherever the stacks are
// loaded.

#include <QAudioDevice>
#include <memory>

#include "platform/audio/Session.hpp"

class QMediaDevices;

namespace audio {

class DeviceSession final : public Session {
  public:
    static DeviceSession& shared();

    std::vector<std::string> availableInputs() const override;
    bool setPreferredInput(const std::string& name, std::string* error = nullptr) override;
    std::string preferredInput() const override;
    QAudioDevice preferredDevice() const;  // null with a file input or no device

    double sampleRate() const override;
    int inputChannels() const override;
    Format inputFormat() const override;

    bool setInputGain(float gain, std::string* error = nullptr) override;

    Category category() const override { return category_; }
    unsigned categoryOptions() const override { return options_; }
    bool setCategory(Category category, unsigned options, std::string* error = nullptr) override;
    bool setActive(bool active, std::string* error = nullptr) override;
    bool isActive() const override { return active_; }

    void reportInterruption(bool began, bool shouldResume) override;

  private:
    DeviceSession();
    void devicesChanged();

    std::unique_ptr<QMediaDevices> devices_;
    std::string preferred_;
    std::size_t inputCount_ = 0;
    Category category_ = Category::SoloAmbient;
    unsigned options_ = 0;
    bool active_ = false;
};

}  // namespace audio
