#pragma once
// What a recorder tells its owner. Every callback is optional: the defaults do nothing.

namespace tallowmark {

class Recorder;

class RecorderDelegate {
  public:
    virtual ~RecorderDelegate() = default;

    virtual void recorderDidRecord(Recorder&) {}
    virtual void recorderDidPause(Recorder&) {}
    virtual void recorderDidStop(Recorder&) {}
    virtual void recorderNeedUpdateStatus(Recorder&) {}
    virtual void recorderBeginInterruption(Recorder&) {}
    virtual void recorderEndedInterruption(Recorder&, bool /*shouldResume*/) {}
};

}  // namespace tallowmark
