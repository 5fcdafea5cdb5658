/*
 * Declares the node kinds that primitives and modifiers build. Leaves measure and draw themselves
 * (empty, spacer, divider, text, shape, image). Containers lay out several children (group,
 * stacks, z-stack, background/overlay layers). Single-child wrappers derive from PassNode and
 * change one thing about layout, drawing, environment or touch. PassNode forwards measurement,
 * spacer status, priority, z-order and alignment guides to its one child unless a subclass
 * overrides them. Embedding, lifecycle and presentation nodes hand themselves to the host's
 * TreeVisitor walks through accept(), and gesture and button nodes act as AttachedGestures or
 * TapTarget during touch routing.
 */
#pragma once
// The node kinds behind the primitives and modifiers (internal to the view layer).

#include <QImage>
#include <QPainterPath>
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/core/Alert.hpp"
#include "platform/ui/core/Element.hpp"
#include "platform/ui/core/Gesture.hpp"
#include "platform/ui/core/Node.hpp"
#include "platform/ui/core/View.hpp"

namespace ui {

class View;
struct ViewLink;
class Picture;

// Renders nothing: absent children.
class EmptyNode : public Node {
  public:
    // Reporting empty marks this node as the placeholder of an absent child, which is how a
    // stack's laidOut() can leave it out.
    bool isEmpty() const override { return true; }

  protected:
    // Zero by zero for every proposal, so a placeholder takes no room whatever it is offered.
    QSizeF sizeThatFits(const Proposal&) override { return {0, 0}; }
};

// A node with one child whose layout passes straight through.
class PassNode : public Node {
  public:
    explicit PassNode(std::shared_ptr<Node> child) { addChild(std::move(child)); }
    // Indexes the first child without a check; the constructor's addChild is what makes one exist.
    Node& child() const { return *children()[0]; }
    // Spacer status, priority and z-order come from the child, so wrapping an element does not
    // change how the enclosing stack treats it or where it sorts among siblings.
    bool isSpacer() const override { return child().isSpacer(); }
    double layoutPriority() const override { return child().layoutPriority(); }
    double zIndex() const override { return child().zIndex(); }
    std::optional<double> explicitGuide(HAlign guide, QSizeF size) const override {
        return child().explicitGuide(guide, size);
    }
    std::optional<double> explicitGuide(VAlign guide, QSizeF size) const override {
        return child().explicitGuide(guide, size);
    }

  protected:
    // The proposal goes to the child unchanged, and the child's answer, kept by its own measure(),
    // is this node's size.
    QSizeF sizeThatFits(const Proposal& p) override { return child().measure(p); }
};

// A pass-through node that starts its own alignment guides (frames, padding): a guide set
// inside does not reach through it.
class GuideBoundary : public PassNode {
  public:
    using PassNode::PassNode;
    // Returning no guide makes the parent use the edge or centre itself, so a guide set on the
    // content stops here.
    std::optional<double> explicitGuide(HAlign, QSizeF) const override { return std::nullopt; }
    std::optional<double> explicitGuide(VAlign, QSizeF) const override { return std::nullopt; }
};

// Several elements taking each one place in a stack.
class GroupNode : public Node {
  protected:
    QSizeF sizeThatFits(const Proposal& p) override;
    void placeChildren() override;
};

enum class Axis { horizontal, vertical };

class StackNode : public Node {
  public:
    // A missing spacing becomes defaultSpacing here, so spacing_ always holds a number; an
    // explicit 0 stays 0.
    StackNode(Axis axis, Alignment alignment, std::optional<double> spacing)
        : axis_(axis), alignment_(alignment), spacing_(spacing.value_or(defaultSpacing)) {}
    Axis axis() const { return axis_; }

  protected:
    void onPrepare() override;
    QSizeF sizeThatFits(const Proposal& p) override;
    void placeChildren() override;

  private:
    std::vector<Node*> laidOut() const;  // children without absent ones
    std::vector<double> allocate(const Proposal& p, const std::vector<Node*>& items);
    Axis axis_;
    Alignment alignment_;
    double spacing_;
};

class ZStackNode : public Node {
  public:
    ZStackNode(Alignment alignment, bool fill) : alignment_(alignment), fill_(fill) {}

