#pragma once
// The edit bar of bulk-edit mode: All (select everything, or nothing when something is
// selected), Share and Delete, the last two only while the selection holds a memo.

#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/core/State.hpp"
#include "platform/ui/core/View.hpp"

namespace tallowmark {

class EditView : public ui::View {
  public:
    explicit EditView(bool isCheck = false);

    ui::Element body() override;
    bool isCheck() const { return isCheck_.get(); }

  private:
    void selectAll();
    void post(const char* name);

    ui::State<bool> isCheck_;
    foundation::Observers observers_;
};

}  // namespace tallowmark
