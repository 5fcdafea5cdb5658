// The conversation's recording and playback modes, kept by the audio panels above the search row.

#include "Tallowmark/app/AudioPanels.hpp"
#include "Tallowmark/app/Main.hpp"
#include "Tallowmark/model/NotificationNames.hpp"

namespace tallowmark {

namespace {
constexpr const char* kAudioPanelsKey = "audio-panels";
}  // namespace

ui::Element Main::audioPanels(double width) {
    return embed<AudioPanels>(kAudioPanelsKey, {width}, *memoList_);
}

AudioPanels* Main::audio() const {
    return findChild<AudioPanels>(kAudioPanelsKey);
}

bool Main::isRecording() const {
    const AudioPanels* panels = audio();
    return panels && panels->isRecording();
}

bool Main::isPlaying() const {
    const AudioPanels* panels = audio();
    return panels && panels->isPlaying();
}

const std::shared_ptr<MemoItem_Class>& Main::playMemoItemClass() const {
    static const std::shared_ptr<MemoItem_Class> none = std::make_shared<MemoItem_Class>();
    const AudioPanels* panels = audio();
    return panels ? panels->playMemoItemClass() : none;
}

void Main::startRecording() {
    if (AudioPanels* panels = audio())
        panels->startRecording();
}

void Main::togglePlaying() {
    if (AudioPanels* panels = audio())
        panels->togglePlaying();
}

void Main::tapVoiceBubble(const MemoItem& memo) {
    if (*isEdit_) {
        foundation::NotificationCenter::defaultCenter().post(
            NotificationName::EditCheckhNotificationNameForCell, static_cast<const void*>(this),
            foundation::UserInfo{{"memo", memo}});
        return;
    }
    if (AudioPanels* panels = audio())
        panels->play(memo);
}

}  // namespace tallowmark
