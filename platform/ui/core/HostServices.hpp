#pragma once
// What nodes, views and hosted widgets ask of the host that shows them. The host (host/)
// implements it and hands it down in every node's environment (Env::host); the folders below
// the host reach it only through this.

#include <QRectF>
#include <cstdint>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

class QWidget;

namespace ui {

class Animator;
class HostedTouches;
class HostedWidget;
class Layer;
struct MenuItem;
struct ViewLink;

class HostServices {
  public:
    // Layout passes run so far: state kept per identity lives while its node is laid out in
    // each pass.
    std::uint64_t pass = 0;

    // State kept per node identity while the node is laid out each pass.
    template <typename T>
    std::shared_ptr<T> persistent(std::uint64_t identity) {
        return persistent<T>(identity, [] { return std::make_shared<T>(); });
    }
    template <typename T, typename Make>
    std::shared_ptr<T> persistent(std::uint64_t identity, Make make) {
        auto& slot = slots_[identity];
        if (!slot.value || slot.type != std::type_index(typeid(T))) {
            slot.value = make();
            slot.type = std::type_index(typeid(T));
        }
        slot.pass = pass;
        return std::static_pointer_cast<T>(slot.value);
    }
    // Runs after the current layout, before the pass ends.
    void afterLayout(std::function<void()> action) { afterLayout_.push_back(std::move(action)); }

    virtual void setNeedsLayout() = 0;
    // The widget the layers are drawn on, and the widget of one layer.
    virtual QWidget* surfaceWidget() const = 0;
    virtual QWidget* layerWidget(const Layer& layer) const = 0;
    // Drawn values on their way, frame by frame.
    virtual Animator& animations() = 0;
    virtual void openMenu(std::vector<MenuItem> items, QRectF anchor) = 0;

    // Focus of hosted widgets.
    virtual void focus(HostedWidget* control) = 0;
    virtual void unfocus(HostedWidget* control) = 0;
    virtual void forget(HostedWidget* control) = 0;
    virtual HostedWidget* focused() const = 0;
    // Touches that start on a hosted widget.
    virtual HostedTouches& hostedTouches() = 0;

  protected:
    ~HostServices() = default;

    struct Slot {
        std::shared_ptr<void> value;
        std::type_index type = std::type_index(typeid(void));
        std::uint64_t pass = 0;
    };
    std::unordered_map<std::uint64_t, Slot> slots_;
    std::vector<std::function<void()>> afterLayout_;
};

// The host's scheduling, for views and nodes.
// Schedules one update of every host on the next main-loop turn.
void scheduleHostUpdates();
// Queues a view for evaluation in the next update of the host showing it.
void scheduleEvaluation(const std::weak_ptr<ViewLink>& view);
// Bumped by invalidate(): bodies kept from an earlier epoch are evaluated again.
std::uint64_t evaluationEpoch();
// Asks every host for a layout (no rebuild) on the next turn.
void requestLayout();

}  // namespace ui
