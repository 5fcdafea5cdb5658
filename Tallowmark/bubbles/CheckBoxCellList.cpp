/*
 * Builds the to-do bubble's rows. For each entry of the memo's list it embeds one CheckBoxCell,
 * framed at the bubble width less 30 and at the height its text measures, and follows it with a
 * 5-point spacer. The rows are stacked leading with no spacing of their own. Entries that share an
 * identifier get numbered keys, so each keeps its own embedded cell.
 */
#include "Tallowmark/bubbles/CheckBoxCellList.hpp"

#include <algorithm>
#include <cmath>
#include <map>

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
    // For a 200-point bubble the row is 170 wide and its text 140.
    return std::abs(std::abs(bubbleWidth - 30) - 30);
}

double CheckBoxCellList::rowHeight(const std::string& text, double width) {
    // Measured with the PingFang 17 font, so a one-line or empty entry still gets the 20-point
    // floor.
    return std::max(ui::textHeight(text, uiFont(uiFontPingFang17()), width), 20.0);
}

ui::Element CheckBoxCellList::body() {
    using namespace ui;
    return GeometryReader([this](const GeometryProxy& proxy) {
        double w = proxy.width();
        const Inputs& in = inputs();
        std::vector<Element> rows;
        std::map<foundation::Uuid, std::size_t> seen;
        for (const TodoItem& todo : in.memoItem.todoList) {
            // A row whose identifier came before is a row of its own, under a key of its own.
            std::size_t occurrence = seen[todo.id]++;
            // With one identifier listed twice, the first row's key is its UUID string and the
            // second's that string plus "#1", since the counter returned 0 and then 1.
            std::string key = todo.id.uuidString();
            if (occurrence > 0)
                key += "#" + std::to_string(occurrence);
            CheckBoxCell::Inputs row{.todos = {},
                                     .todo = todo,
                                     .memo = in.memoItem,
                                     .memoList = in.memoList,
                                     .isEditMode = in.isEditMode,
                                     .occurrence = occurrence};
            // The seeds take a freshly made identifier on every build of the body. The rows are
            // embedded as not editable and tagged with this list's isList flag.
            CheckBoxCell::Seeds seeds{.cid = foundation::Uuid::make(),
                                      .isCanEdit = false,
                                      .isEdit = true,
                                      .isList = isList_};
            // The embed key and the accessibility identifier share the row key, so duplicate
            // entries stay apart in both. The height is measured at textWidth, not at the frame
            // width.
            rows.push_back(embed<CheckBoxCell>("row-" + key, std::move(row), seeds)
                               .frame(std::abs(w - 30), rowHeight(todo.text, textWidth(w)))
                               .accessibilityIdentifier("todo.row." + key));
            rows.push_back(Spacer(5));
        }
        return VStack({.alignment = Alignment::leading, .spacing = 0}, std::move(rows));
    });
}

}  // namespace tallowmark