  protected:
    QSizeF sizeThatFits(const Proposal& p) override;
    void placeChildren() override;

  private:
    Alignment alignment_;
    bool fill_;
};

class SpacerNode : public Node {
  public:
    explicit SpacerNode(std::optional<double> minLength) : minLength_(minLength) {}
    bool isSpacer() const override { return true; }
    // An unset minimum reads as defaultSpacing, the same default a stack uses for spacing.
    double minLength() const { return minLength_.value_or(defaultSpacing); }
    Axis axis = Axis::vertical;  // set by the enclosing stack
    // A spacer outside any stack keeps this false and the default vertical axis.
    bool inStack = false;

  protected:
    QSizeF sizeThatFits(const Proposal& p) override;

  private:
    std::optional<double> minLength_;
};

class DividerNode : public Node {
  public:
    Axis axis = Axis::vertical;  // the enclosing stack's axis

  protected:
    QSizeF sizeThatFits(const Proposal& p) override;
    void draw(QPainter& painter) override;
    // A divider draws, but no point on it counts as a hit on drawn content.
    bool hitsContent(QPointF) const override { return false; }
};

class TextNode : public Node {
  public:
    explicit TextNode(std::string text) : text_(std::move(text)) {}
    std::string text() const override { return text_; }
    // Any point inside the frame counts as a hit, not only points on the glyphs.
    bool hitsContent(QPointF point) const override { return frame_.contains(point); }

  protected:
    QSizeF sizeThatFits(const Proposal& p) override;
    void draw(QPainter& painter) override;

  private:
    std::string text_;
    // TextLines is declared here as an incomplete type, which shared_ptr allows.
    std::vector<std::pair<std::optional<double>, std::shared_ptr<const struct TextLines>>>
        measuredLines_;
    std::uint64_t measuredPass_ = 0;
};

class ShapeNode : public Node {
  public:
    using PathFn = std::function<QPainterPath(const QRectF&)>;
    // The path is built from whatever rectangle the node is given, so one shape fits any frame;
    // fill and stroke are each optional, and lineWidth_ is the stroke width.
    ShapeNode(PathFn path, std::optional<Color> fill, std::optional<Color> stroke, double lineWidth)
        : path_(std::move(path)), fill_(fill), stroke_(stroke), lineWidth_(lineWidth) {}
    bool hitsContent(QPointF point) const override;

  protected:
    QSizeF sizeThatFits(const Proposal& p) override;
    void placeChildren() override;
    void draw(QPainter& painter) override;

  private:
    PathFn path_;
    std::optional<Color> fill_;
    std::optional<Color> stroke_;
    std::optional<QColor> shownFill_, shownStroke_;
    double lineWidth_;
};

class ImageNode : public Node {
  public:
    ImageNode(std::string name, std::shared_ptr<const Picture> picture)
        : name_(std::move(name)), picture_(std::move(picture)) {}
    std::shared_ptr<ImageNode> copy() const;
    std::string pictureName() const override { return name_; }
    // The whole frame counts as a hit, including transparent pixels of the picture.
    bool hitsContent(QPointF point) const override { return frame_.contains(point); }
    bool signDrawing(DrawingSignature& signature, QPainter& painter) override;

    bool resizable = false;
    std::optional<ContentMode> mode;
    std::optional<double> ratio;
    std::optional<bool> asTemplate;
    bool sizedByFont = false;  // system symbols: as tall as the font makes them

  protected:
    QSizeF sizeThatFits(const Proposal& p) override;
    void draw(QPainter& painter) override;

  private:
    QSizeF natural() const;
    QColor foregroundColor() const;
    std::string name_;
    std::shared_ptr<const Picture> picture_;
};

// Embeds a view object's body. The view knows its embedding node, so that it can be evaluated
// again in place when only it changed.
class EmbedNode : public PassNode {
  public:
    EmbedNode(View& view, std::shared_ptr<Node> body);
    ~EmbedNode() override;
    // Null once the view is gone (a node of an old tree may outlive it).
    View* view() const;
    // Lets the host's walks find embedding points without asking what kind a node is.
    void accept(TreeVisitor& visitor) override { visitor.visit(*this); }
    // Evaluates the view's body again and puts the new tree in place of the old one.
    void reevaluate();

