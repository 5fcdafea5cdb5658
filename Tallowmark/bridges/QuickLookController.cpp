#include "Tallowmark/bridges/QuickLookController.hpp"

#include <any>

#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/preview/Previewer.hpp"

namespace tallowmark {

ui::Element QuickLookController::body() const {
    auto isPresented = this->isPresented;
    auto memo = inMemo;
    // The file bubble hands over a blank memo (its refresh notice must match no bubble) and the
    // file's name as `title`: the user's name for the file, never the stored one, heads it.
    return preview::present({
        .path = url,
        .title = inMemo.text.empty() ? title : inMemo.text,
        .onDone = [isPresented] { isPresented.set(false); },
        .onSaved =
            [memo] {
                foundation::NotificationCenter::defaultCenter().post(
                    NotificationName::ImageFreshNotification, std::any(),
                    {{"memoItem", std::any(memo)}});
            },
    });
}

}  // namespace tallowmark
