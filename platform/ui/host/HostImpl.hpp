#pragma once
// The host's machinery (internal): layers, passes, persistent per-identity state, lifecycle
// actions, touches and focus of hosted controls.

#include <QWidget>
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/foundation/MainQueue.hpp"
#include "platform/ui/controls/Controls.hpp"
#include "platform/ui/core/HostServices.hpp"
#include "platform/ui/core/Node.hpp"
#include "platform/ui/detail/Animator.hpp"
#include "platform/ui/host/Host.hpp"
#include "platform/ui/host/TouchRouter.hpp"
#include "platform/ui/hosted/HostedWidget.hpp"

namespace ui {

class HostImpl;
class PresentationNode;

// A control hosted in a layer; its focus is tracked by the host.
using HostedControl = HostedWidget;

class LayerWidget : public QWidget {
  public:
    LayerWidget(HostImpl& host, class Layer& layer, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    HostImpl& host_;
    class Layer& layer_;
};

class Layer {
  public:
    enum class Kind { root, sheet, cover, alert, menu };
    Kind kind = Kind::root;
    std::uint64_t key = 0;
    QRectF rect;
    EdgeInsets safeArea;
    std::shared_ptr<Node> tree;
    std::unique_ptr<LayerWidget> widget;
    Binding<bool> binding;
    std::function<void()> onDismiss;
    std::function<Element(const DismissAction&)> content;
    std::weak_ptr<Node> source;              // the presentation node the tree was built from
    std::shared_ptr<std::string> fieldText;  // an alert's text field
    std::function<void()> onEscape;          // what Escape does while this layer is on top
};

class HostImpl : public HostServices {
  public:
    HostImpl(Host& owner, QSizeF size, EdgeInsets safeArea);
    ~HostImpl();

    Host& owner;
    QSizeF size;
    EdgeInsets safeArea;
    std::unique_ptr<View> root;
    std::vector<std::unique_ptr<View>> retired;  // replaced roots, kept until the next update
    std::unique_ptr<QWidget> surface;
    std::unique_ptr<class NoticeBand> notice;    // over every layer
    std::vector<std::unique_ptr<Layer>> layers;  // bottom to top
    bool rebuildNeeded = true;                   // the whole tree, from the root view
    bool evaluationNeeded = false;  // views that asked for their body to be evaluated again
    bool layoutNeeded = true;
    // Drawn values on their way, frame by frame; the next update shows withAnimation's changes.
    Animator animator{[this] {
        layoutNeeded = true;
        update();
    }};
    std::optional<Animation> pendingAnimation;

    void update();
    void setNeedsLayout() override;
    void resize(QSizeF size);

    // Focus of hosted controls.
    void focus(HostedControl* control) override;
    void unfocus(HostedControl* control) override;
    void endEditing();
    HostedControl* focused() const override { return focused_; }
    void forget(HostedControl* control) override;

    // Menus and imperative alerts.
    void openMenu(std::vector<MenuItem> items, QRectF anchor) override;
    void closeMenu();
    bool presentAlert(Alert alert);

    // Touches, delivered to the top layer.
    TouchRouter touches{*this};
    QWidget* surfaceWidget() const override { return surface.get(); }
    QWidget* layerWidget(const Layer& layer) const override { return layer.widget.get(); }
    Animator& animations() override { return animator; }
    HostedTouches& hostedTouches() override { return touches; }
    // Bumped by every rebuild: nodes held from before are found again by identity.
    std::uint64_t generation() const { return generation_; }
    void repaint();

    // A key the focused editor left unhandled (or any key while none edits): Escape closes what
    // is on top, or ends editing when nothing is to close; Page Up/Down, Home and End scroll the
    // top layer's main scroll view while no editor has the focus. Returns whether the key did
    // something.
    bool keyPress(int key);

    Layer* layerWidgetOwner(const Node& node) const;

  private:
    struct ImperativeAlert {
        std::uint64_t key;
        Alert alert;
    };
    struct Menu {
        std::vector<MenuItem> items;
        QRectF anchor;
    };

    Layer& makeLayer(Layer::Kind kind, std::uint64_t key);
    void placeLayer(Layer& layer);
    void buildRoot();
    bool evaluatePending();
    void layoutLayer(Layer& layer);
    void syncPresentations();
    void stackLayer(std::vector<std::unique_ptr<Layer>>& shown, Layer::Kind kind, std::uint64_t key,
                    const std::function<void(Layer&, bool)>& fill);
    void fillPresented(Layer& layer, PresentationNode& presentation, bool fresh);
    void fillImperativeAlert(Layer& layer, const Alert& alert);
    void collectPresentations(Node& node, std::vector<PresentationNode*>& out);
    void runLifecycle();
    std::shared_ptr<Node> alertTree(const Alert& alert, std::uint64_t key,
                                    std::shared_ptr<std::string> fieldText,
                                    std::function<void()> close);
    std::shared_ptr<Node> menuTree(const Menu& menu);
    static std::function<void()> escapeAnswer(const Alert& alert, std::function<void()> close,
                                              std::shared_ptr<std::string> fieldText);
    Env rootEnv(Layer& layer);

    std::unordered_map<std::uint64_t, std::function<void()>> appeared_;  // identity → onDisappear
    std::unordered_map<std::uint64_t, std::any> changeValues_;
    std::unordered_map<std::uint64_t, bool> lookedUp_;
    HostedControl* focused_ = nullptr;
    std::vector<ImperativeAlert> alerts_;
    std::uint64_t nextAlertKey_ = 1;
    std::optional<Menu> menu_;
    std::vector<std::unique_ptr<Layer>> removed_;
    bool updating_ = false;
    std::uint64_t generation_ = 0;
    Node* pagedScrollView() const;
    bool escape();
    void scrollToBottom();
    bool fieldUnderTopLayer() const;
};

}  // namespace ui
