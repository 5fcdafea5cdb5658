#pragma once
// The reminder editor, in a sheet: a title, the repeat rule and the date and time. "Done"
// schedules the reminder and adds it as a memo, or replaces the reminder being edited (the memo
// handed in has a title), and closes once that is done; "Cancel" changes nothing. A stored repeat
// outside 0 to 7 is shown and scheduled as "Never". The note (`text2`) is not edited here: it is
// kept as it was.

#include <functional>
#include <string>

#include "Tallowmark/composer/ReminderSchedule.hpp"
#include "Tallowmark/model/MemoItem.hpp"
#include "platform/ui/core/State.hpp"
#include "platform/ui/core/View.hpp"

namespace tallowmark {

class Memo;

struct AddRemindViewInputs {
    Memo* memoList = nullptr;
    ui::Action<void()> dismiss;
    // Runs on the main thread once the centre and the store have answered (tests, callers).
    ui::Action<void(ReminderSchedule::Outcome)> saved;
    bool operator==(const AddRemindViewInputs&) const = default;
};

class AddRemindView : public ui::ViewWith<AddRemindViewInputs> {
  public:
    enum class FocusedField { text, text2 };

    // `memoItem` is the reminder to edit, or a blank memo for a new one; `chooseDate` the date
    // the picker starts from.
    AddRemindView(Inputs inputs, MemoItem memoItem, foundation::Date chooseDate);

    ui::Element body() override;

    void saveReminder();
    void cancel();

    const std::string& text() const { return text_.get(); }
    const std::string& text2() const { return text2_.get(); }
    std::int64_t repeatIndex() const { return repeatIndex_.get(); }
    foundation::Date chooseDate() const { return foundation::Date::fromUnix(chooseDate_.get()); }
    bool isEditing() const { return !memoItem_.text.empty(); }

  private:
    ui::Element header();
    ui::Element titleCard(double width);
    ui::Element repeatCard(double width);
    ui::Element dateCard(double width);
    void answerSaving(ReminderSchedule::Outcome outcome);
    void close();

    ui::State<std::string> text_;
    ui::State<std::string> text2_;
    ui::State<double> chooseDate_;  // seconds since 1970
    ui::State<std::int64_t> repeatIndex_;
    ui::State<bool> isTitleEdit_{true};
    ui::FocusState focused_{false};
    MemoItem memoItem_;
    double earliest_;  // the picker offers times from when the editor was built
};

}  // namespace tallowmark
