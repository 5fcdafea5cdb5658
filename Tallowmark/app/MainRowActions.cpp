// The conversation's row actions: a row swiped to the left shows four picture buttons (tag,
// edit, delete, share), each acting on the memo the row was built with.

#include <algorithm>

#include "Tallowmark/app/Main.hpp"
#include "Tallowmark/bridges/TextInputAlert.hpp"
#include "Tallowmark/composer/AddTagView.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/ui/drawing/Image.hpp"

namespace tallowmark {
namespace {

bool kindHas(const MemoItem& memo, const char* code) {
    return memo.type.find(code) != std::string::npos;
}

// Photos, videos and locations are renamed through their caption or remark.
bool renamedByCaption(const MemoItem& memo) {
    return !memo.type.empty() && std::string("246").find(memo.type) != std::string::npos;
}

}  // namespace

SwipeCellStyle Main::rowSwipeStyle() {
    return SwipeCellStyle{.destructiveWidth = 240,
                          .dismissWidth = 20,
                          .appearWidth = 20,
                          .alignment = ui::Alignment::leading,
                          .vibrationForButton = Vibration::error,
                          .vibrationForDestructive = Vibration::success,
                          .autoResetTime = 3.0};
}

SwipeCellSlot Main::rowSlot(const MemoItem& memo) {
    // A text bubble has no time line above it to line up with: its pictures stay put.
    const double drop = kindHas(memo, "1") ? 0 : 9;
    auto button = [drop](const char* picture, std::optional<std::string> title,
                         std::optional<std::string> symbol, bool feedback,
                         std::function<void()> action) {
        return SwipeCellButton{
            .buttonStyle = SwipeButtonStyle::view,
            .title = std::move(title),
            .systemImage = std::move(symbol),
            .titleColor = ui::Color::white(),
            .imageColor = ui::Color::white(),
            .view = [picture, drop] { return ui::Element(ui::Image(picture)).offset(0, drop); },
            .backgroundColor = ui::Color::clear(),
            .action = std::move(action),
            .feedback = feedback};
    };
    return SwipeCellSlot{
        .buttonWidth = 60,
        .buttons = {button("Left_Tag", "", "", false, [this, memo] { tagRowMemo(memo); }),
                    button("Left_Edit", "edit", "pencil", true,
                           [this, memo] { editRowMemo(memo); }),
                    button("Left_Delete", "Del", "trash", false,
                           [this, memo] { deleteRowMemo(memo); }),
                    button("Left_Share", "", "", false, [this, memo] { shareRowMemo(memo); })},
        .slotStyle = SwipeCellSlotStyle::normal,
        .appearAnimation = ui::Animation::easeOut(0.5),
        .dismissAnimation = ui::Animation::interactiveSpring(0.15, 0.86),
        .showAction = {}};
}

void Main::tagRowMemo(const MemoItem& memo) {
    tagMemoItem_ = std::optional<MemoItem>(memo);
}

void Main::editRowMemo(const MemoItem& memo) {
    if (kindHas(memo, "3"))
        return renameRowMemo(memo);
    if (kindHas(memo, "7"))
        return editTodoItem_.set(memo);
    if (kindHas(memo, "1"))
        return tapTextBubble(memo);
    if (kindHas(memo, "8"))
        return editTodoItem_.set(memo);
    if (renamedByCaption(memo))
        return renameRowMemo(memo);
    // Files keep the name they were imported with.
}

void Main::renameRowMemo(const MemoItem& memo) {
    editMemoItem_ = memo;
    presentTextInputAlert(foundation::localized("Name"), "", NotificationName::RECORD_RENAME,
                          memo.text);
}

// The rename applies to the memo as it is stored when OK is tapped, so that nothing changed
// while the alert was up (a tag, a caption, a to-do line) is undone.
void Main::renameChosenMemo(const std::string& name) {
    if (name.empty())
        return;
    std::optional<std::size_t> at = memoList_->positionOf(*editMemoItem_);
    if (!at)
        return;
    const MemoItem& found = memoList_->items()[*at];
    MemoItem renamed = found;
    renamed.text = name;
    memoList_->updateMemo(found, renamed);
}

void Main::deleteRowMemo(const MemoItem& memo) {
    rowDeleteAction(memo);
}

void Main::shareRowMemo(const MemoItem& memo) {
    shareMemo(memo);
}

Main::RowEditor& Main::rowEditor() {
    static RowEditor editor;
    return editor;
}

ui::Element Main::rowActionCovers(ui::Element content) {
    using namespace ui;
    return content
        .fullScreenCover(editTodoItem_.binding(),
                         [this](const MemoItem& memo, const DismissAction& dismiss) {
                             if (!rowEditor()) {
                                 foundation::logError("row edit",
                                                      "no editor for memo kind " + memo.type);
                                 return Element();
                             }
                             return rowEditor()(*this, memo, *memoList_, dismiss);
                         })
        .fullScreenCover(
            tagMemoItem_.binding(), [this](const MemoItem& memo, const DismissAction& dismiss) {
                return Element(child<AddTagView>("tag." + memo.id.uuidString(), dismiss, memo,
                                                 std::string(), *memoList_, tagName_.binding()));
            });
}

}  // namespace tallowmark
