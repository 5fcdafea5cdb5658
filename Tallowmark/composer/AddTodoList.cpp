#include "Tallowmark/composer/AddTodoList.hpp"

#include <algorithm>
#include <cmath>

#include "Tallowmark/bridges/CheckBoxCell.hpp"
#include "Tallowmark/bridges/UIFont.hpp"
#include "Tallowmark/composer/FreshMemo.hpp"
#include "Tallowmark/model/Memo.hpp"
#include "Tallowmark/model/MemoKind.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/controls/CancelAction.hpp"
#include "platform/ui/controls/Controls.hpp"
#include "platform/ui/core/Animation.hpp"
#include "platform/ui/core/Shape.hpp"
#include "platform/ui/drawing/Image.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/layout/GeometryReader.hpp"
#include "platform/ui/layout/ScrollView.hpp"
#include "platform/ui/layout/Spacer.hpp"
#include "platform/ui/layout/Stack.hpp"

namespace tallowmark {
namespace {
// Cancel and Done stand as far from the window's edges as a navigation bar's buttons do.
const double kTodoBarInset = 16;
}  // namespace

AddTodoList::AddTodoList(Inputs inputs, std::vector<TodoItem> todos, std::string title,
                         MemoItem memoItem, bool isModify, bool isAdd)
    : ViewWith(std::move(inputs)),
      todos_(isModify ? memoItem.todoList : std::move(todos)),
      title_(memoItem.text.empty() ? std::move(title) : memoItem.text),
      memoItem_(std::move(memoItem)),
      isModify_(isModify),
      isAdd_(isAdd) {}

// For example, a one-line text measuring 22 keeps 22, a long note measuring 300 is cut to 100, and
// an empty text is raised to 20.
double AddTodoList::rowHeight(const std::string& text, double width) {
    return std::clamp(ui::textHeight(text, uiFont(uiFontPingFang17()), width), 20.0, 100.0);
}

ui::Element AddTodoList::body() {
    using namespace ui;
    return GeometryReader([this](const GeometryProxy& proxy) {
        double w = proxy.width(), h = proxy.height();
        std::vector<Element> rows;
        for (const TodoItem& todo : *todos_)
            rows.push_back(row(todo, w));
        Element add = Button(Image("Todo_Addnew")
                                 .resizable()
                                 .foregroundColor(Color::named("TodoList-Color"))
                                 .frame(32, 32),
                             [this] { addRow(); })
                          .frame(32, 32)
                          .accessibilityIdentifier("todo.add");
        Element content =
            VStack({Spacer(20), header(), add,
                    ScrollView(VStack(std::move(rows)), ScrollOptions{.showsIndicators = true}),
                    Spacer(10)})
                .frame(std::nullopt, h + 10);
        return ZStack({Fill(Color::named("Main-BG")).ignoresSafeArea(), content})
            .frame(w, h)
            .onChange<std::size_t>(todos_->size(), [this](const std::size_t&) {
                if (*isAdd_)
                    foundation::MainQueue::async([this, alive = alive()] {
                        if (!alive.expired())
                            isAdd_ = false;
                    });
            });
    });
}

ui::Element AddTodoList::header() {
    using namespace ui;
    // `fixedSize(true, false)` lets the label grow sideways only; its height stays pinned at 30 by
    // the frame.
    auto label = [](const char* key) {
        // At least 50 wide, and wider where the word needs it rather than cut short.
        return Text(foundation::localized(key))
            .font(uiFont(fontPingFang17()))
            .fixedSize(true, false)
            .frame(FrameLimits{.minWidth = 50, .minHeight = 30, .maxHeight = 30});
    };
    return HStack({cancelAction(Button(label("Cancel"), [this] { cancel(); })
                                    .accessibilityIdentifier("todo.cancel")),
                   Spacer(),
                   Text(foundation::localized("Todo"))
                       .font(uiFont(fontPingFang17()))
                       .layoutPriority(1),
                   Spacer(),
                   Button(label("Done"), [this] { done(); }).accessibilityIdentifier("todo.done")})
        .padding(horizontalEdges, kTodoBarInset);
}

ui::Element AddTodoList::row(const TodoItem& todo, double width) {
    using namespace ui;
    // `abs` keeps the width positive when the geometry is narrower than 60. For a width of 400 the
    // cell is 340 wide and its text is measured at 310.
    double rowWidth = std::abs(width - 60);
    CheckBoxCell::Inputs inputs{.todos = todos_.binding(), .todo = todo, .memo = MemoItem{}};
    CheckBoxCell::Seeds seeds{.cid = todo.id,
                              .isCanEdit = true,
                              .isEdit = false,
                              .isModify = isModify_,
                              .isList = false,
                              .isAdd = *isAdd_};
    const std::string id = todo.id.uuidString();
    Element remove =
        Button(Image("Todo_Delete").foregroundColor(Color::named("Audio_Color")).frame(32, 32),
               [this, rowId = todo.id] { deleteRow(rowId); })
            .offset(0, 5)
            .accessibilityIdentifier("todo.delete." + id);
    // The spacers make the gaps: with the stack's own spacing as well, the row would be wider
    // than the editor and its delete button would fall off the edge.
    return HStack({.spacing = 0}, {Spacer(5),
                                   embed<CheckBoxCell>("row-" + id, std::move(inputs), seeds)
                                       .frame(rowWidth, rowHeight(todo.text, std::abs(width - 90)))
                                       .accessibilityIdentifier("todo.edit." + id),
                                   Spacer(20), remove, Spacer(5)});
}

void AddTodoList::addRow() {
    ui::withAnimation(ui::Animation::easeIn(0.35), [&] {
        isAdd_ = true;
        // The new row goes to the front, which is where the list shows it.
        todos_.modify([](std::vector<TodoItem>& rows) { rows.insert(rows.begin(), TodoItem{}); });
    });
}

void AddTodoList::deleteRow(const foundation::Uuid& id) {
    ui::withAnimation(ui::Animation::easeIn(0.35), [&] {
        // An id that is no longer in the list removes nothing.
        todos_.modify([&](std::vector<TodoItem>& rows) {
            auto found = std::find_if(rows.begin(), rows.end(),
                                      [&](const TodoItem& row) { return row.id == id; });
            if (found != rows.end())
                rows.erase(found);
        });
    });
}

bool AddTodoList::done() {
    // Only rows with an empty string are dropped; a row holding just spaces is kept.
    std::vector<TodoItem> kept;
    for (const TodoItem& row : *todos_) {
        if (!row.text.empty())
            kept.push_back(row);
    }
    // With no text in any row the editor closes and nothing is stored. For an edited memo, this
    // leaves its earlier rows in place.
    if (kept.empty()) {
        close();
        return true;
    }
    Memo& store = *inputs().memoList;
    if (isModify_) {
        MemoItem updated = memoItem_;
        updated.text = *title_;
        updated.todoList = std::move(kept);
        // `memoItem_` is passed unchanged as the old value; on refusal the editor returns before
        // `close`, so it stays open.
        if (!store.updateMemo(memoItem_, updated))
            return false;
        close();
        return true;
    }
    MemoItem memo = freshMemo(kind::todoList, store.folder.id.uuidString());
    memo.text = foundation::localized("Todo");
    memo.backgroundColor = "#5856D6";
    memo.todoList = std::move(kept);
    if (!store.addMemo(memo))
        return false;  // kept open with the rows as typed
    // Posted only after `addMemo` succeeded, with the editor as sender.
    foundation::NotificationCenter::defaultCenter().post(
        NotificationName::AddTodoListFreshNotification, static_cast<const void*>(this));
    close();
    return true;
}

void AddTodoList::cancel() {
    close();
}

// Queued behind the store's change, so the list is saved before the cover goes.
void AddTodoList::close() {
    // Captures the action by value rather than `this`, so the queued block does not read the view
    // when it runs.
    foundation::MainQueue::async([dismiss = inputs().dismiss] {
        if (dismiss)
            dismiss();
    });
}

}  // namespace tallowmark
