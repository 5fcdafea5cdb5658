/*
 * Carries out the MP3 steps that Recorder calls. subDataFormat chooses the capture format and
 * subStart checks it, creates a file under a name no other file has, starts the encoder and sizes
 * the output buffer. subWriteAudioBuffer encodes each buffer from the queue thread and appends the
 * bytes to the file. subStop writes the encoder's tail, syncs and closes, while subAbandon closes
 * and deletes the file. A failed write is reported once through reportWriteFailure.
 */
#include "Tallowmark/audio/MP3Recorder.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "Tallowmark/audio/Helper.hpp"
#include "platform/audio/Mp3Encoder.hpp"
#include "platform/audio/Session.hpp"
#include "platform/foundation/Log.hpp"

namespace fs = std::filesystem;

namespace tallowmark {

namespace {

constexpr int kQuality = 7;
constexpr int kBitrateKbps = 128;
constexpr int kMaxNameVariants = 1000;
constexpr std::size_t kFlushBytes = 7200;
constexpr int kDeviceFallbackRate = 48000;

// "2024-05-06 13:45:10.mp3" → "2024-05-06 13:45:10 2.mp3"
std::string variantName(const std::string& name, int number) {
    // Passed through validFileName so the variant obeys the same component rules and byte cut as
    // the first name.
    fs::path path(name);
    std::string suffix = " " + std::to_string(number) + path.extension().string();
    return Helper::validFileName(path.stem().string() + suffix);
}

}  // namespace

// Recorder's own constructor cannot reach this class's format(), so initWithPath runs here, where
// the name gets the ".mp3" suffix.
MP3Recorder::MP3Recorder() : Recorder(NoInit{}) {
    initWithPath(Helper::shared().audioSavePath());
}

MP3Recorder::MP3Recorder(const std::string& folder) : Recorder(NoInit{}) {
    initWithPath(folder);
}

MP3Recorder::~MP3Recorder() {
    // The base destructor can no longer reach subStop: finish the file here.
    stop();
    // Also closes file and encoder when stop did nothing because the recorder was already stopped;
    // closeAll can run twice, since it clears hw.
    closeAll();
}

std::size_t MP3Recorder::worstCaseBytes(std::size_t frames) {
    // For 1152 frames: 1152 + 288 + 7200 = 8640 bytes.
    return frames + (frames + 3) / 4 + kFlushBytes;  // 1.25 × frames + 7200, rounded up
}

audio::Format MP3Recorder::captureFormat(const audio::Format& input, bool fromFile) {
    audio::Format format;
    format.sampleRate = input.sampleRate;
    format.channels = std::min(input.channels, 2);  // mono, or the first two channels
    // The rate is replaced only for a valid device input. A file input, or an invalid format,
    // keeps its rate, and subStart then refuses a rate MP3 cannot carry.
    if (!audio::isMp3SampleRate(format.sampleRate) && input.valid() && !fromFile)
        format.sampleRate = kDeviceFallbackRate;
    return format;
}

void MP3Recorder::subDataFormat(audio::Format& format) const {
    format = captureFormat(audio::Session::shared().inputFormat(),
                           audio::InputQueue::fileInputPath().has_value());
}

bool MP3Recorder::subStart() {
    const audio::Format format = aqc().mDataFormat;
    if (!audio::isMp3SampleRate(format.sampleRate) || format.channels < 1 || format.channels > 2) {
        foundation::logError("Could not start the MP3 encoder",
                             "unsupported capture format " + std::to_string(format.sampleRate) +
                                 " Hz, " + std::to_string(format.channels) + " channels");
        return false;
    }
    if (!createFileExclusively())
        return false;
    if (!startEncoder()) {
        subAbandon();
        return false;
    }
    // frameSize is the queue buffer size from prepareToRecord, twice the rate in bytes. At 44100
    // Hz and 4 bytes a frame that is 22050 frames, so 22050 + 5513 + 7200 = 34763 bytes.
    std::size_t framesPerBuffer = aqc().frameSize / std::size_t(format.bytesPerFrame());
    mp3buf.assign(worstCaseBytes(framesPerBuffer), 0);
    // Cleared so an earlier failure does not silence this recording.
    writeFailed_ = false;
    return true;
}

bool MP3Recorder::createFileExclusively() {
    fs::path folder = fs::path(recorderPath()).parent_path();
    std::string name = recordName();
    // Tries the first name, then variants 2 to 1000, which makes 1000 attempts. O_EXCL makes open
    // fail with EEXIST instead of reusing a file, so checking the name and creating the file are
    // one step.
    for (int number = 2; number <= kMaxNameVariants + 1; ++number) {
        fs::path path = folder / name;
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            hw = ::fdopen(fd, "wb");
            // The file just created is removed, and the loop ends in the general failure log
            // below.
            if (hw == nullptr) {
                ::close(fd);
                ::unlink(path.c_str());
                break;
            }
            // Keeps Recorder's name and path in step with the variant actually created.
            renameRecording(name, path.string());
            mp3filename = path.string();
            return true;
        }
        if (errno != EEXIST) {
            foundation::logError("Could not create file " + path.string(), std::strerror(errno));
            return false;
        }
        // Always built from the first name, since Recorder's name changes only on success. The
        // third try is therefore "X 3.mp3", not "X 2 3.mp3".
        name = variantName(recordName(), number);
    }
    foundation::logError("Could not create file", "no free name beside " + recordName());
    return false;
}

