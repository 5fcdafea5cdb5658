#include "Tallowmark/bridges/CheckBoxCell.hpp"

#include <algorithm>

#include "Tallowmark/bridges/UIFont.hpp"
#include "Tallowmark/bridges/YYCheckBox.hpp"
#include "Tallowmark/bridges/YYTextView.hpp"
#include "Tallowmark/model/Memo.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/core/Animation.hpp"
#include "platform/ui/core/Shape.hpp"
#include "platform/ui/layout/GeometryReader.hpp"
#include "platform/ui/layout/Stack.hpp"

namespace tallowmark {
namespace {

std::optional<MemoItem> storedMemo(const Memo* store, const MemoItem& fallback) {
    if (!store)
        return fallback;
    std::optional<std::size_t> at = store->positionOf(fallback);
    if (!at)
        return std::nullopt;
    return store->items()[*at];
}

// The row that is the `occurrence`-th (from 0) of those with the identifier `id`.
std::vector<TodoItem>::iterator nthRowWithId(std::vector<TodoItem>& rows,
                                             const foundation::Uuid& id, std::size_t occurrence) {
    for (auto row = rows.begin(); row != rows.end(); ++row) {
        if (row->id == id && occurrence-- == 0)
            return row;
    }
    return rows.end();
}

}  // namespace

CheckBoxCell::CheckBoxCell(Inputs inputs, Seeds seeds)
    : ViewWith(std::move(inputs)),
      text_(seeds.text),
      isCheck_(seeds.isCheck),
      cid_(seeds.cid),
      isCanEdit_(seeds.isCanEdit),
      isEdit_(seeds.isEdit),
      isModify_(seeds.isModify),
      isList_(seeds.isList),
      isAdd_(seeds.isAdd),
      firstTodo_(this->inputs().todo) {
    // An editor row of an existing list starts from the row's own text and check.
    if (isCanEdit_ && isModify_ && !this->inputs().todo.text.empty()) {
        text_ = this->inputs().todo.text;
        isCheck_ = this->inputs().todo.isCheck;
    }
}

// A bubble row shows the row as its memo holds it; an editor row its own state.
bool CheckBoxCell::isCheck() const {
    return isCanEdit_ ? isCheck_.get() : inputs().todo.isCheck;
}

ui::Element CheckBoxCell::body() {
    using namespace ui;
    return GeometryReader([this](const GeometryProxy& proxy) {
        double w = proxy.width(), h = proxy.height();
        const Inputs& in = inputs();
        Binding<bool> check([this] { return isCanEdit_ ? *isCheck_ : inputs().todo.isCheck; },
                            [this](bool on) { setCheck(on); });
        YYTextView::Inputs textInputs{
            .text =
                Binding<std::string>([this] { return isCanEdit_ ? *text_ : inputs().todo.text; },
                                     [this](std::string typed) { textChanged(typed); }),
            .isDel = check,
            .configuration = {.font = uiFont(uiFontPingFang17()),
                              .textColor = Color::named("Color_Black_White"),
                              .backgroundColor = Color::clear(),
                              .isCanEdit = isCanEdit_,
                              .isScrollEnabled = true,
                              // The row is as high as its text: a margin would hide a line.
                              .textInset = 0},
            // An editor row's text view restores the row as first handed in (a line cleared
            // in an existing list); a bubble row's shows the row as stored.
            .todoItem = isCanEdit_ ? firstTodo_ : in.todo,
            .strtext = "",
            .todoitem_ClassText = isCanEdit_ ? std::string() : in.todo.text,
        };
        // The editor's underline lies on the text's bottom edge: stacked below it, the column
        // would be taller than its row and lose the top of its first line.
        Element column =
            embed<YYTextView>("text", std::move(textInputs), isModify_, isList_, isAdd_)
                .frame(std::abs(w - 30), h);
        if (isCanEdit_)
            column = column.overlay(Fill(Color::named("Line-Color")).frame(std::abs(w - 30), 1),
                                    Alignment::bottom);
        Element row = HStack({YYCheckBox{check, in.isEditMode}.element(), column})
                          .contentShape(Rectangle())
                          .onTapGesture([this] { tapRow(); });
        return FillStack(Alignment::leading, {row});
    });
}

void CheckBoxCell::tapRow() {
    const Inputs& in = inputs();
    if (in.isEditMode) {
        foundation::NotificationCenter::defaultCenter().post(
            NotificationName::EditCheckhNotificationNameForCell, static_cast<const void*>(this),
            foundation::UserInfo{{"memo", in.memo}});
        return;
    }
    if (isEdit_)
        setCheck(!isCheck());
}

void CheckBoxCell::setCheck(bool isCheck) {
    if (!isCanEdit_) {
        tickStoredMemo(isCheck);
        return;
    }
    if (isCheck == *isCheck_)
        return;
    isCheck_ = isCheck;
    writeEditorRow();
    foundation::NotificationCenter::defaultCenter().post(
        NotificationName::CheckFreshNotification, static_cast<const void*>(this),
        foundation::UserInfo{{"memoItem", inputs().memo}});
}

void CheckBoxCell::textChanged(const std::string& text) {
    if (text == *text_)
        return;
    text_ = text;
    if (isCanEdit_)
        writeEditorRow();
}

void CheckBoxCell::writeEditorRow() {
    const Inputs& in = inputs();
    std::vector<TodoItem> rows = in.todos.get();
    auto found =
        std::find_if(rows.begin(), rows.end(), [&](const TodoItem& row) { return row.id == cid_; });
    if (found == rows.end())
        return;
    *found = TodoItem{.id = cid_, .title = "", .isCheck = *isCheck_, .text = *text_};
    ui::withAnimation(ui::Animation::easeIn(0.35), [&] { in.todos.set(std::move(rows)); });
}

// The memo is taken from the store when the row is ticked, not from when the row was built.
void CheckBoxCell::tickStoredMemo(bool isCheck) {
    const Inputs& in = inputs();
    const std::optional<MemoItem> stored = storedMemo(in.memoList, in.memo);
    if (!stored)
        return;
    MemoItem memo = *stored;
    auto row = nthRowWithId(memo.todoList, in.todo.id, in.occurrence);
    if (row == memo.todoList.end() || row->isCheck == isCheck)
        return;
    row->isCheck = isCheck;
    ui::withAnimation(ui::Animation::easeIn(0.35), [&] {
        foundation::NotificationCenter::defaultCenter().post(
            NotificationName::CheckFreshNotification, static_cast<const void*>(this),
            foundation::UserInfo{{"memoItem", memo}, {"stored", *stored}});
    });
}

}  // namespace tallowmark
