#pragma once
// The application window: a portrait screen whose content lays out to the window's size. It
// opens at the phone's 390 × 844 points; the user may make it any height and from 320 to 600
// points wide, the widths the layouts hold. Qt scales it on HiDPI displays; nothing depends on
// activation or focus events.

#include <QWidget>
#include <memory>

#include "platform/ui/host/Host.hpp"

namespace ui {

inline constexpr double minimumWindowWidth = 320;
inline constexpr double maximumWindowWidth = 600;
inline constexpr double minimumWindowHeight = 400;
// A desktop window has no status bar above its content: the screen starts at its top edge.
inline constexpr EdgeInsets desktopSafeArea{0, 0, homeIndicatorHeight, 0};

// What makes a widget holding a host's surface take input as the application window does: it
// takes the keyboard when given it (at showing, when editing ends) but never by a click, so that a
// press on a drawn control leaves an editing field's focus alone, as a tap on a button does on a
// phone; which press moves the focus is the host's to decide. Keys that no field takes close what
// is on top (Escape) or page the list. The test host's window uses it too.
void takeInputAsWindow(QWidget& window, Host& host);

class Window : public QWidget {
  public:
    explicit Window(std::unique_ptr<View> root, QWidget* parent = nullptr);
    ~Window() override;
    Host& host() { return host_; }
    QSize sizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    Host host_{{windowWidth, windowHeight}, desktopSafeArea};
};

}  // namespace ui