  private:
    // Held weakly, so a node kept from an old tree does not keep the view's link alive; this is
    // what lets view() answer null once the view is gone.
    std::weak_ptr<ViewLink> link_;
};

class FrameNode : public GuideBoundary {
  public:
    FrameNode(std::shared_ptr<Node> child, std::optional<double> width,
              std::optional<double> height, Alignment alignment)
        : GuideBoundary(std::move(child)), width_(width), height_(height), alignment_(alignment) {}
    // A frame around a spacer is not a spacer: this overrides PassNode's forwarding so a stack
    // gives the framed element its frame's size instead of flexible space.
    bool isSpacer() const override { return false; }
    // A frame draws nothing of its own, so its signature is its child's.
    bool signDrawing(DrawingSignature& signature, QPainter& painter) override {
        return signChildren(signature, painter);
    }

  protected:
    QSizeF sizeThatFits(const Proposal& p) override;
    void placeChildren() override;

  private:
    std::pair<std::optional<double>, std::optional<double>> shownSize();
    std::optional<double> width_, height_;
    Alignment alignment_;
};

class FlexFrameNode : public GuideBoundary {
  public:
    FlexFrameNode(std::shared_ptr<Node> child, FrameLimits limits)
        : GuideBoundary(std::move(child)), limits_(limits) {}
    // Like FrameNode, it stops spacer status from reaching the stack through the frame.
    bool isSpacer() const override { return false; }

  protected:
    QSizeF sizeThatFits(const Proposal& p) override;
    void placeChildren() override;

  private:
    FrameLimits limits_;
};

class PaddingNode : public GuideBoundary {
  public:
    PaddingNode(std::shared_ptr<Node> child, EdgeInsets insets)
        : GuideBoundary(std::move(child)), insets_(insets) {}
    // Padding around a spacer is not treated as a spacer by the enclosing stack.
    bool isSpacer() const override { return false; }

  protected:
    QSizeF sizeThatFits(const Proposal& p) override;
    void placeChildren() override;

  private:
    EdgeInsets insets_;
};

class FixedSizeNode : public PassNode {
  public:
    // Each flag selects one axis separately.
    FixedSizeNode(std::shared_ptr<Node> child, bool horizontal, bool vertical)
        : PassNode(std::move(child)), horizontal_(horizontal), vertical_(vertical) {}

  protected:
    QSizeF sizeThatFits(const Proposal& p) override;

  private:
    bool horizontal_, vertical_;
};

class PriorityNode : public PassNode {
  public:
    PriorityNode(std::shared_ptr<Node> child, double priority)
        : PassNode(std::move(child)), priority_(priority) {}
    // The child's own priority is ignored, so when priorities are nested the outermost is what the
    // stack sees.
    double layoutPriority() const override { return priority_; }

  private:
    double priority_;
};

class AspectRatioNode : public PassNode {
  public:
    AspectRatioNode(std::shared_ptr<Node> child, std::optional<double> ratio, ContentMode mode)
        : PassNode(std::move(child)), ratio_(ratio), mode_(mode) {}

  protected:
    QSizeF sizeThatFits(const Proposal& p) override;
    void placeChildren() override;

  private:
    double ratio() const;
    std::optional<double> ratio_;
    ContentMode mode_;
};

// Extends the child's frame under the safe areas it touches.
class SafeAreaNode : public PassNode {
  public:
    SafeAreaNode(std::shared_ptr<Node> child, Edges edges)
        : PassNode(std::move(child)), edges_(edges) {}

  protected:
    void placeChildren() override;

  private:
    Edges edges_;
};

class OffsetNode : public PassNode {
  public:
    OffsetNode(std::shared_ptr<Node> child, QPointF offset)
        : PassNode(std::move(child)), offset_(offset) {}

