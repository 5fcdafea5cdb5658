#pragma once
// The conversation's recording and playback modes: the recording panel while a recording runs and
// the playback panel while a voice memo plays, one above the other over the search row, each the
// width of the column.

#include <memory>

#include "Tallowmark/model/Memo.hpp"
#include "Tallowmark/model/MemoItem.hpp"
#include "Tallowmark/model/MemoItem_Class.hpp"
#include "platform/ui/core/State.hpp"
#include "platform/ui/core/View.hpp"

namespace tallowmark {

struct AudioPanelsInputs {
    double width = 0;
    bool operator==(const AudioPanelsInputs&) const = default;
};

class AudioPanels : public ui::ViewWith<AudioPanelsInputs> {
  public:
    AudioPanels(Inputs inputs, Memo& memoList);

    ui::Element body() override;

    // Starts a recording, ending any playback; a microphone that does not answer is told.
    void startRecording();
    void finishRecording();
    void togglePlaying();
    // Plays the recording of `memo` (nothing when it is the one loaded).
    void play(const MemoItem& memo);

    bool isRecording() const { return *isRecording_; }
    bool isPlaying() const { return *isPlaying_; }
    const std::shared_ptr<MemoItem_Class>& playMemoItemClass() const { return *playMemoItemClass_; }

  private:
    ui::Element recordingPanel();
    ui::Element playbackPanel();

    Memo& memoList_;
    ui::State<bool> isRecording_{false};
    ui::State<bool> isPlaying_{false};
    ui::State<std::shared_ptr<MemoItem_Class>> playMemoItemClass_{
        std::make_shared<MemoItem_Class>()};
};

}  // namespace tallowmark
