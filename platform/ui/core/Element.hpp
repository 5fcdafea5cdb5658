#pragma once
// An Element is one piece of a view's body: a handle to a node, with the framework's modifiers.
// Each modifier returns a new Element wrapping this one, in the order written:
//     Text("Hi").padding(8).background(Color::named("Main-BG")).cornerRadius(4)
// An empty Element() stands for an absent child (if-without-else) and keeps its place in identity.

#include <any>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "platform/ui/core/Alert.hpp"
#include "platform/ui/core/Animation.hpp"
#include "platform/ui/core/Color.hpp"
#include "platform/ui/core/Environment.hpp"
#include "platform/ui/core/Font.hpp"
#include "platform/ui/core/Geometry.hpp"
#include "platform/ui/core/Gesture.hpp"
#include "platform/ui/core/State.hpp"
#include "platform/ui/core/Transition.hpp"

namespace ui {

class Node;
class View;
class Shape;
class ScrollProxy;
struct ViewDimensions;
enum class TextAlignment;

enum class ContentMode { fit, fill };
enum class CornerStyle { circular, continuous };

// .frame(FrameLimits{.maxWidth = infinity, .alignment = Alignment::leading})
struct FrameLimits {
    std::optional<double> minWidth{}, idealWidth{}, maxWidth{};
    std::optional<double> minHeight{}, idealHeight{}, maxHeight{};
    Alignment alignment = Alignment::center;
};

// Closes the presentation it was handed to (sets its binding back).
class DismissAction {
  public:
    DismissAction() = default;
    explicit DismissAction(std::function<void()> dismiss) : dismiss_(std::move(dismiss)) {}
    void operator()() const {
        if (dismiss_)
            dismiss_();
    }

  private:
    std::function<void()> dismiss_;
};

enum class PresentationKind { sheet, fullScreenCover };

class Element {
  public:
    Element() = default;
    Element(std::shared_ptr<Node> node) : node_(std::move(node)) {}
    // Embeds a view object: its body() is evaluated now, as part of this build.
    Element(View& view);

    bool empty() const { return !node_; }
    Node* node() const { return node_.get(); }
    const std::shared_ptr<Node>& shared() const { return node_; }

    // --- layout
    Element frame(std::optional<double> width, std::optional<double> height,
                  Alignment alignment = Alignment::center) const;
    Element frame(const FrameLimits& limits) const;
    Element padding(double length = defaultPadding) const;
    Element padding(Edges edges, double length = defaultPadding) const;
    Element padding(EdgeInsets insets) const;
    Element fixedSize(bool horizontal = true, bool vertical = true) const;
    Element layoutPriority(double priority) const;
    Element ignoresSafeArea(Edges edges = allEdges) const;
    Element aspectRatio(std::optional<double> ratio, ContentMode mode) const;
    Element offset(double x, double y) const;  // drawing and touches, not layout
    // Moves this element's guide for its container's alignment (AlignmentGuide.hpp):
    //     label.alignmentGuide(HAlign::leading, [](const ViewDimensions& d) { return
    //     d[HAlign::leading] - 20; })
    Element alignmentGuide(HAlign guide,
                           std::function<double(const ViewDimensions&)> compute) const;
    Element alignmentGuide(VAlign guide,
                           std::function<double(const ViewDimensions&)> compute) const;
    // Drawing order among its siblings (higher in front; the one in front takes touches first).
    Element zIndex(double value) const;
    // Direction of the subtree, this element's own children included.
    Element layoutDirection(LayoutDirection direction) const;

    // --- layers (sized to this element, placed by alignment)
    Element background(Element view, Alignment alignment = Alignment::center) const;
    Element overlay(Element view, Alignment alignment = Alignment::center) const;

