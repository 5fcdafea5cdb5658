/*
 * Decodes each array element up to the damage on its own, keeping decodable memos in stored order
 * and counting the rest as unreadable.
 */
#include "Tallowmark/model/MemoSalvage.hpp"

#include "platform/foundation/JsonArraySlices.hpp"

namespace tallowmark {

SalvagedMemos salvageMemoItems(std::string_view json) {
    SalvagedMemos salvaged;
    for (std::string_view element : foundation::jsonArraySlicesBeforeDamage(json)) {
        if (auto memo = decodeMemoItem(element))
            salvaged.newestFirst.push_back(std::move(*memo));
        else
            ++salvaged.unreadable;
    }
    return salvaged;
}

}  // namespace tallowmark
