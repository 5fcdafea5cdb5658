/*
 * Tells whether a sample rate is one of the nine that MPEG 1, 2 and 2.5 streams carry, by exact
 * match.
 */
#include "platform/audio/Format.hpp"

#include <algorithm>
#include <array>

namespace audio {

bool isMp3SampleRate(int sampleRate) {
    static constexpr std::array<int, 9> rates = {8000,  11025, 12000, 16000, 22050,
                                                 24000, 32000, 44100, 48000};
    return std::find(rates.begin(), rates.end(), sampleRate) != rates.end();
}

}  // namespace audio
