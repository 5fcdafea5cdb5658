/*
 * Draws the bulk-edit bar and reaches the rows only through the event bus. All flips isCheck_ and
 * posts a select-all notice with the new value. Share and Delete post their own names with the
 * flag. A back notice sets the flag from AudioHelper's selection list. isCheck_ therefore serves
 * both as the All toggle and as the switch that enables Share and Delete.
 */
#include "Tallowmark/app/EditView.hpp"

#include "Tallowmark/audio/AudioHelper.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/ui/controls/Controls.hpp"
#include "platform/ui/core/Color.hpp"
#include "platform/ui/core/Shape.hpp"
#include "platform/ui/drawing/Image.hpp"
#include "platform/ui/layout/Spacer.hpp"
#include "platform/ui/layout/Stack.hpp"

namespace tallowmark {

EditView::EditView(bool isCheck) : isCheck_(isCheck) {}

ui::Element EditView::body() {
    using namespace ui;
    const bool any = *isCheck_;
    Color active = Color::named("Color_Black_White");
    // Share and Delete use the same tint, dimmed while nothing is selected.
    Color shareTint = any ? active : Color::named("Color199199199");
    auto button = [](const char* picture, Color tint, std::function<void()> action,
                     const char* id) {
        return Button(Image(picture).foregroundColor(tint), std::move(action))
            .accessibilityIdentifier(id);
    };
    return HStack({Spacer(5),
                   button(
                       "Eddit_All", active, [this] { selectAll(); }, "edit.all"),
                   Spacer(5),
                   button(
                       "Eddit_Share", shareTint,
                       [this] { post(NotificationName::ShareCheckAllhNotificationName); },
                       "edit.share")
                       .disabled(!any),
                   Spacer(5),
                   button(
                       "Eddit_Delete", shareTint,
                       [this] { post(NotificationName::DeleteCheckAllhNotificationName); },
                       "edit.delete")
                       .disabled(!any),
                   Spacer(5)})
        .frame(std::nullopt, 62)
        .background(Fill(Color::named("Main-Bottom")).ignoresSafeArea())
        .accessibilityIdentifier("edit.bar")
        .onAppear([this] {
            // On each back notice, the flag becomes true exactly when AudioHelper's selection list
            // holds at least one uuid.
            observers_.observe(NotificationName::EditCheckBackNotificationName,
                               [this](const foundation::Notification&) {
                                   isCheck_.set(!AudioHelper::shared().editSelectArray().empty());
                               });
        });
}

void EditView::selectAll() {
    // The flag flips before the post, so the notice carries the new value: true selects every
    // observing box and false deselects each of them.
    isCheck_.set(!*isCheck_);
    foundation::NotificationCenter::defaultCenter().post(
        NotificationName::EditCheckAllhNotificationName, static_cast<const void*>(this),
        foundation::UserInfo{{"isCheck", *isCheck_}});
}

void EditView::post(const char* name) {
    // Share and Delete carry the flag too, though their buttons are enabled only while it is true.
    foundation::NotificationCenter::defaultCenter().post(
        name, static_cast<const void*>(this), foundation::UserInfo{{"isCheck", *isCheck_}});
}

}  // namespace tallowmark