    // --- drawing
    Element foregroundColor(Color color) const;
    Element font(Font font) const;
    Element opacity(double opacity) const;
    Element shadow(Color color, double radius, double x = 0, double y = 0) const;
    Element rotation(double degrees) const;
    Element clipShape(const Shape& shape) const;
    Element clipped() const;
    Element cornerRadius(double radius, CornerStyle style = CornerStyle::circular) const;
    // A Gaussian blur of the drawn element (radius in points, the standard deviation). Opaque:
    // edges keep their colour instead of fading out, and nothing is drawn outside the frame.
    Element blur(double radius, bool opaque = false) const;

    // --- text (inherited by the texts inside)
    Element lineLimit(int lines) const;
    Element strikethrough(bool active = true, std::optional<Color> color = {}) const;
    Element multilineTextAlignment(TextAlignment alignment) const;
    Element lineSpacing(double spacing) const;

    // --- input
    Element onTapGesture(std::function<void()> action, int count = 1) const;
    // Wins over every gesture inside this element.
    Element highPriorityTapGesture(std::function<void()> action, int count = 1) const;
    Element onLongPressGesture(std::function<void()> action,
                               double minimumDuration = defaultLongPressDuration) const;
    Element gesture(DragGesture drag, GestureMask including = GestureMask::all) const;
    Element gesture(TapGesture tap, GestureMask including = GestureMask::all) const;
    // Recognized before the gestures inside this element (and, with a mask without
    // `subviews`, instead of them).
    Element highPriorityGesture(DragGesture drag, GestureMask including = GestureMask::all) const;
    Element highPriorityGesture(TapGesture tap, GestureMask including = GestureMask::all) const;
    // Recognized alongside whatever else takes the touch.
    Element simultaneousGesture(DragGesture drag, GestureMask including = GestureMask::all) const;
    Element simultaneousGesture(TapGesture tap, GestureMask including = GestureMask::all) const;
    Element disabled(bool disabled = true) const;
    Element allowsHitTesting(bool enabled) const;
    Element contentShape(const Shape& shape) const;  // the whole shape takes touches

    // --- animation
    // Changes inside move with `animation` in the update in which `value` differs from the
    // previous build's (std::nullopt: they jump, even inside withAnimation).
    template <typename T>
    Element animation(std::optional<Animation> animation, const T& value) const {
        return animationErased(animation, std::any(value),
                               [](const std::any& a, const std::any& b) {
                                   return *std::any_cast<T>(&a) == *std::any_cast<T>(&b);
                               });
    }
    // How this element comes and goes when inserted or removed in an animated change.
    Element transition(const Transition& transition) const;

    // --- lifecycle
    Element onAppear(std::function<void()> action) const;
    Element onDisappear(std::function<void()> action) const;
    // Runs after the build in which `value` differs from the previous build's, once per turn,
    // with the final value. Not run on first appearance.
    template <typename T>
    Element onChange(const T& value,
                     std::type_identity_t<std::function<void(const T&)>> action) const {
        return onChangeErased(
            std::any(value),
            [](const std::any& a, const std::any& b) {
                return *std::any_cast<T>(&a) == *std::any_cast<T>(&b);
            },
            [action = std::move(action)](const std::any& v) { action(*std::any_cast<T>(&v)); });
    }

    // Hands `found` a proxy of the scroll view enclosing this element (its offset, scrolling),
    // after the first layout in which the element appears inside one.
    Element onScrollViewFound(std::function<void(const ScrollProxy&)> found) const;

