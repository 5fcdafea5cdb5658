#pragma once
// The recorder of every voice memo: 16-bit PCM at the input's rate, encoded by LAME (quality 7,
// constant 128 kbit/s, mono for one channel, else plain stereo) and appended as raw MP3
// frames to a file that no other recording shares.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Tallowmark/audio/Recorder.hpp"

namespace audio {
class Mp3Encoder;
}

namespace tallowmark {

class MP3Recorder : public Recorder {
  public:
    MP3Recorder();
    explicit MP3Recorder(const std::string& folder);
    ~MP3Recorder() override;

    std::string format() const override { return "mp3"; }
    void subDataFormat(audio::Format& format) const override;
    bool subStart() override;
    void subWriteAudioBuffer(const audio::Buffer& buffer) override;
    void subStop() override;

    // LAME's bound for the bytes one encoder call can give for `frames` input frames.
    static std::size_t worstCaseBytes(std::size_t frames);
    // What to ask of an input of format `input`: its rate, or 48 kHz from a device whose rate
    // MP3 cannot carry (the sound server resamples; a file cannot be), and at most two channels.
    static audio::Format captureFormat(const audio::Format& input, bool fromFile);
    // The bytes the encoder may write into per call.
    std::size_t outputCapacity() const { return mp3buf.size(); }

  protected:
    void subAbandon() override;
    // The encoder's own steps. encode answers the bytes it put into the output buffer, or a
    // negative LAME error code.
    virtual bool startEncoder();
    virtual int encode(const audio::Buffer& buffer, std::size_t frames);

  private:
    bool createFileExclusively();
    void append(int byteCount);
    void closeAll();

    std::unique_ptr<audio::Mp3Encoder> encoder_;
    std::FILE* hw = nullptr;
    std::string mp3filename;
    std::vector<unsigned char> mp3buf;
    bool writeFailed_ = false;
};

}  // namespace tallowmark
