#pragma once
// The selection box of one row in bulk-edit mode. It reports its own changes to the screen
// ("EditCheckhNotificationName"), follows taps on its memo's bubble
// ("EditCheckhNotificationNameForCell") and takes select-all and deselect-all without reporting
// them ("EditCheckAllhNotificationName"). It never writes to the store.

#include "Tallowmark/model/MemoItem.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/core/State.hpp"
#include "platform/ui/core/View.hpp"

namespace tallowmark {

struct EditCheckInputs {
    MemoItem memo;
    bool operator==(const EditCheckInputs&) const = default;
};

class EditCheck : public ui::ViewWith<EditCheckInputs> {
  public:
    explicit EditCheck(EditCheckInputs inputs);

    ui::Element body() override;
    bool isSelected() const { return EditSelect_.get(); }

  private:
    void appear();
    // The change rule: the memo copy follows the box; a change not made by a select-all notice
    // is reported.
    void change(bool selected, bool fromSelectAll);
    MemoItem memoCopy() const;

    ui::State<bool> EditSelect_{false};
    foundation::Observers observers_;
};

}  // namespace tallowmark
