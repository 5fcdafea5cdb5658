/*
 * Builds the bubble column of a conversation row. timeLine shows the creation time in the kind's
 * colour, with the picture of the first tag. bubbleColumn picks a builder by
 * kindLook(memo.type).bubble. Each builder embeds a cell view into the owner under a kind prefix
 * plus the memo's uuid, then sizes it: text and to-do bubbles by measured height, voice and
 * reminder bubbles at the width less 58 and 56 high, pictures and videos at 200 high, files at 128
 * high. Taps go through BubbleActions.
 */
#include "Tallowmark/app/BubbleChoice.hpp"

#include <cmath>

#include "Tallowmark/app/Main.hpp"
#include "Tallowmark/app/RowPreparation.hpp"
#include "Tallowmark/bridges/UIFont.hpp"
#include "Tallowmark/bubbles/CheckBoxCellList.hpp"
#include "Tallowmark/bubbles/FileListCell.hpp"
#include "Tallowmark/bubbles/ImageListCell.hpp"
#include "Tallowmark/bubbles/PlayAudioCell.hpp"
#include "Tallowmark/bubbles/RemindCell.hpp"
#include "Tallowmark/bubbles/TextListCell.hpp"
#include "Tallowmark/bubbles/VideoListCell.hpp"
#include "Tallowmark/model/MemoKind.hpp"
#include "platform/foundation/DateFormat.hpp"
#include "platform/ui/drawing/Image.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/layout/Spacer.hpp"
#include "platform/ui/layout/Stack.hpp"

namespace tallowmark {
namespace {

// The text is measured at the width it is drawn, the bubble's: measured narrower, a long text
// would leave blank lines under it.
ui::Element textBubble(ui::View& owner, const MemoItem& memo, double width,
                       const BubbleActions& actions) {
    // The width is left free and the height comes from Main::textBubbleHeight: a text measuring 20
    // high gives max(20, 24) + 6 = 30.
    return owner
        .embed<TextListCell>("text-" + memo.id.uuidString(), {memo}, false, false, false, true)
        .frame(std::nullopt, Main::textBubbleHeight(memo.text, Main::bubbleWidth(width)))
        .onTapGesture([tap = actions.tapText, memo] {
            // An action may be unset; a tap then does nothing.
            if (tap)
                tap(memo);
        });
}

ui::Element voiceBubble(ui::View& owner, const MemoItem& memo, double width,
                        const BubbleActions& actions) {
    // std::abs keeps the width non-negative on narrow rows; for example, width 40 gives 18 rather
    // than -18.
    return embedPlayAudioCell(owner, memo)
        .frame(std::abs(width - 58), 56)
        .onTapGesture([tap = actions.tapVoice, memo] {
            if (tap)
                tap(memo);
        });
}

ui::Element todoBubble(ui::View& owner, const MemoItem& memo, double width,
                       const BubbleActions& actions) {
    // The cell gets the store and the edit mode. Its height is 20 plus max(row height, 30) + 5 for
    // each row, so two short rows give 20 + 35 + 35 = 90.
    return owner
        .embed<CheckBoxCellList>("todo-" + memo.id.uuidString(),
                                 {memo, actions.memoList, actions.isEditMode}, true)
        .frame(std::nullopt, Main::todoListHeight(memo.todoList, Main::bubbleWidth(width)));
}

ui::Element reminderBubble(ui::View& owner, const MemoItem& memo, double width,
                           const BubbleActions& actions) {
    return owner
        .embed<RemindCell>("remind-" + memo.id.uuidString(),
                           {memo, actions.memoList, actions.isEditMode}, false)
        .frame(std::abs(width - 58), 56);
}

// Serves both the photo and the location kinds; openLocation is passed so that a location picture
// can answer a tap.
ui::Element pictureBubble(ui::View& owner, const MemoItem& memo, const BubbleActions& actions) {
    return owner
        .embed<ImageListCell>("photo-" + memo.id.uuidString(),
                              {memo, actions.isEditMode, actions.openLocation})
        .frame(std::nullopt, 200);
}

ui::Element videoBubble(ui::View& owner, const MemoItem& memo, const BubbleActions& actions) {
    return owner
        .embed<VideoListCell>("video-" + memo.id.uuidString(),
                              {memo, actions.memoList, actions.isEditMode})
        .frame(std::nullopt, 200);
}

// The file cell gets only the memo: no store, no edit mode and no tap action.
ui::Element fileBubble(ui::View& owner, const MemoItem& memo) {
    return owner.embed<FileListCell>("file-" + memo.id.uuidString(), {memo})
        .frame(std::nullopt, 128);
}

}  // namespace

ui::Element timeLine(const MemoItem& memo) {
    using namespace ui;
    // Only the first tag is used; an empty tag list, or an empty first tag, shows no picture.
    const std::string tag = memo.tag.empty() ? std::string() : memo.tag.front();
    // fixedSize(false, true) lets the time shrink horizontally but keeps its full height.
    return HStack({Text(foundation::formatDate(memo.createDate, kBubbleTimeFormat))
                       .font(uiFont(fontDINAlternate13()))
                       .foregroundColor(Color::named(kindLook(memo.type).colour))
                       .clipped()
                       .fixedSize(false, true),
                   Spacer(),
                   when(!tag.empty(), [&] { return Image(tag).resizable().frame(18, 18); })});
}

ui::Element bubbleColumn(ui::View& owner, const MemoItem& memo, double width,
                         const BubbleActions& actions) {
    using namespace ui;
    Element bubble;
    switch (kindLook(memo.type).bubble) {
        case BubbleKind::text:
            bubble = textBubble(owner, memo, width, actions);
            break;
        case BubbleKind::voice:
            bubble = voiceBubble(owner, memo, width, actions);
            break;
        case BubbleKind::todoList:
            bubble = todoBubble(owner, memo, width, actions);
            break;
        case BubbleKind::reminder:
            bubble = reminderBubble(owner, memo, width, actions);
            break;
        case BubbleKind::photos:
        case BubbleKind::location:
            bubble = pictureBubble(owner, memo, actions);
            break;
        case BubbleKind::video:
            bubble = videoBubble(owner, memo, actions);
            break;
        case BubbleKind::file:
            bubble = fileBubble(owner, memo);
            break;
        default:
            break;  // the bubbles of the other kinds come with their own views
    }
    // The time line is held to a height of 10 and followed by an 8-point gap before the bubble.
    return VStack({.alignment = Alignment::center, .spacing = 0},
                  {HStack({timeLine(memo)}).frame(std::nullopt, 10), Spacer(8), bubble});
}

}  // namespace tallowmark
