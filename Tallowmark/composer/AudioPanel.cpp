/*
 * Shows the recording bar and turns a finished recording into a voice memo. `appeared` starts the
 * ticking timer once and subscribes to resume, write-failure and name notices. The stop button
 * pauses the recorder and asks for a name, which comes back through the `RECORD_NAME` notice to
 * `finish`. `finish` stops the recorder and resets the display. It then either keeps only what was
 * written to the file, or saves the memo through `save`. Both ways end in `ended`, which posts
 * `RECORD_END`.
 */
#include "Tallowmark/composer/AudioPanel.hpp"

#include <filesystem>

#include "Tallowmark/audio/AudioHelper.hpp"
#include "Tallowmark/bridges/TextInputAlert.hpp"
#include "Tallowmark/bridges/UIFont.hpp"
#include "Tallowmark/composer/FreshMemo.hpp"
#include "Tallowmark/model/MemoKind.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/audio/Mp3Info.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/Placeholders.hpp"
#include "platform/ui/controls/Controls.hpp"
#include "platform/ui/core/Alert.hpp"
#include "platform/ui/core/Animation.hpp"
#include "platform/ui/core/Shape.hpp"
#include "platform/ui/drawing/Image.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/layout/Spacer.hpp"
#include "platform/ui/layout/Stack.hpp"

