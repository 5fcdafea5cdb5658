#pragma once
// Tells the event bus how the window stands, as the phone platform tells an application:
// "HostWillResignActive" when it loses activation, "HostDidEnterBackground" when it is
// minimised, "HostDidBecomeActive" when it is active again. Each is posted once per change of
// state, whatever number of window events brought it.

#include <QObject>

class QWidget;

namespace app {

class HostActivity {
  public:
    static constexpr const char* kDidEnterBackground = "HostDidEnterBackground";
    static constexpr const char* kWillResignActive = "HostWillResignActive";
    static constexpr const char* kDidBecomeActive = "HostDidBecomeActive";

    enum class State { active, inactive, background };

    void activated();
    void deactivated();
    void minimised();
    void restored();
    State state() const { return state_; }

  private:
    void moveTo(State next);

    State state_ = State::active;
};

// Watches `window` and feeds its activation and minimisation to a HostActivity.
class HostNotices : public QObject {
  public:
    explicit HostNotices(QWidget& window);
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget& window_;
    HostActivity activity_;
};

}  // namespace app
