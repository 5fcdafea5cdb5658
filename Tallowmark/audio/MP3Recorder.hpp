#pragma once
// The recorder of every voice memo: 16-bit PCM at the input's rate, encoded by LAME (quality 7,
// constant 128 kbit/s, mono for one channel, else plain stereo) and appended as raw MP3
// frames to a file that no other recording shares.

#include <cstdio>
#include <string>
#include <vector>

#include "Tallowmark/audio/Recorder.hpp"

struct lame_global_struct;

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

  protected:
    void subAbandon() override;

  private:
    bool createFileExclusively();
    bool startEncoder();
    void append(int byteCount);
    void closeAll();

    lame_global_struct* gf1 = nullptr;
    std::FILE* hw = nullptr;
    std::string mp3filename;
    std::vector<unsigned char> mp3buf;
    bool writeFailed_ = false;
};

}  // namespace tallowmark
