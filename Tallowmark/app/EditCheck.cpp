/*
 * Keeps one row's selected flag as view state and sends every change through change(), which
 * reports changes the user made along with a copy of the memo carrying the new flag. On appearing,
 * the box takes its state from AudioHelper's list of selected uuids and starts observing taps on
 * its bubble and select-all notices. Tapping the box itself goes through the same rule via the
 * binding.
 */
#include "Tallowmark/app/EditCheck.hpp"

#include <algorithm>

#include "Tallowmark/app/CheckBoxForSelect.hpp"
#include "Tallowmark/audio/AudioHelper.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/ui/core/Color.hpp"

namespace tallowmark {

EditCheck::EditCheck(EditCheckInputs inputs) : ViewWith(std::move(inputs)) {}

ui::Element EditCheck::body() {
    using namespace ui;
    const bool on = *EditSelect_;
    // The binding's setter calls change with fromSelectAll false, so a tap on the box is reported
    // like any other user change.
    CheckBoxForSelect box{Binding<bool>([this] { return EditSelect_.get(); },
                                        [this](bool value) { change(value, false); })};
    return box.element()
        .frame(30, 30)
        .foregroundColor(Color::named(on ? "Audio_Color" : "Color174174178"))
        .accessibilityIdentifier("select." + inputs().memo.id.uuidString())
        .onAppear([this] { appear(); });
}

MemoItem EditCheck::memoCopy() const {
    MemoItem memo = inputs().memo;
    // Only the copy carries the flag; inputs().memo is left untouched.
    memo.editCheck = EditSelect_.get();
    return memo;
}

void EditCheck::change(bool selected, bool fromSelectAll) {
    // Setting the current value again does nothing and posts nothing; for example, select-all on a
    // box that is already selected.
    if (selected == *EditSelect_)
        return;
    EditSelect_.set(selected);
    if (fromSelectAll)
        return;
    foundation::NotificationCenter::defaultCenter().post(
        NotificationName::EditCheckhNotificationName, static_cast<const void*>(this),
        foundation::UserInfo{{"memo", memoCopy()}});
}

void EditCheck::appear() {
    const std::string key = inputs().memo.id.uuidString();
    const auto& chosen = AudioHelper::shared().editSelectArray();
    // A box coming (back) on screen shows what is selected and reports nothing: the selection
    // keeps the order in which the user made it.
    if (std::find(chosen.begin(), chosen.end(), key) != chosen.end())
        change(true, true);
    // Only the box whose memo id matches the tapped memo flips, and it reports the flip.
    observers_.observe(NotificationName::EditCheckhNotificationNameForCell,
                       [this](const foundation::Notification& n) {
                           const auto* tapped = n.info<MemoItem>("memo");
                           if (tapped && tapped->id == inputs().memo.id)
                               change(!*EditSelect_, false);
                       });
    observers_.observe(NotificationName::EditCheckAllhNotificationName,
                       [this](const foundation::Notification& n) {
                           // A notice without a Boolean "isCheck" is ignored.
                           if (const auto* all = n.info<bool>("isCheck"))
                               change(*all, true);
                       });
}

}  // namespace tallowmark
