/*
 * Implements the session over Qt Multimedia's device list, or over the WAV file that
 * InputQueue::fileInputPath names, which then replaces every device. Inputs are named by their
 * descriptions, and the preferred name is kept as a string and matched again on each query. A
 * QMediaDevices object watches inputs come and go and turns each change into a route-change
 * notice. Category, options and activity are only recorded.
 */
#include "platform/audio/DeviceSession.hpp"

#include <QAudioDevice>
#include <QMediaDevices>
#include <algorithm>

#include "platform/audio/InputQueue.hpp"
#include "platform/audio/WavFile.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/NotificationCenter.hpp"

namespace audio {

namespace {

std::string nameOf(const QAudioDevice& device) {
    return device.description().toStdString();
}

}  // namespace

Session& Session::shared() {
    return DeviceSession::shared();
}

DeviceSession& DeviceSession::shared() {
    // Built on first call and never deleted; the language runs this initialisation once even when
    // first calls race.
    static DeviceSession* session = new DeviceSession();
    return *session;
}

// The count taken here is the baseline that the first devicesChanged compares against.
DeviceSession::DeviceSession() : devices_(std::make_unique<QMediaDevices>()) {
    inputCount_ = std::size_t(QMediaDevices::audioInputs().size());
    // The connection's context is devices_ itself, so Qt drops the lambda together with the object
    // whose signal it hears.
    QObject::connect(devices_.get(), &QMediaDevices::audioInputsChanged, devices_.get(),
                     [this] { devicesChanged(); });
}

std::vector<std::string> DeviceSession::availableInputs() const {
    if (auto path = InputQueue::fileInputPath())
        return {*path};
    std::vector<std::string> names;
    for (const auto& device : QMediaDevices::audioInputs())
        names.push_back(nameOf(device));
    return names;
}

bool DeviceSession::setPreferredInput(const std::string& name, std::string* error) {
    auto inputs = availableInputs();
    // Only a name that availableInputs lists right now is accepted; with a file input, that is the
    // file path alone.
    if (std::find(inputs.begin(), inputs.end(), name) == inputs.end()) {
        if (error)
            *error = "no input named " + name;
        return false;
    }
    preferred_ = name;
    return true;
}

std::string DeviceSession::preferredInput() const {
    return preferred_;
}

QAudioDevice DeviceSession::preferredDevice() const {
    if (InputQueue::fileInputPath())
        return {};
    for (const auto& device : QMediaDevices::audioInputs()) {
        if (nameOf(device) == preferred_)
            return device;
    }
    // An empty or vanished preferred name falls back to the system default.
    return QMediaDevices::defaultAudioInput();
}

Format DeviceSession::inputFormat() const {
    if (auto path = InputQueue::fileInputPath()) {
        auto file = WavFile::open(*path);
        // An unreadable file gives a zero format rather than an error.
        return file ? file->format() : Format{};
    }
    QAudioDevice device = preferredDevice();
    if (device.isNull())
        return {};
    auto preferred = device.preferredFormat();
    return {preferred.sampleRate(), preferred.channelCount()};
}

double DeviceSession::sampleRate() const {
    return inputFormat().sampleRate;
}

int DeviceSession::inputChannels() const {
    return inputFormat().channels;
}

bool DeviceSession::setInputGain(float, std::string* error) {
    if (error)
        *error = "the input gain cannot be set";
    return false;
}

bool DeviceSession::setCategory(Category category, unsigned options, std::string*) {
    category_ = category;
    options_ = options;
    return true;
}

bool DeviceSession::setActive(bool active, std::string*) {
    active_ = active;
    return true;
}

void DeviceSession::reportInterruption(bool began, bool shouldResume) {
    foundation::UserInfo info{{"type", began ? kInterruptionBegan : kInterruptionEnded}};
    if (!began)
        info["options"] = shouldResume ? kShouldResume : 0;
    foundation::NotificationCenter::defaultCenter().post(kInterruptionNotice, {}, std::move(info));
}

void DeviceSession::devicesChanged() {
    std::size_t count = std::size_t(QMediaDevices::audioInputs().size());
    // Only counts are compared: 2 inputs then 1 posts kOldDeviceUnavailable, while 2 then 2, as
    // when one device replaces another, posts kNewDeviceAvailable.
    int reason = count >= inputCount_ ? kNewDeviceAvailable : kOldDeviceUnavailable;
    inputCount_ = count;
    foundation::NotificationCenter::defaultCenter().post(kRouteChangeNotice, {},
                                                         {{"reason", reason}});
}

}  // namespace audio
