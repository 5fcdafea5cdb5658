#pragma once
// Keeps the program running without its window while reminders are pending: closing the window
// then only hides it (starting the program again shows it), and the program ends once nothing
// is pending any more, after a grace period in which a delivered notification can still be
// opened. A close while changes cannot be written keeps the window and asks first.

#include <QObject>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace notify {
class NotificationCenter;
}

namespace tallowmark {

struct StoreTrouble;

class WindowlessRunning : public QObject {
  public:
    static constexpr double kGraceSeconds = 600;

    // `quit` ends the program (the application's quit in the program, a recorder in tests).
    WindowlessRunning(QWidget& window, notify::NotificationCenter& center,
                      std::function<void()> quit);

    // After each delivery: a windowless program with nothing pending ends after the grace.
    void delivered();
    bool isWindowless() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void endIfIdle();
    void askAboutUnsaved(std::size_t unsaved);
    static std::string remedyFor(const StoreTrouble& trouble);

    QWidget& window_;
    notify::NotificationCenter& center_;
    std::function<void()> quit_;
    bool closeAnyway_ = false;  // the user chose to close with changes not saved
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace tallowmark
