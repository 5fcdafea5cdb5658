/*
 * Shows a text memo's text in a read-only, non-scrolling YYTextView, sized from the space the
 * bubble is offered. `body` reads the offered width and height and asks `bubbleHeight` how tall
 * the text is at that width. It then caps the text view's frame at that width and height, and
 * clips whatever overflows.
 */
#include "Tallowmark/bubbles/TextListCell.hpp"

#include <algorithm>
#include <cmath>

#include "Tallowmark/bridges/UIFont.hpp"
#include "Tallowmark/bridges/YYTextView.hpp"
#include "platform/ui/layout/GeometryReader.hpp"
#include "platform/ui/layout/Stack.hpp"
#include "platform/ui/drawing/Text.hpp"

namespace tallowmark {
namespace {

// Only maximums are set, so the child may end up smaller; it sits at the leading edge of the box.
ui::FrameLimits limits(double maxWidth, double maxHeight) {
    ui::FrameLimits frame;
    frame.maxWidth = maxWidth;
    frame.maxHeight = maxHeight;
    frame.alignment = ui::Alignment::leading;
    return frame;
}

}  // namespace

TextListCell::TextListCell(Inputs inputs, bool isShare, bool isShowDelete, bool isD, bool isList)
    : ViewWith(std::move(inputs)),
      isShare_(isShare),
      isShowDelete_(isShowDelete),
      isD_(isD),
      isList_(isList) {}

double TextListCell::bubbleHeight(const std::string& text, double width, double minHeight) {
    // Example: width 300 and minHeight 40 measure the text at width 200, so a 60-point measure
    // gives 66 and a 20-point one gives 46. Below width 100, abs turns the negative difference
    // positive.
    double measured = ui::textHeight(text, uiFont(uiFontPingFang17()), std::abs(width - 100));
    return std::max(measured, std::abs(minHeight)) + 6;
}

// The text view's caller text is the memo's: a bubble cannot be typed into, so nothing is
// written back.
ui::Element TextListCell::body() {
    return ui::GeometryReader([this](const ui::GeometryProxy& proxy) {
        const MemoItem& memo = inputs().memoItem;
        YYTextView::Inputs text{
            .text = ui::Binding<std::string>::constant(memo.text),
            .isDel = isD_.binding(),
            .configuration = {.font = uiFont(uiFontPingFang17()),
                              .textColor = ui::Color::label(),
                              .backgroundColor = ui::Color::clear(),
                              .isCanEdit = false,
                              .isScrollEnabled = false},
            .todoItem = TodoItem{},
            .strtext = memo.text,
            .todoitem_ClassText = "",
        };
        double height = bubbleHeight(memo.text, proxy.width(), proxy.height());
        return ui::FillStack(ui::Alignment::leading,
                             {embed<YYTextView>("text", std::move(text), false, *isList_, false)
                                  .frame(limits(proxy.width(), height))
                                  .clipped()});
    });
}

}  // namespace tallowmark