  protected:
    void placeChildren() override;
    // The offset is applied as given and is not mirrored in a right-to-left environment.
    bool mirrorsChildren() const override { return false; }

  private:
    QPointF offset_;
};

// background (layer behind) or overlay (in front) of the modified element, sized to it.
class LayerNode : public Node {
  public:
    LayerNode(std::shared_ptr<Node> main, std::shared_ptr<Node> layer, Alignment alignment,
              bool behind);
    // There are always exactly two children; main() and layer() pick them by mainIndex_, which is
    // 0 or 1.
    Node& main() const { return *children()[mainIndex_]; }
    Node& layer() const { return *children()[1 - mainIndex_]; }
    // Spacer status, priority, z-order and guides all come from the main element; the layer takes
    // no part in how the stack lays this node out.
    bool isSpacer() const override { return main().isSpacer(); }
    double layoutPriority() const override { return main().layoutPriority(); }
    double zIndex() const override { return main().zIndex(); }
    std::optional<double> explicitGuide(HAlign guide, QSizeF size) const override {
        return main().explicitGuide(guide, size);
    }
    std::optional<double> explicitGuide(VAlign guide, QSizeF size) const override {
        return main().explicitGuide(guide, size);
    }
    bool signDrawing(DrawingSignature& signature, QPainter& painter) override {
        return signChildren(signature, painter);
    }

  protected:
    // Only the main element is measured; the whole node takes its size, and the layer is fitted to
    // that in placeChildren.
    QSizeF sizeThatFits(const Proposal& p) override { return main().measure(p); }
    void placeChildren() override;
    // With zIndex ordering off, children draw in tree order, so a zIndex set inside the layer
    // cannot lift it over the main element or under it.
    bool ordersByZIndex() const override { return false; }

  private:
    Alignment alignment_;
    // Because drawing follows child order here, the index the main element takes decides whether
    // the layer draws behind it or in front.
    std::size_t mainIndex_;
};

// Environment values for the subtree.
class EnvNode : public PassNode {
  public:
    EnvNode(std::shared_ptr<Node> child, std::function<void(Env&)> change)
        : PassNode(std::move(child)), change_(std::move(change)) {}

  protected:
    void onPrepare() override;

  private:
    std::function<void(Env&)> change_;
};

// Builds its content from its environment when prepared (EnvironmentReader).
class EnvironmentReaderNode : public Node {
  public:
    explicit EnvironmentReaderNode(std::function<Element(const Env&)> content)
        : content_(std::move(content)) {}

  protected:
    void onPrepare() override;
    // Needs prepare to have run first, since the constructor adds no child and onPrepare is where
    // the content is built.
    QSizeF sizeThatFits(const Proposal& p) override { return children()[0]->measure(p); }

  private:
    std::function<Element(const Env&)> content_;
    ContentOwner owner_;
};

// Drawing effects: opacity, shadow, rotation, clipping.
class DrawNode : public PassNode {
  public:
    explicit DrawNode(std::shared_ptr<Node> child) : PassNode(std::move(child)) {}
    // 1 draws the content fully opaque.
    double opacity = 1;
    double rotation = 0;
    std::optional<Color> shadowColor;
    double shadowRadius = 0;
    QPointF shadowOffset;
    // An empty function means no clipping; otherwise it gives the outline for a frame, and
    // admitsTouch tests against the outline built for frame_.
    std::function<QPainterPath(const QRectF&)> clip;
    // Call only when clip is set: invoking an empty std::function throws std::bad_function_call,
    // which admitsTouch avoids by testing clip first.
    QPainterPath clipPath() const { return clip(frame_); }
    // A touch outside the clip shape goes to what is behind, whatever the content drew there.
    bool admitsTouch(QPointF point) const override { return !clip || clipPath().contains(point); }
    bool signDrawing(DrawingSignature& signature, QPainter& painter) override;

  protected:
    void placeChildren() override;
    void draw(QPainter& painter) override;

