/*
 * Draws the voice bubble as a rounded card with the recording picture and the memo's name over its
 * stored duration, kept in `address`. On appearing, it reads AudioHelper: when the loaded item is
 * this memo's file, time_ shows the player's position and imageName_ follows whether the player is
 * playing. It then listens for three notifications that put that state back to stopped.
 * embedPlayAudioCell seeds each bubble with the zero display time and the play picture.
 */
#include "Tallowmark/bubbles/PlayAudioCell.hpp"

#include "Tallowmark/audio/AudioHelper.hpp"
#include "Tallowmark/bridges/UIFont.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/ui/core/Shape.hpp"
#include "platform/ui/drawing/Image.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/layout/GeometryReader.hpp"
#include "platform/ui/layout/Spacer.hpp"
#include "platform/ui/layout/Stack.hpp"

namespace tallowmark {

PlayAudioCell::PlayAudioCell(Inputs inputs, std::string time, std::string imageName)
    : ViewWith(std::move(inputs)), time_(std::move(time)), imageName_(std::move(imageName)) {}

ui::Element PlayAudioCell::body() {
    using namespace ui;
    return GeometryReader([this](const GeometryProxy& proxy) {
        const MemoItem& memo = inputs().memoItem;
        // The card takes the whole size the reader offers, with corners of radius 6.
        Element card = Fill(Color::named("ButtonColor"))
                           .frame(proxy.width(), proxy.height())
                           .clipShape(RoundedRectangle(6, CornerStyle::circular));
        Element texts =
            VStack({Text(memo.text)
                        .font(uiFont(fontPingFang15()))
                        .foregroundColor(Color::named("Color_Black_White"))
                        .frame({.maxWidth = ui::infinity, .alignment = ui::Alignment::leading})
                        .accessibilityIdentifier("voice.name." + memo.id.uuidString()),
                    Text(memo.address)
                        .font(uiFont(fontPingFang13()))
                        .foregroundColor(Color::named("Color209209209"))
                        .frame({.maxWidth = ui::infinity, .alignment = ui::Alignment::leading})
                        .accessibilityIdentifier("voice.duration." + memo.id.uuidString())});
        // The texts take the width first; the spacer keeps only its minimum.
        Element row =
            HStack({Image("Search_Reccording").frame(40, 40), Spacer(), texts.layoutPriority(1)})
                .padding(horizontalEdges, 10)
                .onAppear([this] { readPlayingState(); })
                .frame({.maxWidth = ui::infinity, .alignment = ui::Alignment::leading})
                .clipped();
        return FillStack(Alignment::leading, {ZStack({card, row})});
    });
}

void PlayAudioCell::readPlayingState() {
    AudioHelper& audio = AudioHelper::shared();
    const MemoItem& memo = inputs().memoItem;
    // The loaded item path is compared directly with the memo's stored fileName.
    if (audio.itemPath() == memo.fileName) {
        audio::Player* player = audio.soundPlay();
        // With no player the position is 0, so the stored duration is shown instead of a time.
        double position = player ? player->currentTime() : 0;
        time_.set(position > 0 ? AudioHelper::DisplayTime(position) : memo.address);
        imageName_.set(player && player->playing() ? "Play_Pause" : "Recording_Play");
    } else {
        showStopped();
    }
    // PLAY_END releases the shared player as well as resetting this bubble.
    observers_.observe(NotificationName::PLAY_END, [this](const foundation::Notification&) {
        AudioHelper::shared().releaseSoundPlay();
        showStopped();
    });
    // A natural end of playback only resets the picture and time; the player is kept.
    observers_.observe(AudioHelper::kAudioPlayerDidFinishPlaying,
                       [this](const foundation::Notification&) { showStopped(); });
    // Closing the play panel resets only the time; the picture is left as it is.
    observers_.observe(
        NotificationName::Play_End_NotificationName,
        [this](const foundation::Notification&) { time_.set(inputs().memoItem.address); });
}

void PlayAudioCell::showStopped() {
    // Stopped means the play picture and the memo's stored duration.
    imageName_.set("Recording_Play");
    time_.set(inputs().memoItem.address);
}

ui::Element embedPlayAudioCell(ui::View& owner, const MemoItem& memo) {
    const std::string zero = AudioHelper::DisplayTime(0);
    // A new bubble starts as stopped: the display time of 0 and the play picture.
    return owner.embed<PlayAudioCell>("voice-" + memo.id.uuidString(), {memo}, zero,
                                      "Recording_Play");
}

}  // namespace tallowmark
