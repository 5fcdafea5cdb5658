// The modifiers: each wraps the element in the node that gives it its meaning.

#include "platform/ui/core/Element.hpp"

#include "platform/ui/core/Nodes.hpp"
#include "platform/ui/core/Shape.hpp"
#include "platform/ui/core/View.hpp"

namespace ui {

namespace {
// A null node becomes an EmptyNode, so every wrapper node always gets a real child.
std::shared_ptr<Node> orEmpty(const std::shared_ptr<Node>& node) {
    return node ? node : std::make_shared<EmptyNode>();
}

template <typename N, typename... Args>
Element wrapIn(const std::shared_ptr<Node>& node, Args&&... args) {
    return Element(std::make_shared<N>(orEmpty(node), std::forward<Args>(args)...));
}

// Each modifier call adds a new node around the element. Applying the same modifier twice nests
// two nodes rather than replacing the first.
Element withEnv(const std::shared_ptr<Node>& node, std::function<void(Env&)> change) {
    return wrapIn<EnvNode>(node, std::move(change));
}

template <typename F>
Element withDraw(const std::shared_ptr<Node>& node, F configure) {
    auto draw = std::make_shared<DrawNode>(orEmpty(node));
    configure(*draw);
    return Element(draw);
}

template <typename F>
Element withGesture(const std::shared_ptr<Node>& node, F configure) {
    auto gesture = std::make_shared<GestureNode>(orEmpty(node));
    configure(*gesture);
    return Element(gesture);
}

template <typename F>
Element withLifecycle(const std::shared_ptr<Node>& node, F configure) {
    auto lifecycle = std::make_shared<LifecycleNode>(orEmpty(node));
    configure(*lifecycle);
    return Element(lifecycle);
}
}  // namespace

// The view's body is evaluated at once, and the new EmbedNode registers itself with the view.
Element::Element(View& view) : node_(std::make_shared<EmbedNode>(view, view.evaluate())) {}

EmbedNode::EmbedNode(View& view, std::shared_ptr<Node> body)
    : PassNode(std::move(body)), link_(view.link()) {
    view.setEmbedNode(this);
}

// Clears the view's pointer only if it still names this node, so a newer EmbedNode that has
// replaced it stays registered.
EmbedNode::~EmbedNode() {
    if (View* shown = view(); shown && shown->embedNode() == this)
        shown->setEmbedNode(nullptr);
}

// The link is weak. After the view is gone this returns null, and reevaluate does nothing.
View* EmbedNode::view() const {
    auto link = link_.lock();
    return link ? link->view : nullptr;
}

void EmbedNode::reevaluate() {
    View* shown = view();
    if (!shown)
        return;
    // The fresh body replaces child 0 and is prepared with this node's environment and the
    // identity of slot 0. Then the change is reported.
    auto body = shown->evaluateNow();
    replaceChild(0, body);
    body->prepare(env_, childIdentity(*body, 0));
    contentChanged();
}

Element Element::frame(std::optional<double> width, std::optional<double> height,
                       Alignment alignment) const {
    return wrapIn<FrameNode>(node_, width, height, alignment);
}

Element Element::frame(const FrameLimits& limits) const {
    return wrapIn<FlexFrameNode>(node_, limits);
}

Element Element::padding(double length) const {
    return padding(EdgeInsets::all(length));
}
Element Element::padding(Edges edges, double length) const {
    return padding(EdgeInsets::of(edges, length));
}
Element Element::padding(EdgeInsets insets) const {
    return wrapIn<PaddingNode>(node_, insets);
}

Element Element::fixedSize(bool horizontal, bool vertical) const {
    return wrapIn<FixedSizeNode>(node_, horizontal, vertical);
}

Element Element::layoutPriority(double priority) const {
    return wrapIn<PriorityNode>(node_, priority);
}

Element Element::ignoresSafeArea(Edges edges) const {
    return wrapIn<SafeAreaNode>(node_, edges);
}

Element Element::aspectRatio(std::optional<double> ratio, ContentMode mode) const {
    return wrapIn<AspectRatioNode>(node_, ratio, mode);
}

Element Element::offset(double x, double y) const {
    return wrapIn<OffsetNode>(node_, QPointF(x, y));
}

Element Element::background(Element view, Alignment alignment) const {
    return Element(
        std::make_shared<LayerNode>(orEmpty(node_), orEmpty(view.node_), alignment, true));
}

Element Element::overlay(Element view, Alignment alignment) const {
    return Element(
        std::make_shared<LayerNode>(orEmpty(node_), orEmpty(view.node_), alignment, false));
}

Element Element::foregroundColor(Color color) const {
    return withEnv(node_, [color](Env& env) { env.foreground = color; });
}

Element Element::font(Font font) const {
    return withEnv(node_, [font](Env& env) { env.font = font; });
}

Element Element::opacity(double opacity) const {
    // The configure lambdas capture by reference. That is sound only because withDraw and
    // withGesture call them before returning.
    return withDraw(node_, [&](DrawNode& d) { d.opacity = opacity; });
}

Element Element::shadow(Color color, double radius, double x, double y) const {
    return withDraw(node_, [&](DrawNode& d) {
        d.shadowColor = color;
        d.shadowRadius = radius;
        d.shadowOffset = QPointF(x, y);
    });
}

Element Element::rotation(double degrees) const {
    return withDraw(node_, [&](DrawNode& d) { d.rotation = degrees; });
}

Element Element::clipShape(const Shape& shape) const {
    return withDraw(
        node_, [&](DrawNode& d) { d.clip = [shape](const QRectF& r) { return shape.path(r); }; });
}

Element Element::clipped() const {
    return clipShape(Rectangle());
}

Element Element::cornerRadius(double radius, CornerStyle style) const {
    return clipShape(RoundedRectangle(radius, style));
}

Element Element::lineLimit(int lines) const {
    return withEnv(node_, [lines](Env& env) { env.lineLimit = lines; });
}

Element Element::strikethrough(bool active, std::optional<Color> color) const {
    return withEnv(node_, [active, color](Env& env) {
        if (!active) {
            env.strikethrough.reset();
            return;
        }
        // Without an explicit colour, the strike uses the foreground found in the environment this
        // node receives, and falls back to the label colour. Passing false removes any strike set
        // further out.
        env.strikethrough = color ? *color : env.foreground.value_or(Color::label());
    });
}

Element Element::multilineTextAlignment(TextAlignment alignment) const {
    return withEnv(node_, [alignment](Env& env) { env.textAlignment = alignment; });
}

Element Element::lineSpacing(double spacing) const {
    return withEnv(node_, [spacing](Env& env) { env.lineSpacing = spacing; });
}

Element Element::onTapGesture(std::function<void()> action, int count) const {
    return withGesture(node_, [&](GestureNode& g) {
        g.tap = std::move(action);
        // A count below 1 is raised to 1. minimumDuration in onLongPressGesture is stored without
        // any clamping.
        g.tapCount = std::max(1, count);
    });
}

Element Element::highPriorityTapGesture(std::function<void()> action, int count) const {
    return withGesture(node_, [&](GestureNode& g) {
        g.tap = std::move(action);
        g.tapCount = std::max(1, count);
        g.highPriority = true;
    });
}

Element Element::onLongPressGesture(std::function<void()> action, double minimumDuration) const {
    return withGesture(node_, [&](GestureNode& g) {
        g.longPress = std::move(action);
        g.longPressDuration = minimumDuration;
    });
}

namespace {
enum class Priority { normal, high, simultaneous };

template <typename G>
Element attach(const std::shared_ptr<Node>& node, G gesture, GestureMask mask, Priority priority) {
    return withGesture(node, [&](GestureNode& g) {
        // DragGesture fills the drag slot. The other gesture type used here, TapGesture, sets the
        // tap action and a count of at least 1. Because the enum has one value per case,
        // highPriority and simultaneous are never both set.
        if constexpr (std::is_same_v<G, DragGesture>) {
            g.drag = std::move(gesture);
        } else {
            g.tap = std::move(gesture.onEnded);
            g.tapCount = std::max(1, gesture.count);
        }
        g.mask = mask;
        g.highPriority = priority == Priority::high;
        g.simultaneous = priority == Priority::simultaneous;
    });
}
}  // namespace

Element Element::gesture(DragGesture drag, GestureMask including) const {
    return attach(node_, std::move(drag), including, Priority::normal);
}
Element Element::gesture(TapGesture tap, GestureMask including) const {
    return attach(node_, std::move(tap), including, Priority::normal);
}
Element Element::highPriorityGesture(DragGesture drag, GestureMask including) const {
    return attach(node_, std::move(drag), including, Priority::high);
}
Element Element::highPriorityGesture(TapGesture tap, GestureMask including) const {
    return attach(node_, std::move(tap), including, Priority::high);
}
Element Element::simultaneousGesture(DragGesture drag, GestureMask including) const {
    return attach(node_, std::move(drag), including, Priority::simultaneous);
}
Element Element::simultaneousGesture(TapGesture tap, GestureMask including) const {
    return attach(node_, std::move(tap), including, Priority::simultaneous);
}

Element Element::disabled(bool disabled) const {
    // The flag is ANDed with the inherited value. Once an enclosing modifier has disabled the
    // content, disabled(false) here cannot enable it again.
    return withEnv(node_, [disabled](Env& env) { env.enabled = env.enabled && !disabled; });
}

Element Element::allowsHitTesting(bool enabled) const {
    return withGesture(node_, [&](GestureNode& g) { g.hitTesting = enabled; });
}

Element Element::contentShape(const Shape& shape) const {
    return withGesture(node_, [&](GestureNode& g) {
        g.contentShape = [shape](const QRectF& r) { return shape.path(r); };
    });
}

Element Element::onAppear(std::function<void()> action) const {
    return withLifecycle(node_, [&](LifecycleNode& l) { l.appear = std::move(action); });
}

Element Element::onDisappear(std::function<void()> action) const {
    return withLifecycle(node_, [&](LifecycleNode& l) { l.disappear = std::move(action); });
}

Element Element::onChangeErased(std::any value,
                                std::function<bool(const std::any&, const std::any&)> equal,
                                std::function<void(const std::any&)> action) const {
    return withLifecycle(node_, [&](LifecycleNode& l) {
        l.change = LifecycleNode::Change{std::move(value), std::move(equal), std::move(action)};
    });
}

Element Element::present(PresentationKind kind, Binding<bool> isPresented, Content content,
                         std::function<void()> onDismiss) const {
    auto node = std::make_shared<PresentationNode>(orEmpty(node_));
    // Any kind other than sheet maps to cover.
    node->kind = kind == PresentationKind::sheet ? PresentationNode::Kind::sheet
                                                 : PresentationNode::Kind::cover;
    node->isPresented = std::move(isPresented);
    node->content = std::move(content);
    node->onDismiss = std::move(onDismiss);
    return Element(node);
}

Element Element::alert(Binding<bool> isPresented, Alert alert) const {
    auto node = std::make_shared<PresentationNode>(orEmpty(node_));
    node->kind = PresentationNode::Kind::alert;
    node->isPresented = std::move(isPresented);
    node->alert = std::move(alert);
    return Element(node);
}

Element Element::withEnvironment(const void* key, std::shared_ptr<const void> value,
                                 bool (*equal)(const void*, const void*)) const {
    EnvValues::Entry entry{key, std::move(value), equal};
    return withEnv(node_, [entry](Env& env) {
        // The existing values are copied and the entry is added to the copy. A new shared object
        // is then installed, so the EnvValues seen by enclosing nodes is left unchanged.
        auto values = env.custom ? *env.custom : EnvValues();
        env.custom = std::make_shared<const EnvValues>(values.with(entry));
    });
}

namespace detail {
const void* findEnvironmentValue(const Env& env, const void* key) {
    // Returns null when no custom values exist anywhere above.
    return env.custom ? env.custom->find(key) : nullptr;
}

Element environmentReader(std::function<Element(const Env&)> content) {
    return Element(std::make_shared<EnvironmentReaderNode>(std::move(content)));
}
}  // namespace detail

// Rebuilds the child on every prepare from the current environment, running the content closure
// through owner_.run. A null result becomes an EmptyNode.
void EnvironmentReaderNode::onPrepare() {
    clearChildren();
    Element content = owner_.run([&] { return content_(env_); });
    addChild(orEmpty(content.shared()));
    prepareChildren();
}

Element Element::id(std::string identity) const {
    // id and accessibilityIdentifier both wrap the element in a NameNode, each setting a different
    // field.
    auto node = std::make_shared<NameNode>(orEmpty(node_));
    node->explicitId = std::move(identity);
    return Element(node);
}

Element Element::accessibilityIdentifier(std::string identifier) const {
    auto node = std::make_shared<NameNode>(orEmpty(node_));
    node->accessibilityId = std::move(identifier);
    return Element(node);
}

}  // namespace ui
