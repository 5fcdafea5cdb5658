/*
 * Builds the rows every swipe test drives, and the pointer helpers that drive them. Rows lays out
 * each RowSetup as a row wrapped in a scroll watcher named "watch.i", whose swipe cell is named
 * "swipe". cell() and watcher() find those parts by name, while content and buttons carry
 * accessibility ids that the tests query. holdDrag presses and moves without lifting, release
 * lifts and pumps, and swipe runs both and then finishes the animations. rowPoint, and so every
 * drag, needs the rows laid out first: with no content frame it gives an empty point.
 */
#pragma once
// A column of swipe rows for the kit's tests: each row a 60-point text, made with the slots and
// style the test gives, in a scroll view tall enough to scroll.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Tallowmark/swipe/SwipeCell.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/layout/ScrollView.hpp"
#include "platform/ui/layout/Spacer.hpp"
#include "platform/ui/layout/Stack.hpp"
#include "platform/ui/testing/TestHost.hpp"

namespace swipetest {

using namespace tallowmark;

// Every row's content is this tall, and the test rows sit with no spacing between them.
inline constexpr double kRowHeight = 60;

// The defaults give a row with no slots, the library's default style, a right-side slot position
// and swiping on; tests set only what differs.
struct RowSetup {
    std::optional<SwipeCellSlot> leftSlot{};
    std::optional<SwipeCellSlot> rightSlot{};
    SwipeCellStyle style = SwipeCellStyle::defaultStyle();
    SwipeCellSlotPosition position = SwipeCellSlotPosition::right;
    bool disable = false;
};

// The conversation's own configuration: four 60-point buttons on the right, 240 / 20 / 20.
inline SwipeCellStyle conversationStyle() {
    // 240 is four 60-point buttons, and dismiss and appear are both 20 points. The three-second
    // reset and the error and success vibrations are what the timer and haptic tests check.
    return SwipeCellStyle{.destructiveWidth = 240,
                          .dismissWidth = 20,
                          .appearWidth = 20,
                          .vibrationForButton = Vibration::error,
                          .vibrationForDestructive = Vibration::success,
                          .autoResetTime = 3.0};
}

inline SwipeCellButton labelled(const std::string& label, std::function<void()> action = {},
                                bool feedback = false) {
    // The button's view is a text whose id is "button." plus the label, which is how tests tap and
    // measure it; action defaults to empty.
    return SwipeCellButton{
        .buttonStyle = SwipeButtonStyle::view,
        .view = [label] { return ui::Text(label).accessibilityIdentifier("button." + label); },
        .action = std::move(action),
        .feedback = feedback};
}

inline SwipeCellSlot slotOf(std::vector<SwipeCellButton> buttons,
                            SwipeCellSlotStyle style = SwipeCellSlotStyle::normal,
                            double width = 60) {
    // width is per button, 60 by default, so the conversation's four-button slot spans 240.
    return SwipeCellSlot{.buttonWidth = width, .buttons = std::move(buttons), .slotStyle = style};
}

// The column of test rows; contentTapped_ is told the index of any row whose content gets a tap.
class Rows : public ui::View {
  public:
    Rows(std::vector<RowSetup> rows, std::function<void(int)> contentTapped = {})
        : rows_(std::move(rows)), contentTapped_(std::move(contentTapped)) {}

    ui::Element body() override {
        using namespace ui;
        std::vector<Element> rows;
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            const RowSetup& setup = rows_[i];
            const std::string name = "Row " + std::to_string(i);
            // i and name are captured by value, so each row's closure keeps its own index after
            // the loop moves on.
            SwipeCellContent content = [this, i, name](View&) {
                return Text(name)
                    .frame(std::nullopt, kRowHeight)
                    .onTapGesture([this, i] {
                        // With an empty callback the tap does nothing.
                        if (contentTapped_)
                            contentTapped_(int(i));
                    })
                    .accessibilityIdentifier("content." + std::to_string(i));
            };
            // The watcher's name and the inner "swipe" name are what cell() and watcher() look up.
            rows.push_back(scrollNotificationForScrollViewInject(
                *this, "watch." + std::to_string(i), {.content = [content, setup](View& watcher) {
                    return swipeCell(watcher, "swipe",
                                     {.content = content,
                                      .leftSlot = setup.leftSlot,
                                      .rightSlot = setup.rightSlot,
                                      .swipeCellStyle = setup.style},
                                     setup.position, setup.disable);
                }}));
        }
        // Tall trailing space, so the list can scroll under a wheel event.
        rows.push_back(Spacer().frame(std::nullopt, 2000));
        // Spacing 0 keeps the rows exactly kRowHeight apart.
        return ScrollView(VStack({.spacing = 0}, std::move(rows))).accessibilityIdentifier("list");
    }

    // Null when the watcher is missing or holds no SwipeCellModifier, as for a disabled row or one
    // with position none.
    SwipeCellModifier* cell(int i) const {
        auto* watcher =
            findChild<ScrollNotificationForScrollViewInject>("watch." + std::to_string(i));
        return watcher ? watcher->findChild<SwipeCellModifier>("swipe") : nullptr;
    }
    ScrollNotificationForScrollViewInject* watcher(int i) const {
        return findChild<ScrollNotificationForScrollViewInject>("watch." + std::to_string(i));
    }

  private:
    std::vector<RowSetup> rows_;
    std::function<void(int)> contentTapped_;
};

// A point on row i, well inside the window, where drags start.
inline QPointF rowPoint(const ui::TestHost& host, int i) {
    auto frame = host.frame(ui::byId("content." + std::to_string(i)));
    // x = 300 for every row; an empty QPointF when the content is not found.
    return frame ? QPointF(300, frame->center().y()) : QPointF();
}

// Presses on row i and moves by `dx` without letting go; returns where the touch began.
inline QPointF holdDrag(ui::TestHost& host, int i, double dx, int steps = 8) {
    QPointF from = rowPoint(host, i);
    host.host().pointerDown(from);
    // The drag is split into steps moves, e.g. dx = -300 in 8 steps goes -37.5, -75, and so on to
    // -300. update runs only when the host needs it.
    for (int s = 1; s <= steps; ++s) {
        host.host().pointerMove(from + QPointF(dx * s / steps, 0));
        if (host.host().needsUpdate())
            host.host().update();
    }
    return from;
}

inline void release(ui::TestHost& host, QPointF from, double dx) {
    // Lifts at the end of the held drag and pumps, leaving animations running so tests can sample
    // them.
    host.host().pointerUp(from + QPointF(dx, 0));
    host.pump();
}

// A whole drag of row i by dx, its animations played to the end.
inline void swipe(ui::TestHost& host, int i, double dx) {
    QPointF from = holdDrag(host, i, dx);
    release(host, from, dx);
    // Ends any opening or closing slide at once, so the test sees the resting state.
    host.finishAnimations();
    host.pump();
}

}  // namespace swipetest
