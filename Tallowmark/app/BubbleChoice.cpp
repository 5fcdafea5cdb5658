#include "Tallowmark/app/BubbleChoice.hpp"

#include "Tallowmark/app/Main.hpp"
#include "Tallowmark/bridges/UIFont.hpp"
#include "Tallowmark/bubbles/TextListCell.hpp"
#include "platform/foundation/DateFormat.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Spacer.hpp"
#include "platform/ui/Stack.hpp"
#include "platform/ui/Text.hpp"

namespace tallowmark {
namespace {

ui::Element textBubble(Main& screen, const MemoItem& memo, double width) {
    TextListCell& cell = screen.child<TextListCell>("text-" + memo.id.uuidString(), memo, false,
                                                    false, "", false, true);
    cell.setMemoItem(memo);
    return ui::Element(cell)
        .frame(std::nullopt, Main::textBubbleHeight(memo.text, width - 70))
        .onTapGesture([&screen, memo] { screen.tapTextBubble(memo); });
}

}  // namespace

ui::Element timeLine(const MemoItem& memo) {
    using namespace ui;
    const std::string tag = memo.tag.empty() ? std::string() : memo.tag.front();
    return HStack({Text(foundation::formatDate(memo.createDate, "HH:mm:ss"))
                       .font(uiFont(fontDINAlternate13()))
                       .foregroundColor(Color::named(Main::kindColor(memo.type)))
                       .clipped()
                       .fixedSize(false, true),
                   Spacer(),
                   when(!tag.empty(), [&] { return Image(tag).resizable().frame(18, 18); })});
}

ui::Element bubbleColumn(Main& screen, const MemoItem& memo, double width) {
    using namespace ui;
    Element bubble;
    if (memo.type == "1")
        bubble = textBubble(screen, memo, width);
    // The bubbles of the other kinds come with their own views.
    return VStack({.alignment = Alignment::center, .spacing = 0},
                  {HStack({timeLine(memo)}).frame(std::nullopt, 10), Spacer(8), bubble});
}

}  // namespace tallowmark
