/*
 * Records 16-bit PCM from the preferred input device on a dedicated QThread. All QAudioSource work
 * runs on that thread through onCaptureThread, which blocks the caller until the work is done.
 * readyRead calls readAvailable, which packs samples into buffers of bufferBytes and hands each
 * full one to deliver along with its start frame. open builds the object and opens the source
 * before returning it; start, pause and stop then drive the source, and stop flushes any partial
 * buffer.
 */
#include "platform/audio/DeviceInput.hpp"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>
#include <algorithm>

#include "platform/audio/DeviceSession.hpp"
#include "platform/foundation/Log.hpp"

namespace audio {

// Returns null when there is no device or it cannot record the format; the half-built input is
// destroyed in that case.
std::unique_ptr<InputQueue> DeviceInput::open(const Format& format, std::size_t bufferBytes,
                                              Callback callback, std::string* error) {
    std::unique_ptr<DeviceInput> input(new DeviceInput(format, bufferBytes, std::move(callback)));
    bool opened = false;
    input->onCaptureThread([&] { opened = input->openSource(error); });
    if (!opened)
        return nullptr;
    return input;
}

DeviceInput::DeviceInput(const Format& format, std::size_t bufferBytes, Callback callback)
    : InputQueue(format, bufferBytes, std::move(callback)) {
    // The thread starts before context_ moves to it, so calls queued to context_ run on that
    // thread.
    thread_.setObjectName("audio input");
    thread_.start();
    context_ = new QObject();
    context_->moveToThread(&thread_);
    // Samples are two bytes (Int16), so a full buffer holds bufferBytes / 2 samples and pending_
    // never reallocates.
    pending_.reserve(this->bufferBytes() / 2);
}

DeviceInput::~DeviceInput() {
    stop();
    // source_ is deleted on the capture thread that created it, before that thread quits. context_
    // is deleted only after the thread has finished.
    onCaptureThread([this] {
        delete source_;
        source_ = nullptr;
    });
    thread_.quit();
    thread_.wait();
    delete context_;
}

template <typename Fn>
void DeviceInput::onCaptureThread(Fn fn) {
    // With BlockingQueuedConnection the caller waits until fn has run on thread_, so locals
    // captured by reference stay valid. Calling this from thread_ itself would deadlock.
    QMetaObject::invokeMethod(context_, fn, Qt::BlockingQueuedConnection);
}

bool DeviceInput::openSource(std::string* error) {
    QAudioDevice device = DeviceSession::shared().preferredDevice();
    if (device.isNull()) {
        if (error)
            *error = "no audio input device";
        return false;
    }
    QAudioFormat qformat;
    qformat.setSampleRate(format().sampleRate);
    qformat.setChannelCount(format().channels);
    // The sample format is fixed at Int16, and readAvailable and deliverPending rely on two bytes
    // per sample.
    qformat.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(qformat)) {
        if (error)
            *error = "the input device cannot record " + std::to_string(format().sampleRate) +
                     " Hz, " + std::to_string(format().channels) + " channels";
        return false;
    }
    source_ = new QAudioSource(device, qformat);
    source_->setBufferSize(qsizetype(bufferBytes()));
    // Using context_ as the receiver makes the slot run on the capture thread.
    QObject::connect(source_, &QAudioSource::stateChanged, context_,
                     [this] { sourceStateChanged(); });
    return true;
}

bool DeviceInput::start(std::string* error) {
    if (failsForTests(Step::start, error))
        return false;
    bool ok = false;
    onCaptureThread([&] {
        // stop is final: a stopped queue cannot be started again.
        if (stopped_) {
            if (error)
                *error = "the input queue was stopped";
            return;
        }
        if (running_) {
            ok = true;
            return;
        }
        // The first start opens the pull-mode device and connects readyRead; after a pause, the
        // source is resumed instead.
        if (io_ == nullptr) {
            io_ = source_->start();
            if (io_ != nullptr) {
                QObject::connect(io_, &QIODevice::readyRead, context_, [this] { readAvailable(); });
            }
        } else {
            source_->resume();
        }
        if (io_ == nullptr || source_->error() != QAudio::NoError) {
            if (error)
                *error = "the capture stream did not open";
            return;
        }
        running_ = true;
        ok = true;
    });
    return ok;
}

void DeviceInput::pause() {
    onCaptureThread([this] {
        if (!running_)
            return;
        // Delivers what is available before suspending; a partial buffer stays in pending_ until a
        // later read or stop.
        readAvailable();
        running_ = false;
        source_->suspend();
    });
}

bool DeviceInput::stop(std::string* error) {
    bool clean = true;
    onCaptureThread([&] {
        if (stopped_)
            return;
        stopped_ = true;
        // stopping_ is set before source_->stop() so that sourceStateChanged ignores the stopped
        // state this call causes.
        stopping_ = true;
        if (io_ != nullptr && running_)
            readAvailable();
        running_ = false;
        if (source_ != nullptr) {
            source_->stop();
            // An underrun is not counted as an error.
            if (source_->error() != QAudio::NoError && source_->error() != QAudio::UnderrunError) {
                clean = false;
                if (error)
                    *error = "the capture stream reported error " +
                             std::to_string(int(source_->error()));
            }
        }
        // Delivers the final partial buffer, if any.
        deliverPending();
    });
    // failsForTests is checked first; when it fails, the stream's own result is not consulted.
    return !failsForTests(Step::stop, error) && clean;
}

double DeviceInput::sampleTime() const {
    // Counts frames read from the device, not only those delivered; it is atomic so another thread
    // can read it.
    return double(capturedFrames_.load());
}

bool DeviceInput::running() const {
    return running_;
}

void DeviceInput::readAvailable() {
    if (io_ == nullptr || !running_)
        return;
    // For example, bufferBytes 4096 gives 2048 samples per buffer. With 2 channels and pending_
    // empty, a read of 3000 samples adds 1500 frames, fills pending_ to 2048 and delivers it,
    // leaving 952 pending.
    const std::size_t samplesPerBuffer = bufferBytes() / 2;
    QByteArray bytes = io_->readAll();
    const auto* samples = reinterpret_cast<const std::int16_t*>(bytes.constData());
    std::size_t count = std::size_t(bytes.size()) / 2;
    capturedFrames_ += std::int64_t(count / format().channels);
    for (std::size_t i = 0; i < count;) {
        std::size_t take = std::min(count - i, samplesPerBuffer - pending_.size());
        pending_.insert(pending_.end(), samples + i, samples + i + take);
        i += take;
        if (pending_.size() == samplesPerBuffer)
            deliverPending();
    }
}

void DeviceInput::deliverPending() {
    if (pending_.empty())
        return;
    // The timestamp is the number of frames delivered before this buffer, and the byte length is
    // samples × 2. For example, 2048 stereo samples advance deliveredFrames_ by 1024.
    deliver({pending_.data(), pending_.size() * 2, double(deliveredFrames_)});
    deliveredFrames_ += std::int64_t(pending_.size() / format().channels);
    pending_.clear();
}

void DeviceInput::sourceStateChanged() {
    // Acts only when the source stops on its own, with an error, while running. Stops caused by
    // stop() and pauses are ignored.
    if (stopping_ || !running_ || source_->state() != QAudio::StoppedState)
        return;
    if (source_->error() == QAudio::NoError)
        return;
    foundation::logError("Audio capture stopped", "the capture stream failed");
    running_ = false;
    Session::shared().reportInterruption(true, false);
}

}  // namespace audio
