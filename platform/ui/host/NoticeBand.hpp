#pragma once
// A short notice over the bottom of the window (one line where it fits), telling the user why
// something they asked for did not happen ("No browser is set up to open the map"). It takes no
// clicks and goes by itself after a few seconds; a newer notice replaces it.

#include <QWidget>
#include <string>

#include "platform/foundation/MainQueue.hpp"

namespace ui {

class NoticeBand : public QWidget {
  public:
    static constexpr double shownSeconds = 4;

    explicit NoticeBand(QWidget* surface);
    ~NoticeBand() override;
    void show(const std::string& text, double bottomInset);
    // The notice shown now ("" when none).
    const std::string& text() const { return text_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void place(double bottomInset);
    QString shownText() const;  // the text as one paragraph, whatever was said
    void dismiss();

    std::string text_;
    foundation::MainQueue::Ticket hideTicket_ = 0;
};

}  // namespace ui