bool MP3Recorder::startEncoder() {
    const audio::Format format = aqc().mDataFormat;
    std::string error;
    encoder_ = audio::Mp3Encoder::open({format.sampleRate, format.channels, kQuality, kBitrateKbps},
                                       &error);
    if (!encoder_) {
        foundation::logError("Could not start the MP3 encoder", error);
        return false;
    }
    return true;
}

void MP3Recorder::subWriteAudioBuffer(const audio::Buffer& buffer) {
    // Buffers that arrive after closeAll, or after a failed start, are dropped.
    if (!encoder_ || hw == nullptr)
        return;
    const audio::Format format = aqc().mDataFormat;
    const std::size_t frames = buffer.byteCount / std::size_t(format.bytesPerFrame());
    if (frames == 0)
        return;
    // Grows when a buffer carries more frames than were planned for at start; it never shrinks.
    if (mp3buf.size() < worstCaseBytes(frames))
        mp3buf.resize(worstCaseBytes(frames));
    append(encode(buffer, frames));
}

int MP3Recorder::encode(const audio::Buffer& buffer, std::size_t frames) {
    return encoder_->encode(buffer.samples, frames, mp3buf.data(), mp3buf.size());
}

void MP3Recorder::append(int byteCount) {
    // A negative count is logged on every buffer but does not stop later writes.
    if (byteCount < 0) {
        foundation::logError("MP3 encoding failed for " + mp3filename,
                             "encoder error " + std::to_string(byteCount));
        return;
    }
    // After one failed write, all later output is dropped and the file keeps what was written
    // before.
    if (byteCount == 0 || writeFailed_)
        return;
    if (std::fwrite(mp3buf.data(), 1, std::size_t(byteCount), hw) != std::size_t(byteCount)) {
        writeFailed_ = true;  // reported once; later buffers would only repeat it
        const std::string why = std::strerror(errno);
        foundation::logError("Could not write " + mp3filename, why);
        reportWriteFailure(why);
    }
}

void MP3Recorder::subStop() {
    if (encoder_ && hw != nullptr) {
        // The encoder's tail needs at most kFlushBytes.
        if (mp3buf.size() < kFlushBytes)
            mp3buf.resize(kFlushBytes);
        append(encoder_->flush(mp3buf.data(), mp3buf.size()));
        // fflush moves stdio's buffer into the file and fsync pushes it to disk; fsync is skipped
        // when fflush already failed.
        if (std::fflush(hw) != 0 || ::fsync(::fileno(hw)) != 0) {
            const std::string why = std::strerror(errno);
            foundation::logError("Could not finish " + mp3filename, why);
            reportWriteFailure(why);
        }
    }
    closeAll();
}

void MP3Recorder::subAbandon() {
    closeAll();
    if (!mp3filename.empty()) {
        std::error_code ignored;
        fs::remove(mp3filename, ignored);  // created by us a moment ago and still empty
    }
}

void MP3Recorder::closeAll() {
    // hw is cleared even when fclose fails, since the stream may not be used after fclose either
    // way.
    if (hw != nullptr && std::fclose(hw) != 0) {
        foundation::logError("Could not close file", mp3filename + ": " + std::strerror(errno));
    }
    hw = nullptr;
    encoder_.reset();
}

}  // namespace tallowmark
