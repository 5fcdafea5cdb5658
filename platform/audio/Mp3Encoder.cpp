/*
 * Wraps LAME behind Mp3Encoder: open configures and validates a LAME context from the settings,
 * and the returned encoder owns that context until it is destroyed. Mono and interleaved stereo
 * input go through different LAME entry points.
 */
#include "platform/audio/Mp3Encoder.hpp"

#include <lame/lame.h>

namespace audio {

namespace {

class LameEncoder : public Mp3Encoder {
  public:
    LameEncoder(lame_global_flags* flags, int channels) : flags_(flags), channels_(channels) {}
    // Pairs with lame_init in open; this object is the context's only owner.
    ~LameEncoder() override { lame_close(flags_); }

    int encode(const short* samples, std::size_t frames, unsigned char* out,
               std::size_t capacity) override {
        // Mono samples go in as the left channel alone.
        if (channels_ < 2)
            return lame_encode_buffer(flags_, samples, nullptr, int(frames), out, int(capacity));
        // LAME's interleaved call takes a non-const pointer, hence the cast.
        return lame_encode_buffer_interleaved(flags_, const_cast<short*>(samples), int(frames), out,
                                              int(capacity));
    }

    int flush(unsigned char* out, std::size_t capacity) override {
        return lame_encode_flush(flags_, out, int(capacity));
    }

  private:
    lame_global_flags* flags_;
    int channels_;
};

}  // namespace

std::unique_ptr<Mp3Encoder> Mp3Encoder::open(const Settings& settings, std::string* error) {
    lame_global_flags* flags = lame_init();
    if (flags == nullptr) {
        if (error)
            *error = "lame_init failed";
        return nullptr;
    }
    lame_set_quality(flags, settings.quality);
    lame_set_num_channels(flags, settings.channels);
    lame_set_mode(flags, settings.channels <= 1 ? MONO : STEREO);
    lame_set_in_samplerate(flags, settings.sampleRate);
    lame_set_out_samplerate(flags, settings.sampleRate);
    lame_set_brate(flags, settings.bitrateKbps);
    lame_set_bWriteVbrTag(flags, 0);
    // LAME checks the parameters here, so an unusable rate or bit rate fails open instead of the
    // first encode; the context is freed before returning.
    if (lame_init_params(flags) < 0) {
        lame_close(flags);
        if (error)
            *error = "lame_init_params refused";
        return nullptr;
    }
    return std::make_unique<LameEncoder>(flags, settings.channels);
}

}  // namespace audio
