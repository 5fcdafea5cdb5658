#pragma once
// A host runs one window's tree: it owns the root view, rebuilds it when state changed (once per
// main-loop turn), lays it out, runs appearance and change actions, keeps the presentation
// layers (sheets, covers, alerts, menus) and their hosted Qt controls, and routes touches.
// Its surface() is a QWidget of the window's size; Window puts it in a phone frame, TestHost
// drives it offscreen.

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/core/Alert.hpp"
#include "platform/ui/core/Geometry.hpp"
#include "platform/ui/core/View.hpp"

namespace ui {

class Node;
class HostImpl;

class Host {
  public:
    explicit Host(QSizeF size = {windowWidth, windowHeight},
                  EdgeInsets safeArea = {statusBarHeight, 0, homeIndicatorHeight, 0});
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    void setRoot(std::unique_ptr<View> root);
    template <typename V, typename... Args>
    V& emplaceRoot(Args&&... args) {
        auto view = std::make_unique<V>(std::forward<Args>(args)...);
        V& result = *view;
        setRoot(std::move(view));
        return result;
    }
    View* root() const;

    QWidget* surface() const;
    QSizeF size() const;
    // The window's new size: the content lays out to it at the next update.
    void resize(QSizeF size);
    EdgeInsets safeArea() const;

    // Rebuild if invalidated, then layout, appearance/change actions and a repaint request.
    void update();
    // Whether a rebuild or layout is pending.
    bool needsUpdate() const;
    void setNeedsLayout();

    // Layer roots, bottom (the root view) to top (alerts, menus).
    std::vector<Node*> layerTrees() const;
    bool presentAlert(Alert alert);
    // Ends editing in every hosted control of this host.
    void endEditing();

    // Touch input in window coordinates (the surface routes mouse and touch here).
    void pointerDown(QPointF point);
    void pointerMove(QPointF point);
    void pointerUp(QPointF point);
    void wheel(QPointF point, double deltaY);  // points; positive scrolls content down

    QImage snapshot(double scale = 1) const;

    // The host of the window in front (the last shown), or null.
    static Host* foreground();
    void makeForeground();

    HostImpl& impl() const { return *impl_; }

  private:
    std::unique_ptr<HostImpl> impl_;
};

// Ends editing in every host (the composer's "hide keyboard").
void endEditing();

}  // namespace ui