    // --- presentations. `content` is a callable returning Element, taking nothing or a
    // const DismissAction&. Dismissing (by the user, or the action) sets the binding back.
    template <typename F>
    Element sheet(Binding<bool> isPresented, F content,
                  std::function<void()> onDismiss = {}) const {
        return present(PresentationKind::sheet, std::move(isPresented), wrap(std::move(content)),
                       std::move(onDismiss));
    }
    template <typename F>
    Element fullScreenCover(Binding<bool> isPresented, F content,
                            std::function<void()> onDismiss = {}) const {
        return present(PresentationKind::fullScreenCover, std::move(isPresented),
                       wrap(std::move(content)), std::move(onDismiss));
    }
    // Driven by an optional item: shown while it holds a value, content built from that value.
    template <typename T, typename F>
    Element sheet(Binding<std::optional<T>> item, F content,
                  std::function<void()> onDismiss = {}) const {
        return presentItem(PresentationKind::sheet, std::move(item), std::move(content),
                           std::move(onDismiss));
    }
    template <typename T, typename F>
    Element fullScreenCover(Binding<std::optional<T>> item, F content,
                            std::function<void()> onDismiss = {}) const {
        return presentItem(PresentationKind::fullScreenCover, std::move(item), std::move(content),
                           std::move(onDismiss));
    }
    Element alert(Binding<bool> isPresented, Alert alert) const;

    // --- custom environment values (Environment.hpp), for this element's subtree
    template <typename T>
    Element environment(const EnvironmentKey<T>& key, T value) const {
        return withEnvironment(
            &key, std::make_shared<const T>(std::move(value)), [](const void* a, const void* b) {
                if constexpr (std::equality_comparable<T>) {
                    return *static_cast<const T*>(a) == *static_cast<const T*>(b);
                } else {
                    return false;
                }
            });
    }

    // --- identity and finding
    Element id(std::string identity) const;
    Element accessibilityIdentifier(std::string identifier) const;

    using Content = std::function<Element(const DismissAction&)>;

  private:
    Element animationErased(std::optional<Animation> animation, std::any value,
                            std::function<bool(const std::any&, const std::any&)> equal) const;
    Element withEnvironment(const void* key, std::shared_ptr<const void> value,
                            bool (*equal)(const void*, const void*)) const;
    Element onChangeErased(std::any value,
                           std::function<bool(const std::any&, const std::any&)> equal,
                           std::function<void(const std::any&)> action) const;
    Element present(PresentationKind kind, Binding<bool> isPresented, Content content,
                    std::function<void()> onDismiss) const;
    template <typename F>
    static Content wrap(F content) {
        if constexpr (std::is_invocable_v<F, const DismissAction&>) {
            return Content(std::move(content));
        } else {
            return [content = std::move(content)](const DismissAction&) { return content(); };
        }
    }
    template <typename T, typename F>
    Element presentItem(PresentationKind kind, Binding<std::optional<T>> item, F content,
                        std::function<void()> onDismiss) const {
        Binding<bool> shown([item] { return item.get().has_value(); },
                            [item](bool on) {
                                if (!on)
                                    item.set(std::nullopt);
                            });
        Content build = [item, content = std::move(content)](const DismissAction& dismiss) {
            auto value = item.get();
            if (!value)
                return Element();
            if constexpr (std::is_invocable_v<F, const T&, const DismissAction&>) {
                return Element(content(*value, dismiss));
            } else {
                return Element(content(*value));
            }
        };
        return present(kind, std::move(shown), std::move(build), std::move(onDismiss));
    }

    std::shared_ptr<Node> node_;
};

// Several elements as one: stacks take the children of a group in its place.
Element Group(std::vector<Element> children);

// One element per item: ForEach(items, [&](const Item& item) { return Row(item); }).
template <typename Items, typename F>
Element ForEach(const Items& items, F make) {
    std::vector<Element> built;
    for (const auto& item : items)
        built.push_back(make(item));
    return Group(std::move(built));
}

// `make()` when `condition`, else the absent element.
template <typename F>
Element when(bool condition, F make) {
    return condition ? Element(make()) : Element();
}

namespace detail {
Element environmentReader(std::function<Element(const Env&)> content);
}  // namespace detail

// Builds `content` with the value of `key` at its place in the tree; built again when the value
// there changes.
template <typename T, typename F>
Element EnvironmentReader(const EnvironmentKey<T>& key, F content) {
    return detail::environmentReader(
        [&key, content = std::move(content)](const Env& env) -> Element {
            return content(environmentValue(env, key));
        });
}

}  // namespace ui
