#include "Tallowmark/bridges/QuickLookController.hpp"

#include <any>

#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/preview/Previewer.hpp"

namespace tallowmark {

ui::Element QuickLookController::body() const {
    auto isPresented = this->isPresented;
    auto memo = inMemo;
    return preview::present({
        .path = url,
        .title = inMemo.text,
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
