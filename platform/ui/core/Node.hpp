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

#include "platform/ui/core/Color.hpp"
#include "platform/ui/core/Font.hpp"
#include "platform/ui/core/Geometry.hpp"
#include "platform/ui/core/Touch.hpp"

namespace ui {

class HostServices;
class Layer;
struct ScrollTargets;
struct AnimationScope;
class EmbedNode;
class LifecycleNode;
class ScrollLookupNode;
class PresentationNode;
class DrawingSignature;

// What the host's walks over a tree look for. A node of a kind that takes part calls its own
// method from accept(); the walk never asks what kind a node is.
class TreeVisitor {
  public:
    virtual ~TreeVisitor() = default;
    virtual void visit(EmbedNode&) {}
    virtual void visit(LifecycleNode&) {}
    virtual void visit(ScrollLookupNode&) {}
    virtual void visit(PresentationNode&) {}
};

enum class TextAlignment { leading, center, trailing };

// One identity hash for the tree: a child's identity from its parent's and its segment.
std::uint64_t mixIdentity(std::uint64_t seed, std::uint64_t value);
std::uint64_t mixIdentity(std::uint64_t seed, const std::string& segment);

// Custom environment values set on a subtree (EnvironmentKey, Element::environment).
class EnvValues {
  public:
    struct Entry {
        const void* key;
        std::shared_ptr<const void> value;
        bool (*equal)(const void*, const void*);
    };
    const void* find(const void* key) const;
    EnvValues with(Entry entry) const;
    bool operator==(const EnvValues& other) const;

  private:
    std::vector<Entry> entries_;
};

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
    EdgeInsets safeArea;           // of the layer, in points from its edges
    QRectF layerRect;              // the layer's bounds in window coordinates
    HostServices* host = nullptr;  // the host showing the node
    Layer* layer = nullptr;
    std::shared_ptr<ScrollTargets> scrollTargets;    // of the nearest ScrollReader
    std::shared_ptr<AnimationScope> animationScope;  // of the nearest .animation modifier
    std::shared_ptr<const EnvValues> custom;

    bool operator==(const Env& other) const;
};

class Node : public std::enable_shared_from_this<Node> {
  public:
    Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    virtual ~Node();

    // Gives the node (and the subtree built so far) its environment and identity. A subtree
    // prepared before with the same ones (kept from an earlier evaluation) is left as it is.
    void prepare(const Env& env, std::uint64_t identity);
    // The size the node chooses for the proposal. Answers are kept across layout passes until
    // the node is prepared again or its content changes (contentChanged).
    QSizeF measure(const Proposal& proposal);
    // Drops the kept sizes of this node and of every node above it: what it draws changed.
    void contentChanged();
    // Takes `frame` (window coordinates) and places the children.
    void place(const QRectF& frame);
    void paint(QPainter& painter);
    // Adds to `signature` exactly what this node and its children draw (pictures, places,
    // colours), so that a clipped drawing can be composed once and copied while it stays the
    // same; false when the node cannot say (the default). `painter` is where it draws now.
    virtual bool signDrawing(DrawingSignature& signature, QPainter& painter);

    // Hands this node (not its children) to the visitor's method for its kind, if any.
    virtual void accept(TreeVisitor&) {}
    // This node and every node below it, parents first.
    void walk(TreeVisitor& visitor);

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
    // Touch routing, in window coordinates: whether a touch at `point` goes on into this node
    // and its children (a clip shape, a scroll view's bounds or allowsHitTesting(false) turn it
    // away), and the part the node plays in what the touch does, if any.
    virtual bool admitsTouch(QPointF) const { return true; }
    virtual const AttachedGestures* gestures() const { return nullptr; }
    virtual Scrollable* scrollable() { return nullptr; }
    virtual TapTarget* tapTarget() { return nullptr; }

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
    // The children's signatures in drawing order: for nodes that draw only their children.
    bool signChildren(DrawingSignature& signature, QPainter& painter);
    void clearChildren();
    void replaceChild(std::size_t index, std::shared_ptr<Node> child);
    // A child's content changed (its sizes were dropped); the default does nothing more.
    virtual void childContentChanged(Node& child);
    void forgetMeasurements() { measured_.clear(); }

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
    bool prepared_ = false;
};

// Layout passes, for memoized measurements.
std::uint64_t currentLayoutPass();
void beginLayoutPass();

}  // namespace ui
