#pragma once
// A node of the primitive tree that a view's body builds. Layout is the declarative framework's:
// measure(proposal) → the node's chosen size; place(frame) → its frame in window coordinates.
// Screens never subclass nodes; the test host reads frames, texts and picture names from them.

#include <QPainter>
#include <QRectF>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.hpp"
#include "platform/ui/Font.hpp"
#include "platform/ui/Geometry.hpp"

namespace ui {

class Host;
class Layer;
struct ScrollTargets;
struct AnimationScope;

enum class TextAlignment { leading, center, trailing };

// Values inherited down the tree (font, colours, text options) plus where the node lives.
struct Env {
    Font font;
    std::optional<Color> foreground;
    bool enabled = true;
    LayoutDirection layoutDirection = LayoutDirection::leftToRight;
    int lineLimit = 0;  // 0: unlimited
    TextAlignment textAlignment = TextAlignment::leading;
    std::optional<Color> strikethrough;
    double lineSpacing = 0;
    EdgeInsets safeArea;  // of the layer, in points from its edges
    QRectF layerRect;     // the layer's bounds in window coordinates
    Host* host = nullptr;
    Layer* layer = nullptr;
    std::shared_ptr<ScrollTargets> scrollTargets;  // of the nearest ScrollReader
    std::shared_ptr<AnimationScope> animationScope;  // of the nearest .animation modifier
};

class Node : public std::enable_shared_from_this<Node> {
  public:
    Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    virtual ~Node();

    // Gives the node (and the subtree built so far) its environment and identity.
    void prepare(const Env& env, std::uint64_t identity);
    // The size the node chooses for the proposal (memoized within a layout pass).
    QSizeF measure(const Proposal& proposal);
    // Takes `frame` (window coordinates) and places the children.
    void place(const QRectF& frame);
    void paint(QPainter& painter);

    void addChild(std::shared_ptr<Node> child);
    const std::vector<std::shared_ptr<Node>>& children() const { return children_; }
    Node* parent() const { return parent_; }
    const QRectF& frame() const { return frame_; }
    std::uint64_t identity() const { return identity_; }
    const Env& env() const { return env_; }

    // What the test host finds nodes by.
    virtual std::string text() const { return {}; }
    virtual std::string pictureName() const { return {}; }
    std::string accessibilityId;
    std::string explicitId;  // .id(): identity segment replacing the child index

    // Stack support: spacers and layout priority.
    virtual bool isSpacer() const { return false; }
    virtual double layoutPriority() const;
    virtual bool isEmpty() const { return false; }  // placeholders of absent children
    // Whether the point (window coordinates) hits drawn content of this node alone.
    virtual bool hitsContent(QPointF point) const;

    // Drawing order among siblings: higher in front (and first to take touches).
    virtual double zIndex() const { return 0; }
    // The children back to front: by zIndex, equal ones in tree order.
    std::vector<Node*> drawOrder() const;
    // An alignment guide set on this node (alignmentGuide), in its own coordinates for a node of
    // `size` laid out leading to trailing; none means the edge or centre itself.
    virtual std::optional<double> explicitGuide(HAlign guide, QSizeF size) const;
    virtual std::optional<double> explicitGuide(VAlign guide, QSizeF size) const;

    // The proposal that produced this node's placed size in the current pass (the parent's own
    // proposal, as stacks lay out with it), or the placed size when none did.
    Proposal placementProposal() const;

    // Identity of the child at `index` (explicit id or index).
    std::uint64_t childIdentity(const Node& child, std::size_t index) const;

  protected:
    virtual void onPrepare();  // after env_/identity_ are set; default prepares the children
    virtual QSizeF sizeThatFits(const Proposal& proposal) = 0;
    virtual void placeChildren();          // default: every child in frame_
    virtual void draw(QPainter& painter);  // default: paints the children (drawOrder)
    // Whether children are drawn and hit by zIndex (layers of a background/overlay keep theirs).
    virtual bool ordersByZIndex() const { return true; }
    // Whether a right-to-left environment mirrors where this node's children are placed.
    virtual bool mirrorsChildren() const { return true; }
    void prepareChildren();
    void clearChildren() { children_.clear(); }

    Env env_;
    std::uint64_t identity_ = 0;
    QRectF frame_;

  private:
    struct Measured {
        Proposal proposal;
        QSizeF size;
    };
    std::vector<std::shared_ptr<Node>> children_;
    Node* parent_ = nullptr;
    std::vector<Measured> measured_;
    std::uint64_t measuredPass_ = 0;
};

// Layout passes, for memoized measurements.
std::uint64_t currentLayoutPass();
void beginLayoutPass();

}  // namespace ui