  private:
    // A clipped drawing copied from its composed picture; false when it must be drawn as it is.
    bool drawComposed(QPainter& painter);
    QImage compose(const QPainter& painter, const QTransform& toDevice, QPoint origin,
                   QSize pixels);
    bool composable(const QPainter& painter) const;
    void drawClipped(QPainter& painter);
    // Narrows the painter's clip to the outline, with smoothed edges.
    void clipToOutline(QPainter& painter) const;
    double shownOpacity_ = 1;
    double shownRotation_ = 0;
};

// Touch handling attached to the subtree.
class GestureNode : public PassNode, public AttachedGestures {
  public:
    explicit GestureNode(std::shared_ptr<Node> child) : PassNode(std::move(child)) {}
    // When false, admitsTouch turns every touch away from this node and its whole subtree, as
    // allowsHitTesting(false) does.
    bool hitTesting = true;
    std::function<QPainterPath(const QRectF&)> contentShape;
    bool hitsContent(QPointF point) const override;
    bool admitsTouch(QPointF) const override { return hitTesting; }
    // The node itself is the AttachedGestures, through its second base class.
    const AttachedGestures* gestures() const override { return this; }
};

// onAppear / onDisappear / onChange.
class LifecycleNode : public PassNode {
  public:
    explicit LifecycleNode(std::shared_ptr<Node> child) : PassNode(std::move(child)) {}
    // The watched value is held type-erased in std::any, so equal must know the stored type to
    // compare two values, and action receives a value of that type.
    struct Change {
        std::any value;
        std::function<bool(const std::any&, const std::any&)> equal;
        std::function<void(const std::any&)> action;
    };
    std::function<void()> appear;
    std::function<void()> disappear;
    std::optional<Change> change;
    // Lets the host find lifecycle hooks during a tree walk.
    void accept(TreeVisitor& visitor) override { visitor.visit(*this); }
};

// A sheet, cover or alert hanging on the subtree.
class PresentationNode : public PassNode {
  public:
    PresentationNode(std::shared_ptr<Node> child) : PassNode(std::move(child)) {}
    enum class Kind { sheet, cover, alert };
    Kind kind = Kind::sheet;
    Binding<bool> isPresented;
    Element::Content content;
    std::function<void()> onDismiss;
    Alert alert;
    ContentOwner owner;
    // Lets the host find presentations during a tree walk.
    void accept(TreeVisitor& visitor) override { visitor.visit(*this); }
};

// .id() and .accessibilityIdentifier(): pass-through nodes carrying the names.
class NameNode : public PassNode {
  public:
    using PassNode::PassNode;
};

class GeometryReaderNode : public Node {
  public:
    explicit GeometryReaderNode(std::function<Element(const struct GeometryProxy&)> content)
        : content_(std::move(content)) {}

  protected:
    QSizeF sizeThatFits(const Proposal& p) override;
    void placeChildren() override;

  private:
    std::function<Element(const GeometryProxy&)> content_;
    std::optional<QRectF> builtFor_;
    ContentOwner owner_;
};

class ButtonNode : public PassNode, public TapTarget {
  public:
    ButtonNode(std::shared_ptr<Node> label, std::function<void()> action)
        : PassNode(std::move(label)), action_(std::move(action)) {}
    // Read from the inherited environment, so a disabled ancestor disables every button below it.
    bool enabled() const { return env_.enabled; }
    void trigger() const;
    // The whole frame counts as a hit, not just the label's drawn pixels.
    bool hitsContent(QPointF point) const override { return frame_.contains(point); }
    TapTarget* tapTarget() override { return this; }
    bool showsPress() const override { return true; }
    void setPressed(bool on) override { pressed = on; }
    // The tap point is ignored: a tap anywhere routed here does the same thing. The closure
    // captures this, so it is only valid while the node lives.
    std::function<void()> tapAction(QPointF) override {
        return [this] { trigger(); };
    }
    bool pressed = false;

  protected:
    void setAction(std::function<void()> action) { action_ = std::move(action); }
    void onPrepare() override;
    void draw(QPainter& painter) override;

  private:
    std::function<void()> action_;
};

}  // namespace ui
