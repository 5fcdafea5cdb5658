// Any bytes as a WAVE file of the stand-in microphone: opening never crashes, a file that opens
// has a format the reader can use, and reading any frames gives exactly the asked-for samples.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "MemoryFile.hpp"
#include "platform/audio/WavFile.hpp"

namespace {

void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "WAVE reader: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto file = audio::WavFile::open(fuzzing::memoryFile(data, size));
    if (!file)
        return 0;
    const auto& format = file->format();
    require(format.valid() && format.channels <= 8, "opened a format it cannot use");
    require(file->frameCount() >= 0, "a negative frame count");
    std::vector<std::int16_t> samples;
    for (std::int64_t first : {std::int64_t(0), file->frameCount() - 1, file->frameCount() + 5}) {
        file->read(std::max<std::int64_t>(first, 0), 64, samples);
        require(samples.size() == std::size_t(64 * format.channels), "not the asked-for samples");
    }
    return 0;
}
