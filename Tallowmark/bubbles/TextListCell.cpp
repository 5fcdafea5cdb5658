#include "Tallowmark/bubbles/TextListCell.hpp"

#include <algorithm>
#include <cmath>

#include "Tallowmark/bridges/UIFont.hpp"
#include "Tallowmark/bridges/YYTextView.hpp"
#include "platform/ui/GeometryReader.hpp"
#include "platform/ui/Stack.hpp"
#include "platform/ui/Text.hpp"

namespace tallowmark {
namespace {

ui::FrameLimits limits(double maxWidth, double maxHeight) {
    ui::FrameLimits frame;
    frame.maxWidth = maxWidth;
    frame.maxHeight = maxHeight;
    frame.alignment = ui::Alignment::leading;
    return frame;
}

}  // namespace

TextListCell::TextListCell(MemoItem memoItem, bool isShare, bool isShowDelete, std::string textStr,
                           bool isD, bool isList)
    : memoItem_(std::move(memoItem)),
      isShare_(isShare),
      isShowDelete_(isShowDelete),
      textStr_(std::move(textStr)),
      isD_(isD),
      isList_(isList) {}

double TextListCell::bubbleHeight(const std::string& text, double width, double minHeight) {
    double measured = ui::textHeight(text, uiFont(uiFontPingFang17()), std::abs(width - 100));
    return std::max(measured, std::abs(minHeight)) + 6;
}

ui::Element TextListCell::body() {
    return ui::GeometryReader([this](const ui::GeometryProxy& proxy) {
               YYTextView::Inputs inputs{
                   .text = textStr_.binding(),
                   .isDel = isD_.binding(),
                   .configuration = {.font = uiFont(uiFontPingFang17()),
                                     .textColor = ui::Color::label(),
                                     .backgroundColor = ui::Color::clear(),
                                     .isCanEdit = false,
                                     .isScrollEnabled = false},
                   .todoItem = TodoItem{},
                   .strtext = memoItem_.text,
                   .todoitem_ClassText = "",
               };
               YYTextView& textView = child<YYTextView>("text", inputs, false, *isList_, false);
               textView.setInputs(inputs);
               double height = bubbleHeight(memoItem_.text, proxy.width(), proxy.height());
               return ui::FillStack(
                   ui::Alignment::leading,
                   {ui::Element(textView).frame(limits(proxy.width(), height)).clipped()});
           })
        .onAppear([this] { textStr_.set(memoItem_.text); });
}

}  // namespace tallowmark
