#pragma once
// The audio session of a program whose stacks' module is not there: it has no input, and asking
// it to record or play says why (stacks::unavailableReason), so that a voice memo is refused the
// way it is without a microphone.

#include "platform/audio/Session.hpp"

namespace stacks {

class UnavailableSession final : public audio::Session {
  public:
    std::vector<std::string> availableInputs() const override { return {}; }
    bool setPreferredInput(const std::string& name, std::string* error) override;
    std::string preferredInput() const override { return {}; }
    double sampleRate() const override { return 0; }
    int inputChannels() const override { return 0; }
    audio::Format inputFormat() const override { return {}; }
    bool setInputGain(float gain, std::string* error) override;
    Category category() const override { return category_; }
    unsigned categoryOptions() const override { return options_; }
    bool setCategory(Category category, unsigned options, std::string* error) override;
    bool setActive(bool active, std::string* error) override;
    bool isActive() const override { return false; }
    void reportInterruption(bool began, bool shouldResume) override;

  private:
    Category category_ = Category::SoloAmbient;
    unsigned options_ = 0;
};

}  // namespace stacks
