#pragma once
// The bubble of a voice memo: a rounded card with the recording picture, the memo's name over
// its stored duration. It plays nothing itself; the conversation attaches the tap that plays it.
// It keeps, undrawn, whether its recording is the one loaded and how far it has played.

#include <string>

#include "Tallowmark/model/MemoItem.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/core/State.hpp"
#include "platform/ui/core/View.hpp"

namespace tallowmark {

struct PlayAudioCellInputs {
    MemoItem memoItem;
    bool operator==(const PlayAudioCellInputs&) const = default;
};

class PlayAudioCell : public ui::ViewWith<PlayAudioCellInputs> {
  public:
    // `time` and `imageName` only seed the playing state.
    PlayAudioCell(Inputs inputs, std::string time, std::string imageName);

    ui::Element body() override;

    const std::string& name() const { return inputs().memoItem.text; }
    const std::string& durTime() const { return inputs().memoItem.address; }
    const std::string& time() const { return time_.get(); }
    const std::string& imageName() const { return imageName_.get(); }

  private:
    void readPlayingState();
    void showStopped();

    ui::State<std::string> time_;
    ui::State<std::string> imageName_;
    foundation::Observers observers_;
};

// The bubble of `memo`, kept by `owner` under the memo's identifier.
ui::Element embedPlayAudioCell(ui::View& owner, const MemoItem& memo);

}  // namespace tallowmark
