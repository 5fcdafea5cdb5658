/*
 * Keeps the recording and playing flags as view state and builds a panel for each flag that is
 * set, stacked vertically. The flags change only through startRecording, finishRecording,
 * togglePlaying and play, which also drive the shared AudioHelper. Starting a recording clears the
 * playing flag. play keeps the memo it loaded in playMemoItemClass_, which the playback panel is
 * built from.
 */
#include "Tallowmark/app/AudioPanels.hpp"

#include <filesystem>
#include <string>

#include "Tallowmark/audio/AudioHelper.hpp"
#include "Tallowmark/bubbles/AudioPlayPanel.hpp"
#include "Tallowmark/composer/AudioPanel.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/ui/core/Animation.hpp"
#include "platform/ui/host/Notice.hpp"
#include "platform/ui/layout/Stack.hpp"

namespace tallowmark {
namespace {

// Paths are compared by file name alone, so the same name in two different folders counts as the
// same recording.
std::string lastComponent(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

}  // namespace

AudioPanels::AudioPanels(Inputs inputs, Memo& memoList)
    : ViewWith(std::move(inputs)), memoList_(memoList) {}

// Shown above the search row, with the column's gap below while a panel is there.
ui::Element AudioPanels::body() {
    // For example, while recording the stack gets 8 points of bottom padding; with neither flag
    // set it is empty and padded by 0.
    return ui::VStack({recordingPanel(), playbackPanel()})
        .padding(ui::Edge::bottom, *isRecording_ || *isPlaying_ ? 8 : 0);
}

ui::Element AudioPanels::recordingPanel() {
    return ui::when(*isRecording_, [&] {
        AudioPanel& panel = child<AudioPanel>("recording-panel", foundation::localized("Recording"),
                                              AudioHelper::DisplayTime(0), *isRecording_,
                                              "Recording_End", memoList_, "", MemoItem{}, true);
        return ui::Element(panel).frame(inputs().width, 56);
    });
}

ui::Element AudioPanels::playbackPanel() {
    return ui::when(*isPlaying_, [&] {
        return embed<AudioPlayPanel>("playback-panel", {*playMemoItemClass_},
                                     AudioHelper::DisplayTime(0), "Recording_Play", true)
            .frame(inputs().width, 56);
    });
}

void AudioPanels::startRecording() {
    if (*isRecording_)
        return;
    AudioHelper& audio = AudioHelper::shared();
    // Any playback is released before the recorder is made, so the two do not run at the same
    // time.
    audio.releaseSoundPlay();
    audio.CreateAudioRecorder();
    // An empty audio path after creating the recorder counts as failure: the flag stays false and
    // a notice is shown instead.
    if (!audio.audioPath().empty())
        isRecording_.set(true);
    else
        ui::showNotice(foundation::localized(
            "Nothing can be recorded: no microphone answers (is a sound server running?)"));
    // This runs whether or not the recording started.
    isPlaying_.set(false);
}

void AudioPanels::finishRecording() {
    isRecording_.set(false);
}

void AudioPanels::togglePlaying() {
    isPlaying_.set(!*isPlaying_);
}

// A memo counts as loaded only when the loaded recording carries its file name: a memo whose
// recording is missing leaves no player behind, so it never plays another memo's recording.
void AudioPanels::play(const MemoItem& memo) {
    AudioHelper& audio = AudioHelper::shared();
    const std::string loaded = audio.playAudioPath();
    // For example, a loaded "/a/x.m4a" and a memo.fileName of "x.m4a" match, so nothing is
    // reloaded or restarted.
    if (!loaded.empty() && lastComponent(loaded) == lastComponent(memo.fileName))
        return;
    audio.setPlayAudioPath(memo.fileName);
    audio.setItemPath(memo.fileName);
    audio.CreateAudioPlayer();
    audio.playAction();
    // The flag is set inside the animation so the playback panel appears animated; a flag that is
    // already set is left alone.
    ui::withAnimation([&] {
        if (!*isPlaying_)
            isPlaying_.set(true);
    });
    // A new object is made each time, so the panel's input changes to the memo just loaded.
    playMemoItemClass_.set(std::make_shared<MemoItem_Class>(memo));
}

}  // namespace tallowmark
