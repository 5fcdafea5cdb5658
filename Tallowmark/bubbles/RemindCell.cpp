/*
 * Draws the reminder bubble: a rounded card with the reminder picture, the memo's text and its
 * address line. A tap either posts the memo for bulk-edit selection or toggles showRemindView_.
 * That flag presents a sheet embedding AddRemindView, which receives the stored memo, its
 * remindDate, the memo list and the sheet's dismiss action.
 */
#include "Tallowmark/bubbles/RemindCell.hpp"

#include "Tallowmark/composer/AddRemindView.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/core/Shape.hpp"
#include "platform/ui/drawing/Image.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/layout/GeometryReader.hpp"
#include "platform/ui/layout/Spacer.hpp"
#include "platform/ui/layout/Stack.hpp"

namespace tallowmark {

// showRemindView only sets whether the editor sheet starts shown.
RemindCell::RemindCell(Inputs inputs, bool showRemindView)
    : ViewWith(std::move(inputs)), showRemindView_(showRemindView) {}

ui::Element RemindCell::body() {
    using namespace ui;
    return GeometryReader([this](const GeometryProxy& proxy) {
        const MemoItem& memo = inputs().memoItem;
        // The address line is fixed vertically, so a long address wraps to its full height instead
        // of being cut.
        Element texts =
            VStack({Text(memo.text)
                        .font(Font::custom("PingFang SC", 15))
                        .foregroundColor(Color::named("Color_Black_White"))
                        .frame({.maxWidth = ui::infinity, .alignment = ui::Alignment::leading}),
                    Text(memo.address)
                        .font(Font::custom("PingFang SC", 11))
                        .foregroundColor(Color::named("Color209209209"))
                        .frame({.maxWidth = ui::infinity, .alignment = ui::Alignment::leading})
                        .fixedSize(false, true)
                        .accessibilityIdentifier("remind.address")});
        Element row = HStack({Image("Search_Remaind").frame(40, 40),
                              // The texts take the width; the spacer keeps its minimum.
                              Spacer(), texts.layoutPriority(1)})
                          .padding(horizontalEdges, 10)
                          .frame({.maxWidth = ui::infinity, .alignment = ui::Alignment::leading})
                          .clipped();
        // The rectangle content shape makes the whole card take taps, including the space between
        // its texts.
        Element card = ZStack({Fill(Color::named("ButtonColor"))
                                   .frame(proxy.width(), proxy.height())
                                   .clipShape(RoundedRectangle(6)),
                               row})
                           .contentShape(Rectangle())
                           .onTapGesture([this] { tap(); })
                           .sheet(showRemindView_.binding(), [this](const DismissAction& dismiss) {
                               // The editor starts from the memo as stored when it opens.
                               const MemoItem& stored = inputs().memoItem;
                               // The editor is embedded under the key "editor", and its dismiss
                               // input closes this sheet through the sheet's DismissAction.
                               return embed<AddRemindView>(
                                   "editor",
                                   AddRemindView::Inputs{.memoList = inputs().memoList,
                                                         .dismiss = [dismiss] { dismiss(); }},
                                   stored, stored.remindDate);
                           });
        return FillStack(Alignment::leading, {card});
    });
}

void RemindCell::tap() {
    // In bulk-edit mode the editor never opens. The memo is posted with this cell as sender, under
    // "memo".
    if (inputs().isEditMode) {
        foundation::NotificationCenter::defaultCenter().post(
            NotificationName::EditCheckhNotificationNameForCell, static_cast<const void*>(this),
            foundation::UserInfo{{"memo", inputs().memoItem}});
        return;
    }
    // Toggling the flag presents the editor sheet, or closes it if it is shown.
    showRemindView_ = !*showRemindView_;
}

}  // namespace tallowmark
