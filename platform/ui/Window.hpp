#pragma once
// The application window: a 390 × 844 point portrait screen inside a phone-shaped frame. Qt
// scales it on HiDPI displays; nothing depends on activation or focus events.

#include <QWidget>
#include <memory>

#include "platform/ui/Host.hpp"

namespace ui {

class Window : public QWidget {
  public:
    explicit Window(std::unique_ptr<View> root, QWidget* parent = nullptr);
    ~Window() override;
    Host& host() { return host_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    Host host_;
};

}  // namespace ui
