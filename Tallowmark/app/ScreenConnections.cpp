#include "Tallowmark/app/ScreenConnections.hpp"

#include "Tallowmark/app/Main.hpp"
#include "Tallowmark/bridges/QuickLookController.hpp"
#include "Tallowmark/bubbles/PreviewLink.hpp"
#include "Tallowmark/composer/AddMemo.hpp"
#include "Tallowmark/composer/AddRemindView.hpp"
#include "Tallowmark/composer/AddTodoList.hpp"
#include "Tallowmark/model/MemoKind.hpp"
#include "Tallowmark/model/TextSearch.hpp"

namespace tallowmark {

namespace {

ui::Element todoEditor(ui::View& owner, Memo& memoList, const ui::DismissAction& dismiss,
                       const MemoItem& memo, bool isModify, bool isAdd) {
    return owner.embed<AddTodoList>("todo-editor", {.memoList = &memoList, .dismiss = [dismiss] {
                                                        dismiss();
                                                    }},
                                    std::vector<TodoItem>{TodoItem{}}, std::string(), memo,
                                    isModify, isAdd);
}

ui::Element remindEditor(ui::View& owner, Memo& memoList, const ui::DismissAction& dismiss,
                         const MemoItem& memo, foundation::Date chooseDate) {
    return owner.embed<AddRemindView>("remind-editor", {.memoList = &memoList, .dismiss = [dismiss] {
                                                            dismiss();
                                                        }},
                                      memo, chooseDate);
}

}  // namespace

void connectScreens() {
    AddMemo::editors().todoList = [](ui::View& owner, Memo& memoList,
                                     const ui::DismissAction& dismiss) {
        // A new list: blank memo, not modifying, adding.
        return todoEditor(owner, memoList, dismiss, MemoItem{}, false, true);
    };
    AddMemo::editors().remind = [](ui::View& owner, Memo& memoList,
                                   const ui::DismissAction& dismiss) {
        return remindEditor(owner, memoList, dismiss, MemoItem{}, foundation::Date::now());
    };
    Main::rowEditor() = [](ui::View& owner, const MemoItem& memo, Memo& memoList,
                           const ui::DismissAction& dismiss) {
        // Any type containing "8" picks the reminder editor, e.g. "8" or "18"; the reminder opens
        // on the memo's stored date.
        if (textContains(memo.type, "8"))
            return remindEditor(owner, memoList, dismiss, memo, memo.remindDate);
        return todoEditor(owner, memoList, dismiss, memo, true, false);
    };
    setPreviewMaker([](const PreviewRequest& request) {
        // The empty closure is passed as the controller's third argument, so nothing extra runs
        // there.
        return QuickLookController{request.url, request.title, [] {}, request.inMemo,
                                   request.isPresented}
            .body();
    });
}

}  // namespace tallowmark
