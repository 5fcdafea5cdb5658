#include "Tallowmark/bubbles/CheckBoxCellList.hpp"

#include <algorithm>
#include <cmath>

#include "Tallowmark/bridges/CheckBoxCell.hpp"
#include "Tallowmark/bridges/UIFont.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/layout/GeometryReader.hpp"
#include "platform/ui/layout/Spacer.hpp"
#include "platform/ui/layout/Stack.hpp"

namespace tallowmark {

CheckBoxCellList::CheckBoxCellList(Inputs inputs, bool isList)
    : ViewWith(std::move(inputs)), isList_(isList) {}

double CheckBoxCellList::textWidth(double bubbleWidth) {
    return std::abs(std::abs(bubbleWidth - 30) - 30);
}

double CheckBoxCellList::rowHeight(const std::string& text, double width) {
    return std::max(ui::textHeight(text, uiFont(uiFontPingFang17()), width), 20.0);
}

ui::Element CheckBoxCellList::body() {
    using namespace ui;
    return GeometryReader([this](const GeometryProxy& proxy) {
        double w = proxy.width();
        const Inputs& in = inputs();
        std::vector<Element> rows;
        for (const TodoItem& todo : in.memoItem.todoList) {
            CheckBoxCell::Inputs row{.todos = {},
                                     .todo = todo,
                                     .memo = in.memoItem,
                                     .memoList = in.memoList,
                                     .isEditMode = in.isEditMode};
            CheckBoxCell::Seeds seeds{.cid = foundation::Uuid::make(),
                                      .isCanEdit = false,
                                      .isEdit = true,
                                      .isList = isList_};
            rows.push_back(embed<CheckBoxCell>("row-" + todo.id.uuidString(), std::move(row), seeds)
                               .frame(std::abs(w - 30), rowHeight(todo.text, textWidth(w)))
                               .accessibilityIdentifier("todo.row." + todo.id.uuidString()));
            rows.push_back(Spacer(5));
        }
        return VStack({.alignment = Alignment::leading, .spacing = 0}, std::move(rows));
    });
}

}  // namespace tallowmark
