#pragma once
// The bar shown over the conversation while a voice memo is being recorded (the recording was
// started by AudioHelper::CreateAudioRecorder): the recording picture, the name and elapsed time,
// and the stop button. Stop pauses the recording and asks for a name: Cancel goes on recording
// in the same file; OK stops it, adds the voice memo and posts "RECORD_END", on which the
// conversation takes the panel away. When the disk cannot take the recording, it ends at once and
// the memo keeps only what was written, which an alert says.

#include <string>

#include "Tallowmark/model/Memo.hpp"
#include "Tallowmark/model/MemoItem.hpp"
#include "Tallowmark/model/TimeHelp.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/core/State.hpp"
#include "platform/ui/core/View.hpp"

namespace tallowmark {

class AudioPanel : public ui::View {
  public:
    AudioPanel(std::string name, std::string time, bool isRecord, std::string imageName,
               Memo& memoList, std::string audioDuration, MemoItem memoItem, bool noTimer);

    ui::Element body() override;

    void stopTapped();
    // The name entered in the naming prompt ("" takes the date and time).
    void finish(const std::string& name);
    void tick();

    const std::string& name() const { return name_.get(); }
    const std::string& time() const { return time_.get(); }
    bool isRecord() const { return isRecord_.get(); }
    bool tickerRunning() const { return timeHelper_.canceller != nullptr; }

  private:
    void appeared();
    void save(const std::string& name);
    void keepWhatWasWritten(const std::string& name, const std::string& problem);
    void ended();

    ui::State<std::string> name_;
    ui::State<std::string> time_;
    ui::State<bool> isRecord_;
    ui::State<std::string> imageName_;
    Memo& memoList_;
    std::string audioDuration_;
    TimeHelp timeHelper_;
    MemoItem memoItem_;
    bool noTimer_;
    foundation::Observers observers_;
};

}  // namespace tallowmark
