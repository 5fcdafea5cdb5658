#pragma once
// Haptics and system sounds. A desktop has no haptic engine and no vibration motor, so every
// request is accepted and nothing is played; a Recorder (tests) sees each request instead.
//     feedback::notificationOccurred(feedback::Notification::success);
//     feedback::impactOccurred(feedback::Impact::medium);
//     feedback::playSystemSound(feedback::vibrateSound);
// Each call stands alone: nothing is prepared beforehand or kept afterwards. Main thread or not,
// requests are recorded in the order they were made.

#include <mutex>
#include <vector>

namespace feedback {

enum class Notification { success, warning, error };
enum class Impact { light, medium, heavy, soft, rigid };

// The system sound that vibrates the device.
inline constexpr unsigned vibrateSound = 4095;

void notificationOccurred(Notification kind);
// `intensity` from 0 to 1 (values outside are clamped; a value that is not a number is refused
// and logged).
void impactOccurred(Impact style, double intensity = 1.0);
void selectionChanged();
void playSystemSound(unsigned soundId);

// One request as the recorder sees it.
struct Request {
    enum class Kind { notification, impact, selection, systemSound };
    Kind kind = Kind::selection;
    Notification notification = Notification::success;  // kind notification
    Impact impact = Impact::medium;                     // kind impact
    double intensity = 1.0;                             // kind impact
    unsigned soundId = 0;                               // kind systemSound

    static Request ofNotification(Notification kind);
    static Request ofImpact(Impact style, double intensity = 1.0);
    static Request ofSelection();
    static Request ofSystemSound(unsigned soundId);
    bool operator==(const Request&) const = default;
};

// Records every request made while it lives. Recorders nest: the newest one records, and the
// one before it records again once the newer is gone.
class Recorder {
  public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    std::vector<Request> requests() const;
    void clear();

  private:
    friend void record(const Request& request);
    void add(const Request& request);

    mutable std::mutex mutex_;
    std::vector<Request> requests_;
    Recorder* previous_ = nullptr;
};

}  // namespace feedback
