/*
 * Draws the playback bar for a memo's recording: picture, name, elapsed time, a play/pause button
 * and a close button. The panel drives the single shared player of AudioHelper. start() resets the
 * time and runs a ticker whose tick() copies the player's position into time_; the button reads
 * the player's state after each action. The finish notification resets the bar, and close()
 * releases the player and posts Play_End with this panel as the object.
 */
#include "Tallowmark/bubbles/AudioPlayPanel.hpp"

#include "Tallowmark/audio/AudioHelper.hpp"
#include "Tallowmark/bridges/UIFont.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/ui/controls/Controls.hpp"
#include "platform/ui/drawing/Image.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/layout/Spacer.hpp"
#include "platform/ui/layout/Stack.hpp"

namespace tallowmark {
namespace {

// No player at all counts as not playing.
bool playerPlaying() {
    audio::Player* player = AudioHelper::shared().soundPlay();
    return player && player->playing();
}

}  // namespace

AudioPlayPanel::AudioPlayPanel(Inputs inputs, std::string time, std::string imageName,
                               bool isReplay)
    : ViewWith(std::move(inputs)),
      time_(std::move(time)),
      imageName_(std::move(imageName)),
      isReplay_(isReplay) {}

ui::Element AudioPlayPanel::body() {
    using namespace ui;
    const auto& memo = inputs().memoItem_class;
    // Without a memo the name and file name are empty.
    const std::string name = memo ? memo->text() : std::string();
    const std::string fileName = memo ? memo->fileName : std::string();
    Element texts =
        VStack({Text(name)
                    .font(uiFont(fontPingFang15()))
                    .foregroundColor(Color::named("Color_Black_White"))
                    .frame({.maxWidth = ui::infinity, .alignment = ui::Alignment::leading})
                    .accessibilityIdentifier("playback.name"),
                Text(*time_)
                    .font(uiFont(fontPingFang15()))
                    .foregroundColor(Color::named("Audio_Color"))
                    .frame({.maxWidth = ui::infinity, .alignment = ui::Alignment::leading})
                    .accessibilityIdentifier("playback.time")});
    auto pictureButton = [](const std::string& picture, std::function<void()> action) {
        return Button(Image(picture).foregroundColor(Color::named("Color_Black_White")),
                      std::move(action));
    };
    // The texts take width before the spacers, so a long name is cut last.
    return HStack({Image("Search_Reccording").frame(40, 40), Spacer(), texts.layoutPriority(1),
                   Spacer(),
                   pictureButton(*imageName_, [this] { playOrPause(); })
                       .accessibilityIdentifier("playback.play"),
                   Spacer(),
                   pictureButton("Recording_End", [this] { close(); })
                       .accessibilityIdentifier("playback.close")})
        .onChange<std::string>(fileName, [this](const std::string&) { start(); })
        .onAppear([this] {
            // The finish observer is added on appearing, after the first start.
            start();
            observers_.observe(AudioHelper::kAudioPlayerDidFinishPlaying,
                               [this](const foundation::Notification&) { finished(); });
        })
        .onDisappear([this] {
            // Off screen the canceller is dropped and the finish observer removed, so neither
            // calls back into the panel.
            timeHelper_.canceller.reset();
            observers_.stopObserving(AudioHelper::kAudioPlayerDidFinishPlaying);
        })
        .padding(horizontalEdges, 16)
        .accessibilityIdentifier("playback.panel");
}

// One ticker per panel: starting again replaces the running one.
void AudioPlayPanel::start() {
    // The time shows zero until the first tick brings a later position.
    time_.set(AudioHelper::DisplayTime(0));
    imageName_.set(playerPlaying() ? "Play_Pause" : "Recording_Play");
    // Each tick of the helper calls tick().
    timeHelper_.start([this](foundation::Date) { tick(); });
}

void AudioPlayPanel::tick() {
    audio::Player* player = AudioHelper::shared().soundPlay();
    // No player reads as 0.
    double position = player ? player->currentTime() : 0;
    // A position of 0 leaves the shown time as it is, so a stopped player keeps the last time on
    // screen.
    if (position > 0)
        time_.set(AudioHelper::DisplayTime(position));
}

// The picture shows what the player does after the tap, so a memo without a recording never
// shows a pause button.
void AudioPlayPanel::playOrPause() {
    AudioHelper& audio = AudioHelper::shared();
    if (playerPlaying())
        audio.pauseAction();
    else
        audio.playAction();
    // The state is read back rather than flipped, so a play that does not start keeps
    // Recording_Play.
    imageName_.set(playerPlaying() ? "Play_Pause" : "Recording_Play");
}

void AudioPlayPanel::close() {
    // The canceller goes first so no tick runs after the player is released.
    timeHelper_.canceller.reset();
    AudioHelper::shared().releaseSoundPlay();
    // The panel's address is the notification's object, so an observer can tell which panel
    // closed.
    foundation::NotificationCenter::defaultCenter().post(
        NotificationName::Play_End_NotificationName, static_cast<const void*>(this));
}

void AudioPlayPanel::finished() {
    // Finishing puts back the play picture and shows the memo's address, or "" without a memo.
    imageName_.set("Recording_Play");
    const auto& memo = inputs().memoItem_class;
    time_.set(memo ? memo->address : std::string());
}

}  // namespace tallowmark
