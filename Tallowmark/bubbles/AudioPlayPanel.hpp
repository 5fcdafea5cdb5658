#pragma once
// The bar that controls the playback of one voice memo: its name, the elapsed time (counted by
// a one-second ticker while the panel is on screen), play/pause and close. Closing releases the
// player and posts "Play_End_NotificationName", on which the conversation hides the panel. At
// the end of the recording the panel stays and shows the memo's full duration.

#include <memory>
#include <string>

#include "Tallowmark/model/MemoItem_Class.hpp"
#include "Tallowmark/model/TimeHelp.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/core/State.hpp"
#include "platform/ui/core/View.hpp"

namespace tallowmark {

struct AudioPlayPanelInputs {
    std::shared_ptr<MemoItem_Class> memoItem_class;
    bool operator==(const AudioPlayPanelInputs&) const = default;
};

class AudioPlayPanel : public ui::ViewWith<AudioPlayPanelInputs> {
  public:
    AudioPlayPanel(Inputs inputs, std::string time, std::string imageName, bool isReplay);

    ui::Element body() override;

    void start();
    void tick();
    void playOrPause();
    void close();

    const std::string& time() const { return time_.get(); }
    const std::string& imageName() const { return imageName_.get(); }
    bool tickerRunning() const { return timeHelper_.canceller != nullptr; }

  private:
    void finished();

    ui::State<std::string> time_;
    TimeHelp timeHelper_;
    ui::State<std::string> imageName_;
    ui::State<bool> isReplay_;
    foundation::Observers observers_;
};

}  // namespace tallowmark
