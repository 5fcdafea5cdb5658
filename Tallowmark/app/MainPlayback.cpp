// The conversation's recording and playback modes: the two panels above the search row, the
// start of a recording, and the playback of a tapped voice memo.

#include <filesystem>

#include "Tallowmark/app/Main.hpp"
#include "Tallowmark/audio/AudioHelper.hpp"
#include "Tallowmark/bubbles/AudioPlayPanel.hpp"
#include "Tallowmark/composer/AudioPanel.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/ui/core/Animation.hpp"
#include "platform/ui/host/Notice.hpp"
#include "platform/ui/layout/Stack.hpp"

namespace tallowmark {
namespace {

std::string lastComponent(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

}  // namespace

ui::Element Main::recordingPanel(double width) {
    return ui::when(*isRecording_, [&] {
        AudioPanel& panel = child<AudioPanel>("recording-panel", foundation::localized("Recording"),
                                              AudioHelper::DisplayTime(0), *isRecording_,
                                              "Recording_End", *memoList_, "", MemoItem{}, true);
        return ui::Element(panel).frame(width, 56);
    });
}

ui::Element Main::playbackPanel(double width) {
    return ui::when(*isPlaying_, [&] {
        return embed<AudioPlayPanel>("playback-panel", {*playMemoItemClass_},
                                     AudioHelper::DisplayTime(0), "Recording_Play", true)
            .frame(width, 56);
    });
}

void Main::startRecording() {
    if (*isRecording_)
        return;
    AudioHelper& audio = AudioHelper::shared();
    audio.releaseSoundPlay();
    audio.CreateAudioRecorder();
    if (!audio.audioPath().empty())
        isRecording_.set(true);
    else
        ui::showNotice(foundation::localized(
            "Nothing can be recorded: no microphone answers (is a sound server running?)"));
    isPlaying_.set(false);
}

void Main::togglePlaying() {
    isPlaying_.set(!*isPlaying_);
}

// A memo counts as loaded only when the loaded recording carries its file name: a memo whose
// recording is missing leaves no player behind, so it never plays another memo's recording.
void Main::tapVoiceBubble(const MemoItem& memo) {
    if (*isEdit_) {
        foundation::NotificationCenter::defaultCenter().post(
            NotificationName::EditCheckhNotificationNameForCell, static_cast<const void*>(this),
            foundation::UserInfo{{"memo", memo}});
        return;
    }
    AudioHelper& audio = AudioHelper::shared();
    const std::string loaded = audio.playAudioPath();
    if (!loaded.empty() && lastComponent(loaded) == lastComponent(memo.fileName))
        return;
    audio.setPlayAudioPath(memo.fileName);
    audio.setItemPath(memo.fileName);
    audio.CreateAudioPlayer();
    audio.playAction();
    ui::withAnimation([&] {
        if (!*isPlaying_)
            isPlaying_.set(true);
    });
    playMemoItemClass_.set(std::make_shared<MemoItem_Class>(memo));
}

}  // namespace tallowmark
