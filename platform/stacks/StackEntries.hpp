#pragma once
// The entry points of the media, PDF and sound stacks (FFmpeg, Qt PDF, Qt Multimedia and the
// sound server's client), of the MP3 encoder (LAME) and of the archive writer (minizip). The
// program's first frame needs none of them, and loading them is a large part of a start, so the
// program loads them from a module of their own ("tallowmark-stacks.so", beside the program) the
// first time one of these is called, through the same functions everything else calls
// (StackForwarders.cpp). Tests and benchmarks link the stacks in directly instead.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/ZipArchive.hpp"
#include "platform/audio/Format.hpp"
#include "platform/audio/InputQueue.hpp"
#include "platform/audio/Mp3Encoder.hpp"
#include "platform/audio/Player.hpp"
#include "platform/audio/Session.hpp"
#include "platform/media/Picker.hpp"
#include "platform/media/VideoProbe.hpp"
#include "platform/preview/Previewer.hpp"
#include "platform/ui/core/Element.hpp"

namespace stacks {

// Changed whenever Entries changes: a module of another build is refused.
inline constexpr int kEntriesVersion = 3;

struct Entries {
    int version = kEntriesVersion;
    // Sound: playing, recording from the device, and the process's audio session.
    std::unique_ptr<audio::Player> (*openPlayer)(const std::string& path, std::string* error);
    bool (*usesSilentOutput)();
    std::unique_ptr<audio::InputQueue> (*openDeviceInput)(const audio::Format& format,
                                                          std::size_t bufferBytes,
                                                          audio::InputQueue::Callback callback,
                                                          std::string* error);
    audio::Session& (*session)();
    std::vector<std::string> (audio::Session::*availableInputs)() const;
    bool (audio::Session::*setPreferredInput)(const std::string& name, std::string* error);
    std::string (audio::Session::*preferredInput)() const;
    double (audio::Session::*sampleRate)() const;
    int (audio::Session::*inputChannels)() const;
    audio::Format (audio::Session::*inputFormat)() const;
    bool (audio::Session::*setInputGain)(float gain, std::string* error);
    bool (audio::Session::*setCategory)(audio::Session::Category category, unsigned options,
                                        std::string* error);
    bool (audio::Session::*setActive)(bool active, std::string* error);
    void (audio::Session::*reportInterruption)(bool began, bool shouldResume);
    // Reminders' sounds.
    void (*playReminderSound)(const std::string& soundName);
    // Videos, PDFs, the camera and the previewer.
    std::optional<media::VideoFacts> (*probeVideo)(const std::string& path, bool withFrame);
    int (*servePdfPages)(const char* path);
    ui::Element (*cameraView)(ui::View& owner, ui::Binding<bool> isPresented,
                              media::PickerOptions options);
    ui::Element (*presentPreview)(preview::PreviewRequest request);
    // Recording voice memos as MP3.
    std::unique_ptr<audio::Mp3Encoder> (*openMp3Encoder)(
        const audio::Mp3Encoder::Settings& settings, std::string* error);
    // Zip archives of shared files.
    std::vector<std::string> (*uniqueEntryNames)(const std::vector<std::filesystem::path>& files);
    app::ZipOutcome (*writeZipArchive)(const std::vector<std::filesystem::path>& files,
                                       const std::filesystem::path& target,
                                       const app::ZipProgress& progress);
};

// The module's entries, loaded on the first call (from any thread). A program whose module is
// missing or does not load cannot go on: it says why and ends.
const Entries& loaded();

}  // namespace stacks

// The module's one exported symbol.
extern "C" const stacks::Entries* tallowmark_stack_entries();
