#pragma once
// What the conversation says when memos cannot be saved or the store cannot be opened, and what a
// load kept aside. A run of failed saves that are retried is one episode: it shows one alert,
// however often the retries fail, and that alert goes away by itself once a save succeeds. A
// change that can never be stored, and the reason the store cannot be opened (at start and
// whenever a memo is refused for it), are always told, in place of whatever store problem is on
// screen. Files of the cloud that could not be saved here are told in the notice band: their
// bubbles show empty, and the reason would otherwise be in the log alone. The view itself is an
// empty layer over the conversation that carries the alert.

#include <cstddef>
#include <string>
#include <utility>

#include "Tallowmark/model/Memo.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/core/Alert.hpp"
#include "platform/ui/core/State.hpp"
#include "platform/ui/core/View.hpp"

namespace tallowmark {

class StoreProblemAlert : public ui::View {
  public:
    explicit StoreProblemAlert(const Memo& memoList) : memoList_(memoList) {}

    ui::Element body() override;
    // Listens from now on, and tells what the first load of the store found.
    void startObserving();
    bool isShown() const { return *isShown_; }

  private:
    void show(const std::string& title, const std::string& text, bool retried);
    ui::Alert alert() const;
    static void showFailedDownloads(std::size_t count, const std::string& why);

    const Memo& memoList_;
    ui::State<bool> isShown_{false};
    ui::State<std::pair<std::string, std::string>> problem_;  // title, message
    // Whether a run of failed saves was told, and whether the alert on screen tells of it.
    bool savesFailing_ = false;
    bool showsRetriedProblem_ = false;
    foundation::Observers observers_;
};

}  // namespace tallowmark