namespace tallowmark {

AudioPanel::AudioPanel(std::string name, std::string time, bool isRecord, std::string imageName,
                       Memo& memoList, std::string audioDuration, MemoItem memoItem, bool noTimer)
    : name_(std::move(name)),
      time_(std::move(time)),
      isRecord_(isRecord),
      imageName_(std::move(imageName)),
      memoList_(memoList),
      audioDuration_(std::move(audioDuration)),
      memoItem_(std::move(memoItem)),
      noTimer_(noTimer) {}

ui::Element AudioPanel::body() {
    using namespace ui;
    // Read on each pass, so the labels change colour once `finish` clears `isRecord_`.
    Color textColour = *isRecord_ ? Color::named("Audio_Color") : Color::named("Color_Black_White");
    auto label = [&](const std::string& text) {
        // One line each: the time must never wrap under the name.
        return Text(text)
            .font(uiFont(fontPingFang15()))
            .foregroundColor(textColour)
            .fixedSize(true, true);
    };
    Element row =
        HStack({Image("Search_Reccording").frame(40, 40), Spacer(),
                label(*name_).accessibilityIdentifier("recording.name"), label("/"),
                label(*time_).accessibilityIdentifier("recording.time"), Spacer(),
                Button(Image(*imageName_).foregroundColor(Color::named("Color_Black_White")),
                       [this] { stopTapped(); })
                    .accessibilityIdentifier("recording.stop")})
            .padding(horizontalEdges, 16);
    return FillStack(Alignment::center,
                     {Fill(Color::named("Main-Top")).clipShape(RoundedRectangle(6)), row})
        .onAppear([this] { appeared(); })
        .onDisappear([this] {
            // Drops the name and resume observers and cancels the timer, so later notices or ticks
            // do not reach a panel that has gone.
            observers_.stopObserving(NotificationName::RECORD_NAME);
            observers_.stopObserving(NotificationName::RECORD_RESUME);
            timeHelper_.canceller.reset();
        })
        .accessibilityIdentifier("recording.panel");
}

// The panel owns its observers: a resume posted after it went away reaches no one, and one
// resume runs once however many recordings came before.
void AudioPanel::appeared() {
    // Cleared before starting, so a second appearance does not start a second timer.
    if (noTimer_) {
        noTimer_ = false;
        timeHelper_.start([this](foundation::Date) { tick(); });
    }
    observers_.observe(NotificationName::RECORD_RESUME, [](const foundation::Notification&) {
        if (Recorder* recorder = AudioHelper::shared().audioRecorder())
            recorder->record();
    });
    // A disk that cannot take more ends the recording at once, with what was written.
    observers_.observe(Recorder::kWriteFailedNotice, [this](const foundation::Notification&) {
        // After `finish` has cleared `isRecord_`, a late write-failure notice does nothing;
        // `finish("")` falls back to a generated name.
        if (*isRecord_)
            finish("");
    });
    observers_.observe(NotificationName::RECORD_NAME, [this](const foundation::Notification& n) {
        // An object that is not a `std::string` makes `any_cast` return null, and the notice is
        // ignored.
        if (const auto* name = std::any_cast<std::string>(&n.object))
            finish(*name);
    });
}

void AudioPanel::tick() {
    Recorder* recorder = AudioHelper::shared().audioRecorder();
    // With no recorder, or no time recorded yet, the display keeps its last value.
    double seconds = recorder ? recorder->currentTime() : 0;
    if (seconds > 0)
        time_.set(AudioHelper::DisplayTime(seconds));
}

void AudioPanel::stopTapped() {
    if (Recorder* recorder = AudioHelper::shared().audioRecorder())
        recorder->pause();
    // The prompt starts filled with a generated name; the answer comes back through the
    // `RECORD_NAME` observer set up in `appeared`.
    presentTextInputAlert(foundation::localized("Name"), "", NotificationName::RECORD_NAME,
                          AudioHelper::createRecordName());
}

void AudioPanel::finish(const std::string& entered) {
    const std::string name = entered.empty() ? AudioHelper::createRecordName() : entered;
    std::string writeProblem;
    if (*isRecord_) {
        Recorder* recorder = AudioHelper::shared().audioRecorder();
        // Taken from the recorder ahead of `stop()`; with no recorder the duration is
        // `DisplayTime(0)`.
        audioDuration_ = AudioHelper::DisplayTime(recorder ? recorder->currentTime() : 0);
        if (recorder) {
            recorder->stop();
            writeProblem = recorder->writeProblem();
        }
        timeHelper_.canceller.reset();
        name_.set("");
        time_.set(AudioHelper::DisplayTime(0));
        isRecord_.set(false);
    }
    // `writeProblem` can be non-empty only when a recording was running and the recorder existed.
    // Otherwise a non-empty `audioDuration_` means there is something to save.
    if (!writeProblem.empty()) {
        keepWhatWasWritten(name, writeProblem);
    } else if (!audioDuration_.empty()) {
        ui::withAnimation([&] { save(name); });
    }
}

// The memo holds only what reached the file, with the duration of that, and the user is told; a
// file that holds nothing playable makes no memo.
void AudioPanel::keepWhatWasWritten(const std::string& name, const std::string& problem) {
    const std::string path = AudioHelper::shared().audioPath();
    const auto written = audio::Mp3Info::read(path);
    std::string message;
    // A file with at least one frame is kept. Its duration is remeasured from the file, replacing
    // the one read from `currentTime`.
    if (written && written->frames > 0) {
        audioDuration_ = AudioHelper::DisplayTime(written->duration());
        message = foundation::localized(
            "The recording could not be written completely (%@). The voice memo keeps the %@ "
            "that were written.",
            {problem, audioDuration_});
        ui::withAnimation([&] { save(name); });
    } else {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);  // made by this recording, and holds no sound
        message = foundation::localized(
            "The recording could not be written (%@); nothing of it could be kept.", {problem});
        // Cleared so that a repeated name notice finds nothing to save.
        audioDuration_ = "";
        ended();
    }
    // The alert is shown whether part of the recording was kept or none of it.
    ui::presentAlert({foundation::localized("Recording cut short"), message});
}

void AudioPanel::ended() {
    foundation::NotificationCenter::defaultCenter().post(
        NotificationName::RECORD_END, static_cast<const void*>(this),
        foundation::UserInfo{{"value1", std::string()}});
}

// The recording stays in its file whatever the store says; the panel always ends, so that a
// refused memo cannot leave it open with nothing to close it.
void AudioPanel::save(const std::string& name) {
    MemoItem memo = freshMemo(kind::voice, memoList_.folder.id.uuidString());
    memo.text = name;
    // The memo stores the full path `audioPath()` returns, not just a file name.
    memo.fileName = AudioHelper::shared().audioPath();
    memo.address = audioDuration_;
    // A refusal is only logged; `ended` still runs.
    if (!memoList_.addMemo(memo))
        foundation::logError("Voice memo not added", memo.fileName);
    ended();
    // Emptied after each save, so a second `RECORD_NAME` notice for the same recording is ignored
    // by `finish`.
    audioDuration_ = "";
}

}  // namespace tallowmark
